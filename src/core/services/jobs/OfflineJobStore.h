#pragma once

// The offline pack of a job: the job, its ABRA assessments, its job state, its site report, its
// document index and document files, and a manifest with flags for edits the server has not received
// yet. Under the application documents folder:
//
//   offline_jobs/job_N/manifest.json            OfflineJobStatus
//   offline_jobs/job_N/job.json                 the Job
//   offline_jobs/job_N/abras.json               {"items": [AbraSummary, ...]}
//   offline_jobs/job_N/abra_details.json        {"items": {"<abra id>": detail as sent, ...}}
//   offline_jobs/job_N/job_state.json           a job state document
//   offline_jobs/job_N/site_report.json         the pack's site report
//   offline_jobs/job_N/site_report_local.json   the site report as last known here (every job)
//   offline_jobs/job_N/documents.json           {"browsers": {"root": listing, "<folder id>": listing}}
//   offline_jobs/job_N/documents/<id>.bin       the bytes of one document
//   offline_jobs/job_N/site_report_access.json  {"enabled": bool}: the user's site-report access
//                                               as the server last answered at a download
//
// A job's state or site report an account saved that has reached neither the server nor the pack
// lies in that account's folder, never in the pack (KeptSaves). A pending report of the pack that
// the server refused has its refusal beside it:
//
//   offline_jobs/job_N/site_report_refused.json {"message": the server's refusal}
//
// The store keeps no state: every operation reads and writes the files. Files are replaced
// atomically, and the operations on one job's pack run one at a time across the whole process
// (every page makes its own store), so a sync never overwrites an edit saved while it was sending.

#include "json/Json.h"
#include "models/Abra.h"
#include "models/Job.h"
#include "models/JobDocuments.h"
#include "models/JobStateModel.h"
#include "time/DateTime.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vek {

class ApiClient;
class DocumentsApi;

// The manifest of a job's pack. Immutable.
class OfflineJobStatus
{
public:
    struct Changes
    {
        std::optional<bool> isAvailable;
        std::optional<bool> pendingJobStateSync;
        std::optional<bool> pendingSiteReportSync;
        std::optional<std::int64_t> cachedAbraCount;
        std::optional<DateTime> downloadedAt;
        std::optional<DateTime> lastSyncedAt;
    };

    OfflineJobStatus() = default;
    static OfflineJobStatus empty(std::int64_t jobId);
    // Integers and flags must have their JSON kind (else JsonTypeError); a time is read from a
    // non-blank ISO-8601 text, anything else gives none.
    static OfflineJobStatus fromJson(const Json &json);
    // The seven keys in their fixed order; a missing time is written as "".
    Json toJson() const;
    // A given value replaces, an absent one keeps; the job id stays and a time cannot be cleared.
    OfflineJobStatus copyWith(Changes changes) const;

    std::int64_t jobId() const { return m_jobId; }
    bool isAvailable() const { return m_isAvailable; }
    bool pendingJobStateSync() const { return m_pendingJobStateSync; }
    bool pendingSiteReportSync() const { return m_pendingSiteReportSync; }
    std::int64_t cachedAbraCount() const { return m_cachedAbraCount; }
    const std::optional<DateTime> &downloadedAt() const { return m_downloadedAt; }
    const std::optional<DateTime> &lastSyncedAt() const { return m_lastSyncedAt; }

    friend bool operator==(const OfflineJobStatus &, const OfflineJobStatus &) = default;

private:
    std::int64_t m_jobId = 0;
    bool m_isAvailable = false;
    bool m_pendingJobStateSync = false;
    bool m_pendingSiteReportSync = false;
    std::int64_t m_cachedAbraCount = 0;
    std::optional<DateTime> m_downloadedAt;
    std::optional<DateTime> m_lastSyncedAt;
};

// One row of the list of jobs held offline.
struct OfflineJobEntry
{
    Job job;
    OfflineJobStatus status;
};

struct OfflineSyncResult
{
    bool jobStateSynced = false;
    bool siteReportSynced = false;
    int pendingCount = 0; // how many of the two pending flags are still set
    // The server refused the pending site report (its message): it stays pending, not sent again.
    QString siteReportRefused;

    friend bool operator==(const OfflineSyncResult &, const OfflineSyncResult &) = default;
};

class OfflineJobStore
{
public:
    OfflineJobStore();
    ~OfflineJobStore();

    // The waits before the four attempts of a deletion.
    static constexpr std::chrono::milliseconds kDeleteWaits[4] = {
        std::chrono::milliseconds(0), std::chrono::milliseconds(120), std::chrono::milliseconds(260),
        std::chrono::milliseconds(520)};

