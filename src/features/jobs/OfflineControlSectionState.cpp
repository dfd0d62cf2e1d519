/*
 * Drives the offline section of a job page. It downloads the job into a local OfflineJobStore,
 * removes it again, syncs pending local changes by hand or automatically, and drops a site report
 * the server refused. m_status and m_reportRefusal hold the last state read from the store;
 * reloadStatus and the actions refresh them along with the shared header flag. The flags
 * m_processing, m_syncing and m_autoSyncing keep actions from overlapping, and each change re-runs
 * refreshAutoSyncLoop, which starts or stops the repeating sync timer. Questions go out as signals
 * carrying a DialogReply that the coroutine awaits through ask; componentComplete starts lifecycle
 * tracking and the first status read.
 */
#include "OfflineControlSectionState.h"

#include "UserAction.h"

#include "Navigator.h"
#include "OfflineHeaderStateBus.h"
#include "config/Durations.h"
#include "services/net/ApiException.h"
#include "services/auth/AuthSession.h"
#include "services/auth/LoginPreferences.h"
#include "platform/Wakeup.h"

#include <QGuiApplication>

#include <stdexcept>

namespace vek {

namespace {

// A refusal the section raises itself; its text is shown as it is.
class SectionError : public std::runtime_error
{
public:
    // The QString is converted to UTF-8 with toStdString, so what() carries the text readably.
    explicit SectionError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// "<n><stem>" followed by "er" unless n is 1, then the rest.
QString counted(int count, const QString &stem, const QString &rest)
{
    // counted(1, " lokale endring", " venter...") gives "1 lokale endring venter...", while a
    // count of 3 gives "3 lokale endringer venter...". A count of 0 also takes the "er" ending.
    return QString::number(count) + stem + (count == 1 ? QString() : QStringLiteral("er")) + rest;
}

} // namespace

// Only the first answer counts. A duplicate click, or the destructor's false after a real answer,
// is ignored and emits nothing.
void DialogReply::answer(bool value)
{
    if (m_answered)
        return;
    m_answered = true;
    m_value = value;
    emit answered(value);
}

// ---- Texts ------------------------------------------------------------------------------------

QString OfflineControlSectionState::statusReadFailedText()
{
    return QStringLiteral("Kunne ikke lese offline-status.");
}

QString OfflineControlSectionState::loginRequiredText()
{
    return QStringLiteral("Synkronisering krever innlogging.");
}

QString OfflineControlSectionState::removalRefusedText()
{
    return QStringLiteral("Kunne ikke slå av offline før alle lokale endringer var synkronisert. "
                          "Prøv igjen når du har dekning.");
}

QString OfflineControlSectionState::nothingPendingText()
{
    return QStringLiteral("Ingen lokale endringer ventet på synkronisering.");
}

QString OfflineControlSectionState::removedText()
{
    return QStringLiteral("Offline-data er fjernet for dette prosjektet.");
}

QString OfflineControlSectionState::downloadedText(std::int64_t abraCount)
{
    return QStringLiteral("Oppdraget er lagret offline med ") + QString::number(abraCount) + QStringLiteral(" ABRA-er.");
}

QString OfflineControlSectionState::pendingLine(int count)
{
    return counted(count, QStringLiteral(" lokale endring"), QStringLiteral(" venter på synkronisering."));
}

QString OfflineControlSectionState::manualSyncText(const OfflineSyncResult &result)
{
    // With sent 2 and no refusal the text is "2 offline-endringer synkronisert.". With sent 0 and
    // no refusal it falls back to the nothing-pending text.
    const int sent = sentCountOf(result);
    QStringList told;
    if (sent > 0)
        told.append(counted(sent, QStringLiteral(" offline-endring"), QStringLiteral(" synkronisert.")));
    // A site report the server refused (now, or before and so not sent again) is no "nothing
    // pending": it is told as its refusal is.
    if (!result.siteReportRefused.isEmpty())
        told.append(reportRefusedLine(result.siteReportRefused));
    return told.isEmpty() ? nothingPendingText() : told.join(QLatin1Char(' '));
}

QString OfflineControlSectionState::autoSyncText(int sent)
{
    return counted(sent, QStringLiteral(" offline-endring"), QStringLiteral(" ble synkronisert automatisk."));
}

QString OfflineControlSectionState::disableTitle()
{
    return QStringLiteral("Slå av offline-modus?");
}

QString OfflineControlSectionState::disableQuestion(int pendingCount)
{
    if (pendingCount > 0)
        return QStringLiteral("Dette vil fjerne lokale prosjektdata og ")
               + counted(pendingCount, QStringLiteral(" usynkede endring"),
                         QStringLiteral(". Synkroniser først hvis du vil beholde endringene."));
    return QStringLiteral("Dette vil fjerne lokale prosjektdata fra enheten og frigjøre plass. "
                          "Prosjektet vil deretter hente data fra server igjen.");
}

QString OfflineControlSectionState::formatDateTime(const std::optional<DateTime> &time)
{
    // A missing time gives an empty string, which the chip getters never reach because they test
    // the time first.
    if (!time)
        return QString();
    // The stored time is converted to local time before formatting as day.month.year hour:minute.
    return time->toLocal().format(QStringLiteral("dd.MM.yyyy HH:mm"));
}

bool OfflineControlSectionState::isAuthenticationError(const QString &errorText)
{
    // The match is case-insensitive and by substring, so "Unauthorized", "HTTP 401" or any text
    // containing 401 counts as a login problem.
    const QString lower = errorText.toLower();
    return lower.contains(QLatin1String("not authenticated")) || lower.contains(QLatin1String("unauthorized"))
           || lower.contains(QLatin1String("401"));
}

bool OfflineControlSectionState::isAuthenticationError(const std::exception &error)
{
    // The text as it is, nothing removed.
    if (const auto *api = dynamic_cast<const ApiException *>(&error))
        return isAuthenticationError(api->message());
    return isAuthenticationError(QString::fromUtf8(error.what()));
}

int OfflineControlSectionState::pendingCountOf(const OfflineJobStatus &status)
{
    // Each kind of pending data counts once, so the result is 0, 1 or 2, not a number of edits.
    return int(status.pendingJobStateSync()) + int(status.pendingSiteReportSync());
}

int OfflineControlSectionState::sentCountOf(const OfflineSyncResult &result)
{
    // Counts the two kinds that were sent, giving 0 to 2 in the same way as pendingCountOf.
    return int(result.jobStateSynced) + int(result.siteReportSynced);
}

// ---- Life ---------------------------------------------------------------------------------------

OfflineControlSectionState::OfflineControlSectionState(QObject *parent)
    : QObject(parent)
    , m_store(std::make_shared<OfflineJobStore>())
{
    // The resume timer fires once per arming. The auto-sync timer is left repeating, so it ticks
    // every interval until refreshAutoSyncLoop stops it.
    m_resumeTimer.setSingleShot(true);
    connect(&m_resumeTimer, &QTimer::timeout, this, [this] {
        // Timer state is announced before recovery, because the timer has just stopped and
        // anything showing it needs the change.
        notifyTimers();
        handleResumeRecovery();
    });
    connect(&m_autoSyncTimer, &QTimer::timeout, this, [this] { handleResumeRecovery(); });
}

OfflineControlSectionState::~OfflineControlSectionState()
{
    // dispose: the timers stop with their members; whoever still waits for an answer resumes
    // (later, queued) and finds the section gone.
    m_resumeTimer.stop();
    m_autoSyncTimer.stop();
    // Answering false wakes each ask still waiting. The replies have no parent, so they still
    // exist here; the coroutine then sees the section gone through its QPointer.
    for (const QPointer<DialogReply> &reply : std::as_const(m_openReplies)) {
        if (reply)
            reply->answer(false);
    }
}

void OfflineControlSectionState::componentComplete()
{
    // Repeated calls do nothing, so the lifecycle connection and the first read happen once.
    if (m_started)
        return;
    m_started = true;
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // The start state is taken from the application. Without a QGuiApplication, m_resumed
        // keeps its initial value and no lifecycle changes arrive.
        m_resumed = app->applicationState() == Qt::ApplicationActive;
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &OfflineControlSectionState::didChangeAppLifecycleState);
    }
    // The returned task is not awaited; the read completes on its own.
    reloadStatus();
}

