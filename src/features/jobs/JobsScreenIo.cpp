/*
 * Runs the job list's requests on shared service objects and turns their outcomes into plain
 * results for the page. The load reads the offline packs first and then the server's list. It
 * falls back to the packs only on an ApiException, and adds the signed-in user's active solo-work
 * sessions. The solo-work pair reads the job state, or reads, merges and saves it. The password
 * change posts to the server and then updates the session's and the remembered copy. Only the load
 * throws; the others catch every exception and report it in their result.
 */
#include "JobsScreenIo.h"

#include "JobListRules.h"
#include "JobsScreenState.h"
#include "models/JobStateModel.h"
#include "models/SoloWorkNames.h"
#include "services/auth/AuthSession.h"
#include "services/auth/LoginPreferences.h"
#include "services/jobs/JobStateApi.h"
#include "services/jobs/JobsApi.h"
#include "services/jobs/OfflineJobStore.h"
#include "services/jobs/SoloWorkApi.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"

#include <utility>

namespace vek::jobsio {

// The packs are read before the server is asked because the same entries serve both as the
// fallback list and as the source of offlineJobIds.
QCoro::Task<JobsScreenData> loadJobsScreenData(std::shared_ptr<OfflineJobStore> store, std::shared_ptr<JobsApi> jobsApi,
                                               std::shared_ptr<SoloWorkApi> soloWorkApi)
{
    // A failure to read the packs fails the whole load.
    const QList<OfflineJobEntry> entries = co_await store->readAvailableJobs();

    JobsScreenData data;
    std::exception_ptr serverFailure;
    // Set only for an ApiException, the one failure that may fall back to the packs; any other
    // exception is kept in serverFailure too but is always rethrown.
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
        // Example: the server throws an ApiException and two packs are stored, so jobs holds those
        // two jobs in pack order; with no packs the same ApiException is rethrown.
        for (const OfflineJobEntry &entry : entries)
            data.jobs.append(entry.job);
        data.usingOfflineFallback = true;
    }

    QList<SoloWorkSession> sessions;
    // Under the fallback no sessions are requested, so no card carries a session and the page's
    // automatic reload stays off.
    if (!data.usingOfflineFallback) {
        try {
            sessions = co_await soloWorkApi->fetchCurrentUserSessions();
        } catch (...) {
            sessions.clear(); // no sessions: no banners and no automatic reload
        }
    }
    // Filled from the packs whether or not the server answered, so under the fallback every listed
    // job is marked offline.
    for (const OfflineJobEntry &entry : entries)
        data.offlineJobIds.insert(entry.job.id);
    for (const SoloWorkSession &session : sessions) {
        // Only active sessions are kept; if one job has two active sessions, QHash::insert lets
        // the later one in the list replace the earlier.
        if (session.isActive)
            data.activeSoloSessionsByJobId.insert(session.jobId, session);
    }
    co_return data;
}

// Rethrows to dispatch on the exception's type; error must hold an exception, since rethrowing a
// null exception_ptr is undefined.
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


QCoro::Task<SoloWorkRead> readSoloWorkOpening(std::shared_ptr<JobStateApi> api, Job job, SoloWorkSession session)
{
    const Json sessionPayload = joblist::soloWorkSessionPayload(session);
    // Starts as the session's own payload and not failed; a throw keeps whatever fields were
    // already set and marks the read failed.
    SoloWorkRead read{sessionPayload, false, {}, false};
    try {
        const JobStateModel state = co_await api->fetchJobState(job.id);
        const Json checklists = state.selectedChecklists();
        const QList<std::size_t> own = solowork::soloWorkEntriesFor(checklists, session.checklistDisplayName);
        read.payload = joblist::soloWorkOpenPayload(checklists, sessionPayload, session.checklistDisplayName);
        read.hasStoredEntry = !own.isEmpty();
        read.otherChecklistNames = solowork::otherSoloWorkNames(checklists, own);
    } catch (...) {
        read.failed = true;
    }
    co_return read;
}

QCoro::Task<QString> storeSoloWorkAnswers(std::shared_ptr<JobStateApi> api, Job job, SoloWorkSession session,
                                          Json returned, bool monitoringOnly)
{
    QString problem;
    try {
        // The state is read again here, not taken from the opening, so the merge and the save
        // start from what the server holds now.
        const JobStateModel fresh = co_await api->fetchJobState(job.id);
        const std::optional<Json> merged =
            joblist::mergeSoloWorkResult(fresh.selectedChecklists(), returned, session.checklistDisplayName, monitoringOnly);
        if (!merged) {
            // Answers that fit no entry are not dropped without a word.
            problem = JobsScreenState::soloWorkEntryMissingText(session.checklistDisplayName);
        } else {
            JobStateModel::Changes changes;
            changes.selectedChecklists = *merged;
            co_await api->saveJobState(job.id, fresh.copyWith(changes));
        }
    } catch (...) {
        // Covers the read, the merge and the save alike: an ApiException gives the server's
        // message, anything else the generic save text; an empty problem means stored.
        problem = failureText(std::current_exception(), JobsScreenState::soloWorkSaveFailedText());
    }
    co_return problem;
}

QCoro::Task<PasswordChange> changePassword(std::shared_ptr<ApiClient> api, QString current, QString newPassword)
{
    PasswordChange change;
    try {
        // Both exactly as typed.
        const Json body{{"current_password", json::toStd(current)}, {"new_password", json::toStd(newPassword)}};
        // The server's acceptance is all that counts: any 2xx answer, whatever its body.
        co_await api->postJsonAccepted(QStringLiteral("/auth/change-password"), body);
        change.accepted = true;
    } catch (...) {
        change.problem = failureText(std::current_exception(), JobsScreenState::passwordChangeFailedText());
    }
    if (change.accepted) {
        // The session's copy is set before the remembered one, so a failed store still leaves the
        // session on the new password; stored stays true unless that store throws.
        AuthSession::setPassword(newPassword);
        try {
            co_await LoginPreferences::updateStoredPassword(newPassword);
        } catch (...) {
            // The server already has the new password: the change stands, only the remembered copy
            // is stale, and the user is told so instead of being asked to try again.
            change.stored = false;
        }
    }
    co_return change;
}

} // namespace vek::jobsio
