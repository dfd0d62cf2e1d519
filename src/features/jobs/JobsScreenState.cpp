/*
 * Keeps the job list's state: the constructor wires the timers and shared notifiers, then starts
 * the first load, the offline read and the unread fetch. Every load takes a new m_loadSerial, and
 * applyLoad or applyFailure applies its result only while that serial is still the latest.
 * rebuildCards turns the loaded jobs into card rows, keeping only jobs of the current year that
 * match the search, and listState derives the page's state from the status and the card count. The
 * automatic reload runs only while a load found an active solo-work session. The offline projects
 * use their own serial and model.
 */
#include "JobsScreenState.h"

#include "JobListRules.h"
#include "Navigator.h"
#include "config/Durations.h"
#include "platform/PushNotificationsService.h"
#include "services/net/ApiClient.h"
#include "services/auth/AuthSession.h"
#include "services/net/DetachedTask.h"
#include "services/jobs/JobStateApi.h"
#include "services/jobs/JobsApi.h"
#include "services/admin/MessagesApi.h"
#include "services/jobs/SoloWorkApi.h"
#include "text/Text.h"

#include <QDate>

// The list itself: loading with its reloads and timers, the search filter over the loaded jobs,
// opening a job, and the offline projects shown when nobody is signed in. The card actions live in
// JobsScreenActions.cpp, the drawer, password and sign-out in JobsScreenAccount.cpp.