void OfflineControlSectionState::setJob(const QVariant &job)
{
    // Changing the job does not reload the status. The next reload reads the new jobId.
    m_job = job;
    emit jobChanged();
    emit changed();
}

std::int64_t OfflineControlSectionState::jobId() const
{
    // A variant that is not a Job gives id 0.
    return m_job.canConvert<Job>() ? m_job.value<Job>().id : 0;
}

OfflineJobStatus OfflineControlSectionState::shownStatus() const
{
    // Until a read has succeeded, the getters show an empty status for the current job.
    return m_status.value_or(OfflineJobStatus::empty(jobId()));
}

QString OfflineControlSectionState::title() const
{
    return available() ? QStringLiteral("Offline aktivert") : QStringLiteral("Offline-modus");
}

QString OfflineControlSectionState::description() const
{
    const OfflineJobStatus status = shownStatus();
    if (status.isAvailable())
        return QString::number(status.cachedAbraCount()) + QStringLiteral(" ABRA-er og rapportdata er lagret lokalt.");
    return QStringLiteral("Last ned dette oppdraget for lokal bruk uten dekning.");
}

QString OfflineControlSectionState::downloadedChip() const
{
    const std::optional<DateTime> at = shownStatus().downloadedAt();
    return at ? QStringLiteral("Lastet ned ") + formatDateTime(at) : QString();
}

