#pragma once

// Reads and saves a job's state document and its site report, and reads a finished job's state for
// the history. Both documents are saved through one path: an edit is kept for its account first
// (KeptSaves, on disk before anything of its save goes out), then, when unsent work of the
// document is kept or the page was read from it, the copy there now (the pack's of a job held
// offline, else the server's) is read and compared; then the edit goes into the pack of a job held
// offline, to the server, or stays kept. For every job the site report also keeps a local copy.
// Reads make up to three attempts and saves up to two when the errors are transient.

#include "json/Json.h"
#include "models/JobStateModel.h"
#include "services/jobs/KeptSaves.h"
#include "services/jobs/OfflinePackLock.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

namespace vek {

class ApiClient;
class OfflineJobStore;
struct KeptBases;

struct SiteReportSaveResult
{
    bool savedToServer = false; // the server accepted the site report in this save
    // Not sent, kept for the account: the report there changed since the one it was made from
    // (the user chooses), or the server refused it (its message; the user drops it or tries
    // again).
    bool conflict = false;
    QString refused;
};

// An attempt that ran past its own time-out guard.
class AttemptTimeoutError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class JobStateApi
{
public:
    // The guard of one read attempt. The REST client's own 30 s time-out ends a silent request
    // first, with a clear margin so that a busy event loop cannot swap the two.
    static constexpr std::chrono::milliseconds kReadTimeout{40'000};
    static constexpr std::chrono::milliseconds kSaveTimeout{45'000};
    static constexpr int kReadAttempts = 3;
    static constexpr int kSaveAttempts = 2;
    // After a transient failure of attempt n the next one starts n times this later.
    static constexpr std::chrono::milliseconds kRetryStep{700};

    JobStateApi();
    ~JobStateApi();

    // The names of a job's two documents among the saves (SaveQueue::setDocument). A read of
    // either first settles every save of it that waits or runs (SaveQueue::settleDocument); a save
    // of it never reads it.
    static QString stateDocument(std::int64_t jobId);
    static QString siteReportDocument(std::int64_t jobId);
    static QString keptDocument(std::int64_t jobId, KeptKind kind);
    // One save of a job's document at a time: a page's save, a kept one sent again and the user's
    // choice over a kept one.
    static QCoro::Task<offline::PackLock> lockKeptSave(std::int64_t jobId, KeptKind kind);
    // The server's site report of the job; a server that knows none (404) answers an empty report.
    static QCoro::Task<Json> serverSiteReport(std::shared_ptr<ApiClient> api, std::int64_t jobId);

    // The job's state: a save of the signed-in account's the server has not taken (KeptSaves),
    // sent again now; else the pack's copy of a job held offline, the server's, the pack's. What
    // it answers is the base of this client's later saves of the job (their kept copies record it).
    QCoro::Task<JobStateModel> fetchJobState(std::int64_t jobId) const;
    // Into the pack of a job held offline, else to the server. A save to the server is kept for
    // the edit's account (the one signed in as this client was made) before it goes out, under the
    // client's session (the page's) (KeptSaves), made on what this client read (or what
    // this computer's last save of the job left, when newer), until it gets through; a failed one
    // fails all the same, a refused one too and waits for the user's choice. A job with a kept
    // edit, or read from one, is saved only over a state the edit was made on (compared as a kept
    // one sent again is); else, or when that state cannot be read, the save is kept, not sent.
    // While that account's kept edit of the job waits for the user's choice (a conflict or a
    // refusal) the save is kept with it, not sent, and fails with KeptSaves::choiceText(). A save
    // built before the user dropped the kept edit is not sent.
    QCoro::Task<JobStateModel> saveJobState(std::int64_t jobId, JobStateModel model) const;
    // Sends account's kept save of the job's document again, over a document it was made on only.
    enum class KeptSend {
        Gone,     // nothing is kept any more (sent, or already there)
        Failed,   // still kept: to be sent again later
        Waits,    // still kept: the job changed since its base, or the server refused it; waits for the
                  // user (KeptSaves)
    };
    struct KeptSendResult
    {
        KeptSend outcome = KeptSend::Gone;
        QString reason; // Failed: why
    };
    QCoro::Task<KeptSendResult> sendKept(QString account, std::int64_t jobId, KeptKind kind) const;
    // The site report: the account's kept one (sent again now, KeptSaves), else the pack's copy, the
    // server's (an empty report when the server knows none: 404), then the local copies. What it
    // answers is the base of this client's later saves of the report.
    QCoro::Task<Json> fetchSiteReport(std::int64_t jobId) const;
    // Saved as the job's state is (saveJobState), into the pack of a job held offline or to the
    // server; the report goes as its server form. Never fails for the server: the result tells
    // whether the server took it, and why not when it waits for the user.
    QCoro::Task<SiteReportSaveResult> saveSiteReport(std::int64_t jobId, Json report) const;
    QCoro::Task<JobStateModel> fetchHistoryJobState(std::int64_t jobId) const;

    // A failure worth another attempt: the guard's time-out, or a server error of status 408, 429,
    // 500, 502, 503 or 504.
    static bool isRetryable(const std::exception_ptr &error);
    // The server refused the document and would again: a 4xx answer other than 401, 408 and 429.
    static bool isRefusal(const std::exception_ptr &error);

    // Runs request up to `attempts` times, each inside a guard of `timeout`.
    static QCoro::Task<Json> retry(int attempts, std::chrono::milliseconds timeout,
                                   std::function<QCoro::Task<Json>()> request);

private:
    // The account whose edits this client's saves carry: m_account, else the one signed in now.
    QString editAccount() const;

    std::shared_ptr<ApiClient> m_api;
    std::shared_ptr<OfflineJobStore> m_store;
    std::shared_ptr<KeptBases> m_bases; // what this client's reads and saves found, by document
    // The account signed in as the client is made, in the session its requests go under: the
    // account of the page's edits (empty while nobody is: then the one signed in at the save).
    QString m_account;
};

} // namespace vek