namespace vek {

using jobsio::failureText;

// Static so the request functions can build the same texts without an instance.
QString JobsScreenState::loadFailedText() { return QStringLiteral("Kunne ikke hente oppdrag."); }
QString JobsScreenState::passwordChangeFailedText() { return QStringLiteral("Kunne ikke bytte passord akkurat nå."); }
QString JobsScreenState::passwordChangedText() { return QStringLiteral("Passordet er oppdatert."); }
QString JobsScreenState::passwordStoreFailedText()
{
    return QStringLiteral("Passordet er oppdatert, men det huskede passordet på denne enheten kunne ikke oppdateres.");
}
QString JobsScreenState::soloWorkReadOnlyText()
{
    return QStringLiteral("Sjekklisten kunne ikke hentes, så avkrysninger, notater og godkjenning kan ikke endres "
                          "her. Oppfølgingen virker som vanlig.");
}

QString JobsScreenState::soloWorkReadFailedText()
{
    return QStringLiteral("Kunne ikke hente hele Alenearbeid-sjekklisten akkurat nå. Åpner lagret varsel direkte.");
}
QString JobsScreenState::soloWorkSaveFailedText() { return QStringLiteral("Kunne ikke lagre Alenearbeid-sjekklisten akkurat nå."); }
QString JobsScreenState::soloWorkEntryMissingText(const QString &displayName)
{
    return QStringLiteral("Fant ikke sjekklisten \"%1\" i oppdraget. Svarene ble ikke lagret.").arg(displayName);
}
QString JobsScreenState::leaveFailedText() { return QStringLiteral("Kunne ikke forlate oppdraget akkurat nå."); }
QString JobsScreenState::leftText(const QString &title)
{
    return QStringLiteral("Du har forlatt \"%1\".").arg(title);
}
QString JobsScreenState::leaveQuestionText(const QString &title)
{
    return QStringLiteral("Vil du forlate \"%1\"? Oppdraget fjernes fra listen din, men slettes ikke for eier eller andre inviterte.")
        .arg(title);
}

// m_signedIn is taken once here; later changes arrive through onSessionChanged. The jobs, messages
// and solo-work APIs each get their own ApiClient.
JobsScreenState::JobsScreenState(QObject *parent)
    : QObject(parent)
    , m_signedIn(AuthSession::isAuthenticated())
    , m_apiClient(std::make_shared<ApiClient>())
    , m_jobsApi(std::make_shared<JobsApi>(std::make_shared<ApiClient>()))
    , m_jobStateApi(std::make_shared<JobStateApi>())
    , m_messagesApi(std::make_shared<MessagesApi>(std::make_shared<ApiClient>()))
    , m_offlineStore(std::make_shared<OfflineJobStore>())
    , m_soloWorkApi(std::make_shared<SoloWorkApi>(std::make_shared<ApiClient>()))
{
    m_autoRefreshTimer.setSingleShot(false);
    // A tick that lands during a reload is skipped rather than queued.
    connect(&m_autoRefreshTimer, &QTimer::timeout, this, [this] {
        if (!m_isRefreshingJobs)
            detached(refreshJobsInternal());
    });
    m_unreadTimer.setSingleShot(false);
    connect(&m_unreadTimer, &QTimer::timeout, this, [this] { detached(refreshUnreadMessages()); });
    // Any change to solo-work sessions reloads the list, relying on refreshJobsInternal's own
    // guard against overlapping reloads.
    connect(&SoloWorkApi::sessionMutationNotifier(), &SessionMutationNotifier::valueChanged, this,
            [this] { detached(refreshJobsInternal()); });
    connect(&MessagesApi::unreadCountNotifier(), &UnreadCountNotifier::valueChanged, this,
            &JobsScreenState::unreadCountChanged);
    connect(&AuthSession::instance(), &AuthSession::changed, this, &JobsScreenState::onSessionChanged);
    // Empty with m_offlineLoading still true, so offlineState reads "loading" until the first read
    // lands.
    m_offlineCards.setRows({}, false);
    m_cards.setFallbackCreator(AuthSession::currentUser() ? AuthSession::currentUser()->fullName : QString());

    startInitialLoad();
    detached(refreshOfflineJobs());
    detached(PushNotificationsService::instance().initialize());
    detached(refreshUnreadMessages());
    // The interval is still zero here, so this leaves the timer stopped; it first starts when a
    // load finds an active session.
    startAutoRefresh();
    startUnreadMessagesRefresh();
}

JobsScreenState::~JobsScreenState() = default;

void JobsScreenState::onSessionChanged()
{
    // Updated on every session change, also while signing out, before the early return below.
    m_cards.setFallbackCreator(AuthSession::currentUser() ? AuthSession::currentUser()->fullName : QString());
    emit sessionChanged();
    // Signing out leaves the list on screen until the sign-in page has taken its place.
    if (m_leaving)
        return;
    const bool signedIn = AuthSession::isAuthenticated();
    if (signedIn != m_signedIn) {
        m_signedIn = signedIn;
        emit signedInChanged();
    }
}

// ---- Loading and filtering ----------------------------------------------------------------------

QCoro::Task<JobsScreenData> JobsScreenState::loadJobsData() const
{
    return jobsio::loadJobsScreenData(m_offlineStore, m_jobsApi, m_soloWorkApi);
}

void JobsScreenState::startInitialLoad()
{
    // Not guarded by the refresh flag: a reload started meanwhile runs beside it, and the later
    // load is the one shown.
    [](QPointer<JobsScreenState> self) -> QCoro::Task<> {
        // The task runs up to its first co_await during this call, so self is still valid here;
        // after each suspension it is checked again.
        const int serial = ++self->m_loadSerial;
        self->m_listStatus = ListStatus::Loading;
        JobsScreenData data;
        try {
            data = co_await self->loadJobsData();
        } catch (...) {
            // Computed before the self check since it needs no instance.
            const QString text = failureText(std::current_exception(), loadFailedText());
            if (self)
                self->applyFailure(serial, text);
            co_return;
        }
        if (!self)
            co_return;
        self->applyLoad(serial, data);
        self->updateAutoRefreshForData(data);
    }(this);
}

void JobsScreenState::applyLoad(int serial, const JobsScreenData &data)
{
    // Drops a stale result: the initial load takes serial 1, a reload takes 2 and lands first;
    // when load 1 ends, 1 != 2 and it is ignored.
    if (serial != m_loadSerial)
        return;
    m_data = data;
    // Made when a search first needs them.
    m_searchTexts.clear();
    m_inYear.clear();
    // Zero matches no year, so the next rebuild recomputes every year flag.
    m_yearOf = 0;
    m_listStatus = ListStatus::Ready;
    m_failureText.clear();
    rebuildCards();
}

void JobsScreenState::applyFailure(int serial, const QString &text)
{
    if (serial != m_loadSerial)
        return;
    // Clears the loaded jobs so no cards remain behind the error state.
    m_data = JobsScreenData{};
    m_searchTexts.clear();
    m_inYear.clear();
    m_listStatus = ListStatus::Failed;
    m_failureText = text;
    rebuildCards();
}

void JobsScreenState::rebuildCards()
{
    QList<JobCardModel::Row> rows;
    // Loading and Failed give an empty card model.
    if (m_listStatus == ListStatus::Ready) {
        const int year = QDate::currentDate().year();
        // Year flags are recomputed when the calendar year has turned or the job count differs,
        // e.g. 12 jobs loaded against an empty m_inYear.
        if (m_yearOf != year || m_inYear.size() != size_t(m_data.jobs.size())) {
            m_inYear.assign(size_t(m_data.jobs.size()), false);
            for (qsizetype i = 0; i < m_data.jobs.size(); ++i)
                m_inYear[size_t(i)] = joblist::isScheduledInYear(m_data.jobs.at(i).scheduledDate, year);
            m_yearOf = year;
        }
        const QString query = joblist::searchQuery(m_searchText);
        // Search texts are built lazily, only once a query exists; the count check works only
        // because every load clears them.
        if (!query.isEmpty() && m_searchTexts.size() != m_data.jobs.size()) {
            m_searchTexts.clear();
            m_searchTexts.reserve(m_data.jobs.size());
            for (const Job &job : std::as_const(m_data.jobs))
                m_searchTexts.append(joblist::searchText(job));
        }
        for (qsizetype i = 0; i < m_data.jobs.size(); ++i) {
            if (!m_inYear[size_t(i)])
                continue;
            // Substring match of the normalised query against each job's precomputed text.
            if (!query.isEmpty() && !m_searchTexts.at(i).contains(query))
                continue;
            const Job &job = m_data.jobs.at(i);
            // Each row records whether the job is held offline and, when found, its active solo
            // session.
            JobCardModel::Row row{job, m_data.offlineJobIds.contains(job.id), std::nullopt};
            if (const auto it = m_data.activeSoloSessionsByJobId.constFind(job.id);
                it != m_data.activeSoloSessionsByJobId.constEnd())
                row.session = *it;
            rows.append(std::move(row));
        }
    }
    m_cards.setRows(std::move(rows), true);
    emit listChanged();
}

void JobsScreenState::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    emit searchTextChanged();
    // Filtered again; nothing is requested.
    rebuildCards();
}