QString OfflineControlSectionState::syncedChip() const
{
    const std::optional<DateTime> at = shownStatus().lastSyncedAt();
    return at ? QStringLiteral("Synkronisert ") + formatDateTime(at) : QString();
}

QString OfflineControlSectionState::pendingText() const
{
    const int pending = pendingCountOf(shownStatus());
    return pending > 0 ? pendingLine(pending) : QString();
}

QString OfflineControlSectionState::reportRefusedLine(const QString &refusal)
{
    return QStringLiteral("Anleggsrapporten ble avvist av serveren og er ikke sendt: ") + refusal;
}

QString OfflineControlSectionState::reportRefusedText() const
{
    // A refusal is shown only while the pack is available, since it has no meaning without one.
    return m_reportRefusal.isEmpty() || !available() ? QString() : reportRefusedLine(m_reportRefusal);
}

int OfflineControlSectionState::sendableCount() const
{
    if (!m_status)
        return 0;
    // A refused site report cannot be sent again, so it is not counted. For example, pending job
    // state plus a refused report gives 2 - 1 = 1, and a refused report alone gives 0, which stops
    // the auto-sync loop.
    return pendingCountOf(*m_status) - int(m_status->pendingSiteReportSync() && !m_reportRefusal.isEmpty());
}

QString OfflineControlSectionState::primaryLabel() const
{
    if (m_processing)
        return QStringLiteral("Behandler...");
    return available() ? QStringLiteral("Slå av offline") : QStringLiteral("Gjør tilgjengelig offline");
}

QString OfflineControlSectionState::primaryIcon() const
{
    return available() ? QStringLiteral("cloud_off") : QStringLiteral("download");
}

QString OfflineControlSectionState::secondaryLabel() const
{
    return m_syncing ? QStringLiteral("Synkroniserer...") : QStringLiteral("Synkroniser nå");
}

void OfflineControlSectionState::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    emit changed();
}

void OfflineControlSectionState::notifyTimers()
{
    emit timersChanged();
}

void OfflineControlSectionState::showSnackBar(const QString &text)
{
    // The signal lets the page react, and the navigator, if one is found, shows the same text for
    // 4000 ms.
    emit snackBarShown(text);
    if (Navigator *navigator = Navigator::of(this))
        navigator->showSnackBar(text, 4000);
}

// ---- Lifecycle and timers ----------------------------------------------------------------------

void OfflineControlSectionState::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    // Each return to the active state schedules a delayed recovery, and every state change
    // re-evaluates the loop, which stops it while the app is inactive.
    m_resumed = state == Qt::ApplicationActive;
    if (m_resumed)
        scheduleResumeRecovery();
    refreshAutoSyncLoop();
}

bool OfflineControlSectionState::shouldRunAutoSyncLoop() const
{
    // The loop runs only while the app is active, no action runs, a status is known with an
    // available pack, and something sendable remains.
    return m_resumed && !m_processing && !m_syncing && !m_autoSyncing && m_status && m_status->isAvailable()
           && sendableCount() > 0;
}

// A user action starts with a clean error line and ends by showing its result; the automatic
// sync loop pauses while one runs.
void OfflineControlSectionState::setRunning(bool &flag, bool running)
{
    // flag is one of m_processing or m_syncing. The loop check after it sees the new value and
    // pauses or resumes auto sync accordingly.
    flag = running;
    if (running)
        m_error.reset();
    emit changed();
    refreshAutoSyncLoop();
}

