#include "JobsScreenState.h"

#include "JobListRules.h"
#include "Navigator.h"
#include "config/Durations.h"
#include "json/JsonDocumentValue.h"
#include "models/ChecklistArgs.h"
#include "models/JobStateModel.h"
#include "models/SoloWorkNames.h"
#include "platform/PushNotificationsService.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"
#include "services/auth/AuthSession.h"
#include "services/net/DetachedTask.h"
#include "services/jobs/JobStateApi.h"
#include "services/jobs/JobsApi.h"
#include "services/auth/LoginPreferences.h"
#include "services/admin/MessagesApi.h"
#include "services/jobs/SoloWorkApi.h"
#include "text/Text.h"

#include <QDate>
#include <QJSValue>

namespace vek {

namespace {

QCoro::Task<JobsScreenData> loadData(std::shared_ptr<OfflineJobStore> store, std::shared_ptr<JobsApi> jobsApi,
                                     std::shared_ptr<SoloWorkApi> soloWorkApi)
{
    // A failure to read the packs fails the whole load.
    const QList<OfflineJobEntry> entries = co_await store->readAvailableJobs();

    JobsScreenData data;
    std::exception_ptr serverFailure;
    bool apiFailure = false;
    try {
        data.jobs = co_await jobsApi->fetchJobs();
    } catch (const ApiException &) {
        serverFailure = std::current_exception();
        apiFailure = true;
    } catch (...) {
        serverFailure = std::current_exception();
    }
    if (serverFailure) {
        // Only a server failure, and only with packs on the device, falls back to them.
        if (!apiFailure || entries.isEmpty())
            std::rethrow_exception(serverFailure);
        for (const OfflineJobEntry &entry : entries)
            data.jobs.append(entry.job);
        data.usingOfflineFallback = true;
    }

    QList<SoloWorkSession> sessions;
    if (!data.usingOfflineFallback) {
        try {
            sessions = co_await soloWorkApi->fetchCurrentUserSessions();
        } catch (...) {
            sessions.clear(); // no sessions: no banners and no automatic reload
        }
    }
    for (const OfflineJobEntry &entry : entries)
        data.offlineJobIds.insert(entry.job.id);
    for (const SoloWorkSession &session : sessions) {
        if (session.isActive)
            data.activeSoloSessionsByJobId.insert(session.jobId, session);
    }
    co_return data;
}

QString failureText(const std::exception_ptr &error, const QString &fallback)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &api) {
        return api.message();
    } catch (...) {
        return fallback;
    }
}

} // namespace

QString JobsScreenState::loadFailedText() { return QStringLiteral("Kunne ikke hente oppdrag."); }
QString JobsScreenState::passwordChangeFailedText() { return QStringLiteral("Kunne ikke bytte passord akkurat nå."); }
QString JobsScreenState::passwordChangedText() { return QStringLiteral("Passordet er oppdatert."); }
QString JobsScreenState::passwordStoreFailedText()
{
    return QStringLiteral("Passordet er oppdatert, men det huskede passordet på denne enheten kunne ikke oppdateres.");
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
    connect(&m_autoRefreshTimer, &QTimer::timeout, this, [this] {
        if (!m_isRefreshingJobs)
            detached(refreshJobsInternal());
    });
    m_unreadTimer.setSingleShot(false);
    connect(&m_unreadTimer, &QTimer::timeout, this, [this] { detached(refreshUnreadMessages()); });
    connect(&SoloWorkApi::sessionMutationNotifier(), &SessionMutationNotifier::valueChanged, this,
            [this] { detached(refreshJobsInternal()); });
    connect(&MessagesApi::unreadCountNotifier(), &UnreadCountNotifier::valueChanged, this,
            &JobsScreenState::unreadCountChanged);
    connect(&AuthSession::instance(), &AuthSession::changed, this, &JobsScreenState::onSessionChanged);
    m_offlineCards.setRows({}, false);
    m_cards.setFallbackCreator(AuthSession::currentUser() ? AuthSession::currentUser()->fullName : QString());

    startInitialLoad();
    detached(refreshOfflineJobs());
    detached(PushNotificationsService::instance().initialize());
    detached(refreshUnreadMessages());
    startAutoRefresh();
    startUnreadMessagesRefresh();
}

JobsScreenState::~JobsScreenState() = default;

void JobsScreenState::onSessionChanged()
{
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
    return loadData(m_offlineStore, m_jobsApi, m_soloWorkApi);
}