QString JobsScreenState::listState() const
{
    switch (m_listStatus) {
    case ListStatus::Loading:
        return QStringLiteral("loading");
    case ListStatus::Failed:
        return QStringLiteral("error");
    case ListStatus::Ready:
        break;
    }
    if (m_cards.count() > 0)
        return QStringLiteral("list");
    // A Ready list with no cards reads "empty" when the search is blank, else "noMatch": five
    // loaded jobs and a query matching none give "noMatch".
    return text::isBlank(m_searchText) ? QStringLiteral("empty") : QStringLiteral("noMatch");
}

QString JobsScreenState::messageTitle() const
{
    const QString state = listState();
    if (state == QLatin1String("error"))
        return QStringLiteral("Noe gikk galt");
    if (state == QLatin1String("noMatch"))
        return QStringLiteral("Ingen treff");
    if (state == QLatin1String("empty"))
        return QStringLiteral("Ingen oppdrag");
    return QString();
}

QString JobsScreenState::messageText() const
{
    const QString state = listState();
    if (state == QLatin1String("error"))
        return m_failureText;
    if (state == QLatin1String("noMatch"))
        return QStringLiteral("Fant ingen oppdrag som passer søket.");
    return QString();
}

QString JobsScreenState::messageButton() const
{
    const QString state = listState();
    if (state == QLatin1String("error"))
        return QStringLiteral("Prøv igjen");
    if (state == QLatin1String("noMatch"))
        return QStringLiteral("Tøm søk");
    if (state == QLatin1String("empty"))
        return QStringLiteral("Oppdater");
    return QString();
}