void OfflineControlSectionState::refreshAutoSyncLoop()
{
    // The loop is re-evaluated on every flag or status change.
    if (shouldRunAutoSyncLoop()) {
        // A running timer goes on unchanged: its next tick keeps its place.
        if (!m_autoSyncTimer.isActive())
            durations::start(m_autoSyncTimer, kAutoSyncInterval);
    } else {
        // Stopping an idle timer is harmless, so this branch needs no test.
        m_autoSyncTimer.stop();
    }
    notifyTimers();
}

void OfflineControlSectionState::scheduleResumeRecovery()
{
    // Armed afresh on every return, so quick switches give one sync after the last of them.
    m_resumeTimer.stop();
    // Restarting a stopped timer gives the full delay from this return.
    durations::start(m_resumeTimer, kResumeDelay);
    notifyTimers();
}

// ---- Status and silent sync --------------------------------------------------------------------

QCoro::Task<> OfflineControlSectionState::reloadStatus(bool showLoading, bool clearError)
{
    // self becomes null if the section is deleted while the store is read. Every member access
    // after the await is checked against it.
    QPointer self(this);
    if (showLoading) {
        m_loading = true;
        if (clearError)
            m_error.reset();
        emit changed();
    } else if (clearError) {
        setError(std::nullopt);
    }
    // The store pointer and id are copied before the awaits, so both stay fixed even if the job
    // changes meanwhile.
    const std::shared_ptr<OfflineJobStore> store = m_store;
    const std::int64_t id = jobId();
    std::optional<OfflineJobStatus> status;
    std::optional<QString> refusal;
    try {
        // Both reads share one try. If the refusal read fails after the status succeeded, the
        // status is kept and the refusal becomes empty.
        status = co_await store->getStatus(id);
        refusal = co_await store->readSiteReportRefusal(id);
    } catch (...) {
    }
    if (!self)
        co_return;
    if (status) {
        m_status = status;
        m_reportRefusal = refusal.value_or(QString());
        m_loading = false;
        emit changed();
        // The shared header flag follows each successful read for this job id.
        OfflineHeaderStateBus::setOffline(id, status->isAvailable());
    } else {
        // The last status stays; only the shared flag says "not offline".
        if (showLoading)
            m_loading = false;
        // A failed read is shown as an error only when the caller asked for the error line to be
        // reset.
        if (clearError)
            m_error = statusReadFailedText();
        if (showLoading || clearError)
            emit changed();
        OfflineHeaderStateBus::setOffline(id, false);
    }
    refreshAutoSyncLoop();
}

QCoro::Task<> OfflineControlSectionState::handleResumeRecovery()
{
    QPointer self(this);
    // Any running action, manual or automatic, makes recovery wait for a later tick.
    if (m_processing || m_syncing || m_autoSyncing)
        co_return;
    // The navigator is taken before the awaits, so the result can still be shown through it; the
    // QPointer becomes null if that navigator is deleted.
    const QPointer<Navigator> host = Navigator::of(this);
    // A silent read: no loading state and no error line, so a failed read leaves the screen as it
    // was.
    co_await reloadStatus(false, false);
    if (!self)
        co_return;
    if (!m_status || !m_status->isAvailable() || sendableCount() == 0)
        co_return;
    // Checked again: a manual sync or a removal may have started while the status was read.
    if (m_processing || m_syncing || m_autoSyncing)
        co_return;

    // Nothing on screen depends on this flag: no change notice. Goes straight to the store (whose
    // per-job lock keeps it from interleaving with saves of other pages): never a login prompt.
    m_autoSyncing = true;
    // Setting the flag makes shouldRunAutoSyncLoop false, so the timer stops during this sync and
    // cannot start a second one.
    refreshAutoSyncLoop();
    const std::shared_ptr<OfflineJobStore> store = m_store;
    const std::int64_t id = jobId();
    std::optional<OfflineSyncResult> result;
    try {
        result = co_await store->syncPendingChanges(id);
    } catch (...) {
        // Never shown; the flags stay and the next attempt follows.
    }
    if (!self)
        co_return;
    // The status is read again so the pending line and sendable count reflect what was sent.
    co_await reloadStatus(false, false);
    if (!self)
        co_return;
    // Only a sync that actually sent something is announced.
    if (result && sentCountOf(*result) > 0 && host) {
        emit snackBarShown(autoSyncText(sentCountOf(*result)));
        host->showSnackBar(autoSyncText(sentCountOf(*result)), 4000);
    }
    // Clearing the flag re-arms the loop if something sendable still remains.
    m_autoSyncing = false;
    refreshAutoSyncLoop();
}

