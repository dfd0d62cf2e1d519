#pragma once

// Reads and saves a job's state document and its site report, and reads a finished job's state for
// the history. For a job held offline the pack is read first and edits go into the pack with a
// pending flag; for every job the site report keeps a local copy and an unsent draft, and a failed
// save of the job state is kept for its account and sent again (KeptSaves). Reads make up
// to three attempts and saves up to two when the errors are transient.

#include "json/Json.h"
#include "models/JobStateModel.h"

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
struct StateBases;
struct ReportBases;

struct SiteReportSaveResult
{
    bool savedToServer = false; // the server accepted the site report in this save
    // Not sent, kept as the account's draft: the report on the server changed since the one it was
    // made from (the user chooses), or the server refused it (its message; the user drops it or
    // tries again).
    bool conflict = false;
    QString refused;
};

// A site report as read for its page, and what the account's draft of it is.
struct SiteReportRead
{
    enum class Kept {
        None,      // no draft: the report is the server's (or the pack's, or a local copy)
        Current,   // the draft, made from the copy there now: the next save sends it
        Unchecked, // the draft; the copy there now could not be read: not sent until it can be
        Conflict,  // the draft; the copy there changed since it was made: the user chooses
        Refused,   // the draft the server refused (refusal): the user drops it or tries again
    };
    Json report;
    Kept kept = Kept::None;
    QString refusal;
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
    // Sends account's kept save of the job's state again, over the state it was made from only.
    enum class KeptSend {
        Gone,     // nothing is kept any more (sent, or already there)
        Failed,   // still kept: to be sent again later
        Waits,    // still kept: the job changed since its base, or the server refused it; waits for the
                  // user (KeptSaves)
    };
    QCoro::Task<KeptSend> sendKeptState(QString account, std::int64_t jobId) const;
    // The account's draft, compared with the copy there now (the pack's of a job held offline, else
    // the server's): a draft that copy already holds goes; else the pack's copy, the server's,
    // then the local copies; a server that knows no report for the job (404) and no copy: an empty
    // report. What it answers is the base of this client's later saves of the report.
    QCoro::Task<SiteReportRead> readSiteReport(std::int64_t jobId) const;
    QCoro::Task<Json> fetchSiteReport(std::int64_t jobId) const;
    // Into the pack of a job held offline, else to the server, written first as the account's
    // draft with the report it was made from. While a draft is kept (or the page was read from
    // one) the report on the server is read first: the save goes only over the copy it was made
    // from (else: a conflict, kept), and not at all when that copy cannot be read. A draft the
    // server refused is not sent (the newer report is kept with it) but by Retry; Force sends over
    // whatever the server holds (the user's choice).
    enum class ReportSend { Normal, Retry, Force };
    QCoro::Task<SiteReportSaveResult> saveSiteReport(std::int64_t jobId, Json report,
                                                     ReportSend send = ReportSend::Normal) const;
    // The user drops the account's draft of the job's report.
    QCoro::Task<> dropSiteReportDraft(std::int64_t jobId) const;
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
    std::shared_ptr<StateBases> m_bases; // what this client's reads and saves found, by job
    std::shared_ptr<ReportBases> m_reportBases; // the same for the site report
    // The account signed in as the client is made, in the session its requests go under: the
    // account of the page's edits (empty while nobody is: then the one signed in at the save).
    QString m_account;
};

} // namespace vek