void JobsScreenState::messageAction()
{
    // Only "noMatch" clears the search; "error" and "empty" reload as the user's own request.
    if (listState() == QLatin1String("noMatch"))
        clearSearch();
    else
        refresh();
}

bool JobsScreenState::showsFallbackBanner() const
{
    // The fallback banner shows only over visible cards from the packs.
    return m_listStatus == ListStatus::Ready && m_data.usingOfflineFallback && m_cards.count() > 0;
}

// ---- Reloads and timers -------------------------------------------------------------------------

QCoro::Task<> JobsScreenState::refreshJobsInternal(bool byUser)
{
    QPointer self(this);
    // An overlapping call returns at once without new data; its awaiter completes immediately.
    if (m_isRefreshingJobs)
        co_return;
    m_isRefreshingJobs = true;
    // Taking a new serial makes any load still running stale.
    const int serial = ++m_loadSerial;
    const bool listShown = listState() == QLatin1String("list");
    // A list on screen stays, with its cards and the place it is scrolled to, until the new one
    // is applied by id; only an empty or failed list gives way to the progress.
    if (!listShown) {
        m_listStatus = ListStatus::Loading;
        rebuildCards();
    } else {
        // The list stays; the signal lets reloadingList, now true, be read again.
        emit listChanged();
    }
    JobsScreenData data;
    try {
        data = co_await loadJobsData();
    } catch (...) {
        // After handling, the error is rethrown to the awaiter.
        const std::exception_ptr error = std::current_exception();
        if (self) {
            m_isRefreshingJobs = false;
            const QString text = failureText(error, loadFailedText());
            // A reload the user did not ask for keeps the list shown: the failure is a message,
            // told while the list is the page in view.
            if (listShown && !byUser && serial == m_loadSerial) {
                emit listChanged();
                if (OwnPage(this).isCurrent())
                    showSnackBar(text);
            } else {
                applyFailure(serial, text);
            }
        }
        std::rethrow_exception(error);
    }
    if (!self)
        co_return;
    m_isRefreshingJobs = false;
    // A later load owns the serial: applyLoad below drops this data, and the signal lets
    // reloadingList, now false, be read again.
    if (serial != m_loadSerial)
        emit listChanged(); // a later load decides what is shown
    applyLoad(serial, data);
    updateAutoRefreshForData(data);
}

QCoro::Task<> JobsScreenState::refreshJobs()
{
    QPointer self(this);
    // A throw from the reload passes through, so the unread refresh is skipped.
    co_await refreshJobsInternal(true);
    if (!self)
        co_return;
    detached(refreshUnreadMessages());
}

void JobsScreenState::refresh()
{
    detached(refreshJobs());
}

void JobsScreenState::updateAutoRefreshForData(const JobsScreenData &data)
{
    // No active session gives zero, which stops the timer; one or more give 300 s.
    const std::chrono::milliseconds interval =
        data.activeSoloSessionsByJobId.isEmpty() ? std::chrono::milliseconds(0) : kAutoRefreshInterval;
    // An unchanged interval leaves the running timer alone, so each load does not restart its
    // countdown.
    if (interval == m_autoRefreshInterval)
        return;
    m_autoRefreshInterval = interval;
    startAutoRefresh();
}

void JobsScreenState::startAutoRefresh()
{
    const bool wasActive = m_autoRefreshTimer.isActive();
    m_autoRefreshTimer.stop();
    if (m_autoRefreshInterval.count() > 0)
        durations::start(m_autoRefreshTimer, m_autoRefreshInterval);
    if (wasActive != m_autoRefreshTimer.isActive())
        emit autoRefreshChanged();
}

void JobsScreenState::startUnreadMessagesRefresh()
{
    m_unreadTimer.stop();
    durations::start(m_unreadTimer, kUnreadPollInterval);
}