// ---- Dialogs ------------------------------------------------------------------------------------

DialogReply *OfflineControlSectionState::newReply()
{
    // Not a child of the section: it must outlive it long enough to wake the waiting task.
    auto *reply = new DialogReply;
    // The reply is kept so the destructor can answer it with false.
    m_openReplies.append(reply);
    return reply;
}

QCoro::Task<bool> OfflineControlSectionState::ask(DialogReply *reply)
{
    QPointer self(this);
    const QPointer<DialogReply> guard(reply);
    // A reply answered before the wait starts is read directly, with no wait.
    bool value = reply->value();
    if (!reply->isAnswered()) {
        Wakeup answered;
        answered.on(reply, &DialogReply::answered);
        co_await answered;
        value = answered.value().toBool();
    }
    // The reply is deleted through the guard because the destructor's answer may already have
    // removed its owner.
    if (guard)
        guard->deleteLater();
    // The list is touched only if the section still exists, since it is a member.
    if (self)
        m_openReplies.removeAll(guard);
    co_return value;
}

QCoro::Task<bool> OfflineControlSectionState::showOfflineLoginDialog()
{
    QPointer self(this);
    LoginPreferencesData prefs;
    try {
        // A failed read of the preferences leaves them empty, and the session values fill in
        // below.
        prefs = co_await LoginPreferences::load();
    } catch (...) {
    }
    if (!self)
        co_return false;
    // Returns the first non-empty value, so a saved email wins and the session's email is used
    // only when none was saved.
    const auto firstOf = [](std::initializer_list<QString> values) {
        for (const QString &value : values) {
            if (!value.isEmpty())
                return value;
        }
        return QString();
    };
    const QString server = firstOf({prefs.serverUrl, AuthSession::baseUrl().value_or(QString())});
    const QString email =
        firstOf({prefs.email, AuthSession::currentUser() ? AuthSession::currentUser()->email : QString()});
    const QString password = firstOf({prefs.password, AuthSession::password().value_or(QString())});

    DialogReply *reply = newReply();
    emit loginRequested(reply, server, email, password);
    const bool signedIn = co_await ask(reply);
    // A reply answered with true counts only if the section still exists after the dialog.
    co_return self && signedIn;
}

QCoro::Task<std::optional<OfflineSyncResult>> OfflineControlSectionState::syncPendingChangesWithLoginPrompt()
{
    QPointer self(this);
    const std::shared_ptr<OfflineJobStore> store = m_store;
    const std::int64_t id = jobId();
    try {
        // Most syncs end here without a prompt.
        co_return co_await store->syncPendingChanges(id);
    } catch (const std::exception &error) {
        // Only login failures lead to the prompt; any other failure goes to the caller unchanged.
        if (!isAuthenticationError(error))
            throw;
    }
    // The prompt is a member coroutine: it starts at once and reads the section.
    if (!self)
        co_return std::nullopt;
    const bool signedIn = co_await showOfflineLoginDialog();
    if (!self)
        co_return std::nullopt;
    if (!signedIn)
        throw SectionError(loginRequiredText());
    // One more attempt; its failure goes to the caller as it is, without a second prompt.
    co_return co_await store->syncPendingChanges(id);
}

// ---- Actions ------------------------------------------------------------------------------------

void OfflineControlSectionState::primaryAction()
{
    // The returned tasks are not awaited; each action guards itself against overlap.
    if (m_processing)
        return;
    if (available())
        disableOfflinePack();
    else
        downloadOfflinePack();
}

void OfflineControlSectionState::syncNow()
{
    // The task is not awaited and reports through m_error and snack bars.
    runSyncNow();
}

