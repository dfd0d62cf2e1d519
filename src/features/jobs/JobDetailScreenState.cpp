/*
 * Backs the job detail page: it holds the current job and loads the job's state, whether it has
 * documents, and the board-title preference. setJob starts the loads, and the counters
 * m_jobStateRead and m_presenceLoad let only the newest answer land. The open, delete and archive
 * actions run through detach, which swallows exceptions, and each re-checks a QPointer after every
 * wait. Static helpers read the job-state JSON to decide whether the risk and report cards have
 * content, and build the dialog and snack-bar texts.
 */
#include "JobDetailScreenState.h"

#include "Navigator.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"
#include "services/auth/AuthSession.h"
#include "services/documents/DocumentsApi.h"
#include "services/jobs/JobStateApi.h"
#include "services/jobs/JobsApi.h"
#include "services/jobs/OfflineJobStore.h"
#include "services/auth/UserPreferencesApi.h"
#include "text/Text.h"
#include "services/saves/PendingSaves.h"

namespace vek {

namespace {

// Runs one of the page's actions without waiting for it: it starts only while the state lives
// (the action itself checks again after every wait) and nothing it throws escapes.
template<typename Action>
void detach(JobDetailScreenState *state, Action action)
{
    // The QPointer and the action are parameters of this coroutine lambda, so they live in its
    // frame. detach itself returns at once.
    [](QPointer<JobDetailScreenState> self, Action run) -> QCoro::Task<> {
        try {
            if (self)
                co_await run(self.data());
        } catch (...) {
        }
    }(state, std::move(action));
}

QString quoted(const QString &title)
{
    return QLatin1Char('"') + title + QLatin1Char('"');
}

bool anyEntryHasContent(const Json &list)
{
    // A value that is not an array has no entries and so no content.
    if (!list.is_array())
        return false;
    for (const Json &entry : list) {
        if (JobDetailScreenState::hasMapContent(entry))
            return true;
    }
    return false;
}

} // namespace

// An object has content when any value is a non-blank string, a non-empty array or object, or any
// other non-null value. Numbers and booleans count even as 0 or false, so {"note":"
// ","done":false} is true. A value that is not an object gives false.
bool JobDetailScreenState::hasMapContent(const Json &entry)
{
    if (!entry.is_object())
        return false;
    for (const Json &value : entry) {
        if (value.is_string()) {
            if (!text::isBlank(json::toQString(value.get_ref<const std::string &>())))
                return true;
        } else if (value.is_array() || value.is_object()) {
            if (!value.empty())
                return true;
        } else if (!value.is_null()) {
            return true;
        }
    }
    return false;
}

bool JobDetailScreenState::hasRiskReportContent(const JobStateModel &state)
{
    // Checks run in this order: confirmed ABRAs, other risks, completed checklists, then
    // signatures. The first hit returns.
    if (anyEntryHasContent(state.confirmedAbras()) || anyEntryHasContent(state.otherRisks()))
        return true;
    const Json &checklists = state.selectedChecklists();
    if (checklists.is_array()) {
        for (const Json &entry : checklists) {
            if (!entry.is_object())
                continue;
            const auto completed = entry.find("completed");
            // Only a boolean true counts; a missing field or a string "true" does not.
            if (completed != entry.end() && completed->is_boolean() && completed->get<bool>())
                return true;
        }
    }
    return anyEntryHasContent(state.signatures());
}

bool JobDetailScreenState::hasConfirmedRiskAnalysis(const JobStateModel &state)
{
    const Json &signatures = state.signatures();
    if (!signatures.is_array())
        return false;
    for (const Json &entry : signatures) {
        if (!entry.is_object())
            continue;
        const auto at = entry.find("risk_analysis_confirmed_at");
        // Any signature object with a non-empty string confirmation time is enough; entries that
        // are not objects are skipped.
        if (at != entry.end() && at->is_string() && !at->get_ref<const std::string &>().empty())
            return true;
    }
    return false;
}

bool JobDetailScreenState::hasDocuments(const JobDocumentBrowser &listing)
{
    return !listing.documents.isEmpty() || !listing.folders.isEmpty();
}

QString JobDetailScreenState::titleLineOf(const Job &job)
{
    return job.title + QStringLiteral(" | ") + job.customer + QStringLiteral(" | ") + job.projectNumber;
}

QString JobDetailScreenState::deleteQuestion(const QString &title)
{
    return QStringLiteral("Vil du slette ") + quoted(title) + QStringLiteral("? Dette kan ikke angres.");
}

QString JobDetailScreenState::deletedText(const QString &title)
{
    return quoted(title) + QStringLiteral(" ble slettet.");
}

QString JobDetailScreenState::deleteFailedText(const QString &title)
{
    return QStringLiteral("Kunne ikke slette ") + quoted(title) + QLatin1Char('.');
}

QString JobDetailScreenState::archiveQuestion(const QString &title)
{
    return QStringLiteral("Oppdraget ") + quoted(title)
           + QStringLiteral(" blir flyttet til historikk. Du kan fortsatt åpne det der senere.");
}

QString JobDetailScreenState::archivedText(const QString &title)
{
    return QStringLiteral("Oppdraget ") + quoted(title) + QStringLiteral(" er arkivert.");
}

// Each API gets its own ApiClient.
JobDetailScreenState::JobDetailScreenState(QObject *parent)
    : QObject(parent)
    , m_preferences(std::make_shared<UserPreferencesApi>(std::make_shared<ApiClient>()))
    , m_documents(std::make_shared<DocumentsApi>(std::make_shared<ApiClient>()))
    , m_store(std::make_shared<OfflineJobStore>())
{
    // A sign-in change can change guest status, which the actions and the documents card title
    // depend on.
    connect(&AuthSession::instance(), &AuthSession::changed, this, [this] {
        emit guestChanged();
        emit actionsChanged();
        emit documentsCardChanged();
    });
    // Opening the page reads the board-title preference (guarded, never fails).
    loadDocumentTitlePreference();
}

JobDetailScreenState::~JobDetailScreenState() = default;

QVariant JobDetailScreenState::jobVariant() const
{
    return m_job ? QVariant::fromValue(*m_job) : QVariant();
}

void JobDetailScreenState::setJob(const QVariant &argument)
{
    std::optional<Job> job;
    // Anything that is not a Job clears the job.
    if (argument.metaType() == QMetaType::fromType<Job>())
        job = argument.value<Job>();
    // True when both are empty or both have the same id.
    const bool sameJob = (job.has_value() == m_job.has_value()) && (!job || job->id == m_job->id);
    m_job = std::move(job);
    emit jobChanged();
    emit actionsChanged();
    // The same job set again after a read has started keeps its state and skips the reloads.
    if (sameJob && m_jobStateRead > 0)
        return;
    // A new job: its own state and documents presence (the cache holds one job).
    m_jobState = JobStateModel();
    emit jobStateChanged();
    if (!m_job)
        return;
    loadJobState();
    // Presence is reloaded only for a job id other than the last one checked.
    if (m_presenceJobId != m_job->id)
        loadDocumentsPresence();
}

bool JobDetailScreenState::isGuest() const
{
    const auto &user = AuthSession::currentUser();
    return user && user->isGuest;
}

QString JobDetailScreenState::documentsTitle() const
{
    // Guests always get the plain documents title and icon, whatever the preference says.
    return isGuest() || !m_showBoardTitle ? QStringLiteral("Dokumenter") : QStringLiteral("VEK Tavle");
}

QString JobDetailScreenState::documentsIcon() const
{
    return isGuest() || !m_showBoardTitle ? QStringLiteral("folder") : QStringLiteral("dashboard");
}

void JobDetailScreenState::setShowBoardTitle(bool value)
{
    if (m_showBoardTitle == value)
        return;
    m_showBoardTitle = value;
    emit documentsCardChanged();
}

void JobDetailScreenState::setDocumentsPresent(bool value)
{
    if (m_documentsPresent == value)
        return;
    m_documentsPresent = value;
    emit documentsCardChanged();
}

QCoro::Task<> JobDetailScreenState::loadJobState()
{
    QPointer self(this);
    if (!m_job)
        co_return;
    // Each read takes a new number. A later read raises the counter, so this answer is dropped at
    // the check after the wait.
    const int read = ++m_jobStateRead;
    const std::int64_t jobId = m_job->id;
    // Each read makes its own client: the page keeps no job-state client.
    const JobStateApi api;
    std::optional<JobStateModel> state;
    try {
        state = co_await api.fetchJobState(jobId);
    } catch (...) {
        // Not available: no card lit, no message.
    }
    if (!self || read != m_jobStateRead)
        co_return;
    // A failed read leaves an empty model rather than the previous job's state.
    m_jobState = state ? std::move(*state) : JobStateModel();
    emit jobStateChanged();
}

QCoro::Task<> JobDetailScreenState::loadDocumentTitlePreference()
{
    QPointer self(this);
    // The shared pointer is copied so the API outlives the state if the state is destroyed during
    // the wait.
    const std::shared_ptr<UserPreferencesApi> preferences = m_preferences;
    bool show = false;
    try {
        show = co_await preferences->fetchDocumentsShowVekBoard();
    } catch (...) {
        // The card keeps its title.
        co_return;
    }
    if (!self)
        co_return;
    setShowBoardTitle(show);
}

// The pointers are taken by value so the call owns them across its waits. A server answer decides,
// even an empty listing. Only when the server throws is the cached listing read, and a cache
// failure gives false.
QCoro::Task<bool> JobDetailScreenState::readDocumentsPresence(std::shared_ptr<DocumentsApi> documents,
                                                              std::shared_ptr<OfflineJobStore> store,
                                                              std::int64_t jobId)
{
    bool serverAnswered = false;
    bool present = false;
    try {
        const JobDocumentBrowser listing = co_await documents->fetchDocuments(jobId);
        present = hasDocuments(listing);
        serverAnswered = true;
    } catch (...) {
    }
    if (serverAnswered)
        co_return present;
    // The server failed, for whatever reason: the pack's listing decides.
    try {
        const std::optional<JobDocumentBrowser> cached = co_await store->readCachedDocuments(jobId);
        co_return cached && hasDocuments(*cached);
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> JobDetailScreenState::loadDocumentsPresence()
{
    QPointer self(this);
    if (!m_job)
        co_return;
    const std::int64_t jobId = m_job->id;
    // The id is recorded before the wait, so setJob does not start a second check for the same
    // job.
    m_presenceJobId = jobId;
    const int load = ++m_presenceLoad;
    // The card keeps its look until the answer arrives.
    const bool present = co_await readDocumentsPresence(m_documents, m_store, jobId);
    if (!self || load != m_presenceLoad)
        co_return;
    setDocumentsPresent(present);
}

void JobDetailScreenState::openRiskAnalysis()
{
    detach(this, [route = QStringLiteral("/risk-analysis")](JobDetailScreenState *state) { return state->runOpenCard(route); });
}

void JobDetailScreenState::openReport()
{
    detach(this, [route = QStringLiteral("/report")](JobDetailScreenState *state) { return state->runOpenCard(route); });
}

void JobDetailScreenState::openDocuments()
{
    detach(this, [](JobDetailScreenState *state) { return state->runOpenDocuments(); });
}

void JobDetailScreenState::openEditJob()
{
    Navigator *navigator = Navigator::of(this);
    if (!m_job || !navigator)
        return;
    // Not waited for: after a save the form itself goes back to the job list.
    navigator->openNamed(QStringLiteral("/jobs/new"), QVariant::fromValue(*m_job));
}

void JobDetailScreenState::deleteJob()
{
    detach(this, [](JobDetailScreenState *state) { return state->runDelete(); });
}

void JobDetailScreenState::archiveJob()
{
    detach(this, [](JobDetailScreenState *state) { return state->runArchive(); });
}

QCoro::Task<> JobDetailScreenState::runOpenCard(QString route)
{
    QPointer self(this);
    Navigator *navigator = Navigator::of(this);
    if (!m_job || !navigator)
        co_return;
    // Waits until the pushed page returns.
    co_await navigator->pushNamed(route, QVariant::fromValue(*m_job));
    if (!self)
        co_return;
    // The page may have changed the job state: the cards follow it.
    co_await loadJobState();
}

QCoro::Task<> JobDetailScreenState::runOpenDocuments()
{
    QPointer self(this);
    Navigator *navigator = Navigator::of(this);
    if (!m_job || !navigator)
        co_return;
    const QVariant result = co_await navigator->pushNamed(QStringLiteral("/documents"), QVariant::fromValue(*m_job));
    if (!self)
        co_return;
    // Not awaited: the state reload runs on its own while presence and the preference load.
    loadJobState();
    // A guest, or a result that is not a bool, reloads presence and the preference from their
    // sources. A bool result is taken as the board-title choice itself.
    if (isGuest() || result.metaType() != QMetaType::fromType<bool>()) {
        loadDocumentsPresence();
        co_await loadDocumentTitlePreference();
        co_return;
    }
    // The documents page tells the board-title choice the user made there.
    setShowBoardTitle(result.toBool());
    co_await loadDocumentsPresence();
}

QCoro::Task<> JobDetailScreenState::runDelete()
{
    QPointer self(this);
    if (!m_job)
        co_return;
    const Job job = *m_job;
    // The page is recorded before the wait, so afterwards the code can get its navigator and ask
    // whether it is still current.
    const OwnPage page(this);
    bool deleted = false;
    try {
        const JobsApi api;
        const PendingSaves::Hold action = PendingSaves::action();
        auto writing = action.start([&] { return api.deleteJob(job.id); });
        co_await std::move(writing);
        deleted = true;
    } catch (...) {
        // The fixed sentence below, never the server's text.
    }
    // The snack bar is shown only while the state still exists.
    if (!self)
        co_return;
    Navigator *navigator = page.navigator();
    if (!navigator)
        co_return;
    if (!deleted) {
        navigator->showSnackBar(deleteFailedText(job.title), 4000);
        co_return;
    }
    navigator->showSnackBar(deletedText(job.title), 4000);
    // Only from this page: a page the user opened meanwhile stays.
    if (page.isCurrent())
        navigator->pushNamedAndRemoveUntil(QStringLiteral("/jobs"), nullptr);
}

QCoro::Task<> JobDetailScreenState::runArchive()
{
    QPointer self(this);
    if (!m_job)
        co_return;
    const Job job = *m_job;
    const OwnPage page(this);
    // Copied now: the removal below runs even when the page has closed meanwhile.
    const std::shared_ptr<OfflineJobStore> store = m_store;
    std::optional<QString> refusal;
    bool archived = false;
    try {
        const JobsApi api;
        const PendingSaves::Hold action = PendingSaves::action();
        auto writing = action.start([&] { return api.archiveJobAccepted(job.id); });
        co_await std::move(writing);
        archived = true;
    } catch (const ApiException &error) {
        refusal = error.message();
    } catch (...) {
        // Ends without a message.
    }
    if (!archived) {
        if (self && refusal) {
            if (Navigator *navigator = Navigator::of(this))
                navigator->showSnackBar(*refusal, 4000);
        }
        co_return;
    }
    // The local site-report copies go with the job; a failure there does not undo the archive.
    try {
        co_await store->deleteSiteReportLocalData(job.id);
    } catch (...) {
    }
    if (!self)
        co_return;
    Navigator *navigator = page.navigator();
    if (!navigator)
        co_return;
    navigator->showSnackBar(archivedText(job.title), 4000);
    // The job list replaces the history only when this page is still on top.
    if (page.isCurrent())
        navigator->pushNamedAndRemoveUntil(QStringLiteral("/jobs"), nullptr);
}

} // namespace vek