QCoro::Task<> JobsScreenState::refreshUnreadMessages() const
{
    // Copied so the API object outlives the await even if the state is destroyed.
    const std::shared_ptr<MessagesApi> api = m_messagesApi;
    // Failures are swallowed; the shared count keeps its last value until the next poll.
    try {
        // The fetch itself updates the shared unread count.
        co_await api->fetchCurrentUserMessages();
    } catch (...) {
    }
}

int JobsScreenState::unreadCount() const
{
    return MessagesApi::unreadCountNotifier().value();
}

QString JobsScreenState::bannerText(int count)
{
    return joblist::unreadBannerText(count);
}

QString JobsScreenState::unreadBannerText() const
{
    return joblist::unreadBannerText(unreadCount());
}

// ---- Opening a job ------------------------------------------------------------------------------

void JobsScreenState::openJob(int row)
{
    const JobCardModel::Row *card = m_cards.rowAt(row);
    // Out-of-range rows yield null and do nothing.
    if (!card)
        return;
    detached(runOpenJobDetail(card->job));
}

QCoro::Task<> JobsScreenState::runOpenJobDetail(Job job)
{
    QPointer self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // Resumes when the detail page is closed; the list and offline projects are then read again.
    co_await navigator->pushNamed(QStringLiteral("/job-detail"), QVariant::fromValue(job));
    if (!self)
        co_return;
    try {
        // byUser stays false, so a failure with the list shown only shows a snack bar; catching
        // the rethrow lets the offline re-read still run.
        co_await refreshJobsInternal();
    } catch (...) {
        // The error card shows it.
    }
    if (!self)
        co_return;
    co_await refreshOfflineJobs();
}

void JobsScreenState::showSnackBar(const QString &text)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->showSnackBar(text, kSnackBarMs);
    emit snackBarShown(text);
}
// ---- Offline projects ---------------------------------------------------------------------------

QCoro::Task<> JobsScreenState::refreshOfflineJobs()
{
    QPointer self(this);
    const std::shared_ptr<OfflineJobStore> store = m_offlineStore;
    // If read A starts and then read B, B takes serial 2; A finishing with 1 is dropped, and
    // loading stays true until B lands.
    const int serial = ++m_offlineSerial;
    m_offlineLoading = true;
    emit offlineChanged();
    QList<OfflineJobEntry> entries;
    bool failed = false;
    try {
        entries = co_await store->readAvailableJobs();
    } catch (...) {
        failed = true;
    }
    if (!self || serial != m_offlineSerial)
        co_return;
    m_offlineLoading = false;
    m_offlineFailed = failed;
    // A failed read shows no projects at all, not the previous ones.
    m_offlineEntries = failed ? QList<OfflineJobEntry>() : entries;
    QList<JobCardModel::Row> rows;
    for (const OfflineJobEntry &entry : std::as_const(m_offlineEntries))
        rows.append(JobCardModel::Row{entry.job, true, std::nullopt});
    m_offlineCards.setRows(std::move(rows), false);
    emit offlineChanged();
}

QString JobsScreenState::offlineState() const
{
    // A re-read keeps the projects already shown on screen.
    if (m_offlineLoading && m_offlineCards.count() == 0)
        return QStringLiteral("loading");
    // While re-reading with two projects shown the state stays "list"; "error" shows only after
    // the read ends.
    if (m_offlineFailed && !m_offlineLoading)
        return QStringLiteral("error");
    return m_offlineCards.count() == 0 ? QStringLiteral("empty") : QStringLiteral("list");
}

void JobsScreenState::refreshOffline()
{
    detached(refreshOfflineJobs());
}

void JobsScreenState::openOfflineJob(int row)
{
    const JobCardModel::Row *card = m_offlineCards.rowAt(row);
    if (!card)
        return;
    // Opened without awaiting, so nothing is re-read when it closes.
    if (Navigator *navigator = Navigator::of(this))
        navigator->openNamed(QStringLiteral("/job-detail"), QVariant::fromValue(card->job));
}

void JobsScreenState::backToLogin()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->replaceNamed(QStringLiteral("/login"));
}

} // namespace vek