QCoro::Task<> OfflineControlSectionState::downloadOfflinePack()
{
    QPointer self(this);
    // Guarded only by m_processing, so a download cannot overlap a removal or drop, but it can run
    // beside a manual sync.
    if (m_processing)
        co_return;
    setRunning(m_processing, true);

    const std::shared_ptr<OfflineJobStore> store = m_store;
    // The job is copied before the await, so a route change during the download does not change
    // what is stored.
    const Job job = m_job.value<Job>();
    std::optional<OfflineJobStatus> status;
    std::exception_ptr failure;
    try {
        status = co_await store->enableOfflineForJob(job);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (status) {
        m_status = status;
        emit changed();
        OfflineHeaderStateBus::setOffline(job.id, true);
        showSnackBar(downloadedText(status->cachedAbraCount()));
    } else {
        // Without a status the download failed, and its exception becomes the error line.
        m_error = errorText(failure);
    }
    setRunning(m_processing, false);
}

QCoro::Task<> OfflineControlSectionState::disableOfflinePack()
{
    QPointer self(this);
    // The confirmation is asked before m_processing is set, so the section stays usable while the
    // dialog is open.
    if (m_processing)
        co_return;
    const int pending = pendingCountOf(shownStatus());
    DialogReply *question = newReply();
    // The last argument is true only when pending data would be lost.
    emit confirmRequested(question, disableTitle(), disableQuestion(pending), pending > 0);
    const bool confirmed = co_await ask(question);
    // m_processing is checked again because another action may have started while the dialog was
    // open.
    if (!self || !confirmed || m_processing)
        co_return;

    setRunning(m_processing, true);

    const std::shared_ptr<OfflineJobStore> store = m_store;
    const std::int64_t id = jobId();
    std::exception_ptr failure;
    bool removed = false;
    try {
        // A login failure during this sync leads to the login prompt, like a manual sync.
        const std::optional<OfflineSyncResult> result = co_await syncPendingChangesWithLoginPrompt();
        if (result && self) {
            // The pack goes only after a sync that left nothing pending, and only while nothing
            // is pending still when the store looks again under the pack's lock (an edit or a
            // failed save may have gone into it since).
            // A site report the server refused never can be: it goes with the pack.
            if (result->pendingCount - int(!result->siteReportRefused.isEmpty()) > 0)
                throw SectionError(removalRefusedText());
            const bool deleted = co_await store->disableOfflineForJob(id);
            if (!deleted)
                throw SectionError(removalRefusedText());
            OfflineHeaderStateBus::setOffline(id, false);
            removed = true;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (removed) {
        // A full reload after removal replaces the shown status with what the store now holds.
        co_await reloadStatus();
        if (!self)
            co_return;
        showSnackBar(removedText());
    } else if (failure) {
        // The pack stays: its pending line as it is now.
        co_await reloadStatus(false, false);
        if (!self)
            co_return;
        m_error = errorText(failure);
    }
    setRunning(m_processing, false);
}

void OfflineControlSectionState::dropRefusedReport()
{
    runDropRefusedReport();
}

QCoro::Task<> OfflineControlSectionState::runDropRefusedReport()
{
    QPointer self(this);
    // Without a refusal there is nothing to drop.
    if (m_processing || m_reportRefusal.isEmpty())
        co_return;
    setRunning(m_processing, true);
    const std::shared_ptr<OfflineJobStore> store = m_store;
    const std::int64_t id = jobId();
    // The server's copy read and written into the pack before a close may end the program.
    const UserAction action(this);
    std::exception_ptr failure;
    try {
        // The drop runs through the UserAction started in this function.
        QCoro::Task<> dropping = action.start([&] { return store->dropRefusedSiteReport(id); });
        co_await std::move(dropping);
    } catch (...) {
        failure = std::current_exception();
    }
    // The status is reloaded even after a failure, so the refusal line reflects what the store now
    // holds.
    if (self)
        co_await reloadStatus(false, false);
    if (!self) {
        // With the page gone, a failure is told on whatever page is current.
        if (failure)
            action.report(errorText(failure));
        co_return;
    }
    if (failure)
        m_error = errorText(failure);
    setRunning(m_processing, false);
}

QCoro::Task<> OfflineControlSectionState::runSyncNow()
{
    QPointer self(this);
    // Guarded only by m_syncing, so a manual sync can start while a download or removal runs.
    if (m_syncing)
        co_return;
    setRunning(m_syncing, true);

    std::optional<OfflineSyncResult> result;
    std::exception_ptr failure;
    try {
        // A login failure leads to the prompt before this sync gives up.
        result = co_await syncPendingChangesWithLoginPrompt();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (result) {
        co_await reloadStatus();
        if (!self)
            co_return;
        // The snack bar is shown after the reload, so the screen's pending line already matches
        // its text.
        showSnackBar(manualSyncText(*result));
    } else if (failure) {
        // When the section is gone, nothing is shown; otherwise the failure becomes the error line
        // and the flag is cleared below.
        m_error = errorText(failure);
    }
    setRunning(m_syncing, false);
}

} // namespace vek