void JobsScreenState::startInitialLoad()
{
    // Not guarded by the refresh flag: a reload started meanwhile runs beside it, and the later
    // load is the one shown.
    [](QPointer<JobsScreenState> self) -> QCoro::Task<> {
        const int serial = ++self->m_loadSerial;
        self->m_listStatus = ListStatus::Loading;
        JobsScreenData data;
        try {
            data = co_await self->loadJobsData();
        } catch (...) {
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
    if (serial != m_loadSerial)
        return;
    m_data = data;
    // Made when a search first needs them.
    m_searchTexts.clear();
    m_inYear.clear();
    m_yearOf = 0;
    m_listStatus = ListStatus::Ready;
    m_failureText.clear();
    rebuildCards();
}

void JobsScreenState::applyFailure(int serial, const QString &text)
{
    if (serial != m_loadSerial)
        return;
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
    if (m_listStatus == ListStatus::Ready) {
        const int year = QDate::currentDate().year();
        if (m_yearOf != year || m_inYear.size() != size_t(m_data.jobs.size())) {
            m_inYear.assign(size_t(m_data.jobs.size()), false);
            for (qsizetype i = 0; i < m_data.jobs.size(); ++i)
                m_inYear[size_t(i)] = joblist::isScheduledInYear(m_data.jobs.at(i).scheduledDate, year);
            m_yearOf = year;
        }
        const QString query = joblist::searchQuery(m_searchText);
        if (!query.isEmpty() && m_searchTexts.size() != m_data.jobs.size()) {
            m_searchTexts.clear();
            m_searchTexts.reserve(m_data.jobs.size());
            for (const Job &job : std::as_const(m_data.jobs))
                m_searchTexts.append(joblist::searchText(job));
        }
        for (qsizetype i = 0; i < m_data.jobs.size(); ++i) {
            if (!m_inYear[size_t(i)])
                continue;
            if (!query.isEmpty() && !m_searchTexts.at(i).contains(query))
                continue;
            const Job &job = m_data.jobs.at(i);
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
    if (listState() == QLatin1String("noMatch"))
        clearSearch();
    else
        refresh();
}

bool JobsScreenState::showsFallbackBanner() const
{
    return m_listStatus == ListStatus::Ready && m_data.usingOfflineFallback && m_cards.count() > 0;
}

// ---- Reloads and timers -------------------------------------------------------------------------

QCoro::Task<> JobsScreenState::refreshJobsInternal()
{
    QPointer self(this);
    if (m_isRefreshingJobs)
        co_return;
    m_isRefreshingJobs = true;
    const int serial = ++m_loadSerial;
    m_listStatus = ListStatus::Loading;
    rebuildCards();
    JobsScreenData data;
    try {
        data = co_await loadJobsData();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (self) {
            m_isRefreshingJobs = false;
            applyFailure(serial, failureText(error, loadFailedText()));
        }
        std::rethrow_exception(error);
    }
    if (!self)
        co_return;
    applyLoad(serial, data);
    updateAutoRefreshForData(data);
    m_isRefreshingJobs = false;
}

QCoro::Task<> JobsScreenState::refreshJobs()
{
    QPointer self(this);
    co_await refreshJobsInternal();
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
    const std::chrono::milliseconds interval =
        data.activeSoloSessionsByJobId.isEmpty() ? std::chrono::milliseconds(0) : kAutoRefreshInterval;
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
    const std::shared_ptr<MessagesApi> api = m_messagesApi;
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
    co_await navigator->pushNamed(QStringLiteral("/job-detail"), QVariant::fromValue(job));
    if (!self)
        co_return;
    try {
        co_await refreshJobsInternal();
    } catch (...) {
        // The error card shows it.
    }
    if (!self)
        co_return;
    co_await refreshOfflineJobs();
}

// ---- Solo-work shortcut -------------------------------------------------------------------------

void JobsScreenState::openSoloWork(int row)
{
    const JobCardModel::Row *card = m_cards.rowAt(row);
    if (!card || !card->session)
        return;
    detached(runOpenActiveSoloWorkChecklist(card->job, *card->session));
}

std::optional<Json> JobsScreenState::checklistResultOf(const QVariant &result)
{
    // The solo-work page hands back the ordered entry itself.
    if (result.metaType() == QMetaType::fromType<JsonDocumentValue>()) {
        const Json &value = result.value<JsonDocumentValue>().value;
        return value.is_object() ? std::optional<Json>(value) : std::nullopt;
    }
    if (result.metaType() == QMetaType::fromType<Json>()) {
        const Json value = result.value<Json>();
        return value.is_object() ? std::optional<Json>(value) : std::nullopt;
    }
    QVariant value = result;
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return json::fromVariant(value);
}

QCoro::Task<std::optional<JobsScreenState::SoloWorkOpening>> JobsScreenState::assembleSoloWorkPayload(Job job,
                                                                                                   SoloWorkSession session)
{
    QPointer self(this);
    const std::shared_ptr<JobStateApi> api = m_jobStateApi;
    const Json sessionPayload = joblist::soloWorkSessionPayload(session);
    SoloWorkOpening opening{sessionPayload, false, {}};
    bool failed = false;
    try {
        const JobStateModel state = co_await api->fetchJobState(job.id);
        const Json checklists = state.selectedChecklists();
        const QList<std::size_t> own = solowork::soloWorkEntriesFor(checklists, session.checklistDisplayName);
        opening.payload = joblist::soloWorkOpenPayload(checklists, sessionPayload, session.checklistDisplayName);
        opening.hasStoredEntry = !own.isEmpty();
        opening.otherChecklistNames = solowork::otherSoloWorkNames(checklists, own);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return std::nullopt;
    if (failed)
        showSnackBar(soloWorkReadFailedText());
    co_return opening;
}

QCoro::Task<> JobsScreenState::storeSoloWorkResult(Job job, SoloWorkSession session, QVariant result,
                                                   bool monitoringOnly)
{
    QPointer self(this);
    const std::optional<Json> returned = checklistResultOf(result);
    if (!returned)
        co_return;
    const std::shared_ptr<JobStateApi> api = m_jobStateApi;
    QString problem;
    try {
        const JobStateModel fresh = co_await api->fetchJobState(job.id);
        const std::optional<Json> merged =
            joblist::mergeSoloWorkResult(fresh.selectedChecklists(), *returned, session.checklistDisplayName, monitoringOnly);
        if (!merged) {
            // Answers that fit no entry are not dropped without a word.
            problem = soloWorkEntryMissingText(session.checklistDisplayName);
        } else {
            JobStateModel::Changes changes;
            changes.selectedChecklists = *merged;
            co_await api->saveJobState(job.id, fresh.copyWith(changes));
        }
    } catch (...) {
        problem = failureText(std::current_exception(), soloWorkSaveFailedText());
    }
    if (!self)
        co_return;
    if (!problem.isEmpty())
        showSnackBar(problem);
}

QCoro::Task<> JobsScreenState::runOpenActiveSoloWorkChecklist(Job job, SoloWorkSession session)
{
    QPointer self(this);
    const std::optional<SoloWorkOpening> opening = co_await assembleSoloWorkPayload(job, session);
    if (!self || !opening)
        co_return;
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const SoloWorkChecklistArgs args{job.id, joblist::soloWorkBaseName(), session.checklistDisplayName,
                                     opening->payload, opening->otherChecklistNames};
    const QVariant result = co_await navigator->pushNamed(QStringLiteral("/checklists/solo-work"), QVariant::fromValue(args));
    if (!self)
        co_return;
    co_await storeSoloWorkResult(job, session, result, !opening->hasStoredEntry);
    if (!self)
        co_return;
    co_await refreshJobsInternal();
}

// ---- Leaving a shared job -----------------------------------------------------------------------

QString JobsScreenState::prepareLeave(int row)
{
    const JobCardModel::Row *card = m_cards.rowAt(row);
    if (!card) {
        m_pendingLeave.reset();
        return QString();
    }
    m_pendingLeave = card->job;
    return leaveQuestionText(card->job.title);
}

void JobsScreenState::confirmLeave()
{
    if (!m_pendingLeave)
        return;
    const Job job = *m_pendingLeave;
    m_pendingLeave.reset();
    detached(runLeaveSharedJob(job));
}

QCoro::Task<> JobsScreenState::runLeaveSharedJob(Job job)
{
    QPointer self(this);
    const std::shared_ptr<JobsApi> api = m_jobsApi;
    QString problem;
    try {
        co_await api->leaveSharedJob(job.id);
    } catch (...) {
        problem = failureText(std::current_exception(), leaveFailedText());
    }
    if (!self)
        co_return;
    if (!problem.isEmpty()) {
        showSnackBar(problem);
        co_return;
    }
    showSnackBar(leftText(job.title));
    co_await refreshJobsInternal();
}

// ---- Drawer, password and sign-out --------------------------------------------------------------

QString JobsScreenState::avatarLabel() const
{
    const auto &user = AuthSession::currentUser();
    return joblist::avatarLabel(user ? user->email : QString(), user ? user->fullName : QString());
}

QString JobsScreenState::drawerName() const
{
    const auto &user = AuthSession::currentUser();
    const QString name = user ? text::trim(user->fullName) : QString();
    return name.isEmpty() ? drawerEmail() : name;
}

QString JobsScreenState::drawerInitials() const
{
    return joblist::drawerInitials(drawerName());
}

QString JobsScreenState::drawerRole() const
{
    const auto &user = AuthSession::currentUser();
    if (user && user->isGuest)
        return QStringLiteral("Gjestebruker");
    return joblist::roleText(user ? user->admin : std::nullopt);
}

QString JobsScreenState::drawerEmail() const
{
    const auto &user = AuthSession::currentUser();
    return user ? user->email : QStringLiteral("-");
}

QString JobsScreenState::drawerBuCode() const
{
    const auto &user = AuthSession::currentUser();
    return user && !user->division.isEmpty() ? user->division : QStringLiteral("-");
}

QString JobsScreenState::drawerProductGroup() const
{
    const auto &user = AuthSession::currentUser();
    return user && !user->productGroup.isEmpty() ? user->productGroup : QStringLiteral("Ikke satt");
}

QString JobsScreenState::maskedPassword() const
{
    const auto &password = AuthSession::password();
    if (!password || password->isEmpty())
        return QStringLiteral("-");
    return QString(password->length(), QLatin1Char('*'));
}

bool JobsScreenState::canOpenAdmin() const
{
    const auto &user = AuthSession::currentUser();
    return user && (user->admin == 1 || user->admin == 2);
}

QStringList JobsScreenState::passwordFieldErrors(const QString &current, const QString &newPassword,
                                                 const QString &confirmation)
{
    return joblist::passwordFieldErrors(current, newPassword, confirmation);
}

void JobsScreenState::setChangingPassword(bool value)
{
    if (m_changingPassword == value)
        return;
    m_changingPassword = value;
    emit changingPasswordChanged();
}

void JobsScreenState::setPasswordError(const QString &text)
{
    if (m_passwordError == text)
        return;
    m_passwordError = text;
    emit passwordErrorChanged();
}

void JobsScreenState::clearPasswordError()
{
    setPasswordError(QString());
}

void JobsScreenState::changePassword(const QString &current, const QString &newPassword)
{
    detached([](QPointer<JobsScreenState> self, QString current, QString newPassword) -> QCoro::Task<> {
        if (self)
            co_await self->runChangePassword(current, newPassword);
    }(this, current, newPassword));
}

QCoro::Task<bool> JobsScreenState::runChangePassword(QString current, QString newPassword)
{
    QPointer self(this);
    if (m_changingPassword)
        co_return false;
    setChangingPassword(true);
    setPasswordError(QString());
    const std::shared_ptr<ApiClient> api = m_apiClient;
    bool accepted = false;
    bool stored = true;
    QString problem;
    try {
        // Both exactly as typed.
        const Json body{{"current_password", json::toStd(current)}, {"new_password", json::toStd(newPassword)}};
        // The server's acceptance is all that counts: any 2xx answer, whatever its body.
        co_await api->postJsonAccepted(QStringLiteral("/auth/change-password"), body);
        accepted = true;
    } catch (...) {
        problem = failureText(std::current_exception(), passwordChangeFailedText());
    }
    if (accepted) {
        AuthSession::setPassword(newPassword);
        try {
            co_await LoginPreferences::updateStoredPassword(newPassword);
        } catch (...) {
            // The server already has the new password: the change stands, only the remembered copy
            // is stale, and the user is told so instead of being asked to try again.
            stored = false;
        }
    }
    if (!self)
        co_return accepted;
    setChangingPassword(false);
    if (!accepted) {
        setPasswordError(problem);
        co_return false;
    }
    emit passwordChangeSucceeded();
    showSnackBar(stored ? passwordChangedText() : passwordStoreFailedText());
    co_return true;
}

void JobsScreenState::logout()
{
    detached(PushNotificationsService::instance().initialize());
    m_leaving = true;
    // The server address stays for the next sign-in.
    AuthSession::setToken(std::nullopt);
    AuthSession::setCurrentUser(std::nullopt);
    AuthSession::setPassword(std::nullopt);
    if (Navigator *navigator = Navigator::of(this))
        navigator->replaceNamed(QStringLiteral("/login"));
}

void JobsScreenState::openAdmin()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->openNamed(QStringLiteral("/admin"));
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
    if (Navigator *navigator = Navigator::of(this))
        navigator->openNamed(QStringLiteral("/job-detail"), QVariant::fromValue(card->job));
}

void JobsScreenState::backToLogin()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->replaceNamed(QStringLiteral("/login"));
}

} // namespace vek