    // The folder "offline_jobs" in the application documents folder (created when missing).
    static QString rootPath();
    // The job's folder (created when missing).
    static QString jobFolderPath(std::int64_t jobId);

    QCoro::Task<OfflineJobStatus> getStatus(std::int64_t jobId) const;
    QCoro::Task<bool> isOfflineAvailable(std::int64_t jobId) const;
    // The jobs held offline, latest download first.
    QCoro::Task<QList<OfflineJobEntry>> readAvailableJobs() const;
    // The site-report access stored with the pack by the last download that could ask the
    // server; none when nothing (or nothing readable) was stored.
    QCoro::Task<std::optional<bool>> readSiteReportAccess(std::int64_t jobId) const;
    QCoro::Task<std::optional<JobStateModel>> readCachedJobState(std::int64_t jobId) const;
    QCoro::Task<std::optional<Json>> readCachedSiteReport(std::int64_t jobId) const;
    QCoro::Task<QList<AbraSummary>> readCachedAbraSummaries(std::int64_t jobId) const;
    QCoro::Task<std::optional<AbraDetail>> readCachedAbraDetail(std::int64_t jobId, std::int64_t abraId) const;
    QCoro::Task<std::optional<JobDocumentBrowser>> readCachedDocuments(
        std::int64_t jobId, std::optional<std::int64_t> folderId = std::nullopt) const;
    QCoro::Task<std::optional<QByteArray>> readCachedDocumentBytes(std::int64_t jobId, std::int64_t documentId) const;

    // For a job held offline: job_state.json and the pending flag (lastSyncedAt = now when not
    // pending). Nothing at all for other jobs. Answers whether the pack was written: false when the
    // job is not (or no longer) held offline.
    QCoro::Task<bool> cacheJobState(std::int64_t jobId, JobStateModel model, bool pending) const;
    QCoro::Task<bool> cacheSiteReport(std::int64_t jobId, Json report, bool pending) const;
    // A copy just read from the server, stored as cacheJobState / cacheSiteReport with pending
    // false, unless the pack holds an edit that is still pending: that edit is never replaced.
    QCoro::Task<> cacheFetchedJobState(std::int64_t jobId, JobStateModel model) const;
    QCoro::Task<> cacheFetchedSiteReport(std::int64_t jobId, Json report) const;

    QCoro::Task<> cacheLocalSiteReport(std::int64_t jobId, Json report) const;
    // The server's refusal of the pack's pending site report; none when it was not refused.
    QCoro::Task<std::optional<QString>> readSiteReportRefusal(std::int64_t jobId) const;
    // Drops the pack's refused pending site report: the pack takes the server's copy in its place
    // (an empty report when the server knows none).
    QCoro::Task<> dropRefusedSiteReport(std::int64_t jobId) const;
    // site_report_local.json.
    QCoro::Task<std::optional<Json>> readLocalSiteReportCache(std::int64_t jobId) const;
    QCoro::Task<> deleteSiteReportLocalData(std::int64_t jobId) const;

    // Downloads the job's pack and marks it as held offline; answers the new status.
    QCoro::Task<OfflineJobStatus> enableOfflineForJob(Job job) const;
    // Deletes the pack, the manifest first, after reading the manifest again under the pack's
    // lock: while an edit in it is pending it deletes nothing and answers false (a site report
    // the server refused does not count: it can never be sent).
    QCoro::Task<bool> disableOfflineForJob(std::int64_t jobId) const;
    // Sends the pending job state, then the pending site report; one push of a job's pack at a
    // time, a second one waits and then reads the pack afresh.
    QCoro::Task<OfflineSyncResult> syncPendingChanges(std::int64_t jobId) const;

    // The ABRAs of a job: those whose LBU and LPG codes meet the job's and the signed-in user's;
    // all of them when none does.
    static QList<AbraSummary> filterAbrasForJob(const QList<AbraSummary> &abras, const Job &job);
    // Split at ";", "," and line breaks, trimmed, upper case, without empty parts.
    static QSet<QString> normalizedValues(const QStringList &texts);

private:
    std::shared_ptr<ApiClient> m_api;
    std::shared_ptr<DocumentsApi> m_documents;
};

namespace offline::testing {
// Called after a pack file's new content is written and before it replaces the old one; a hook
// that throws stands for a write cut off at that moment. Tests only.
void setBeforeCommitHook(std::function<void(const QString &path)> hook);
// Off: a new pack is swapped in by two renames, as on a file system without the one-step exchange
// (the hook above is then called with each rename's target). Tests only.
void setOneStepExchange(bool allowed);
} // namespace offline::testing

} // namespace vek

Q_DECLARE_METATYPE(vek::OfflineJobStatus)
Q_DECLARE_METATYPE(vek::OfflineJobEntry)
