#pragma once

#include "json/Json.h"
#include "models/GuestJobInvite.h"
#include "models/Job.h"
#include "models/ListReaders.h"
#include "models/UserProfile.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace vek {

class ApiClient;

// One page of the history: the jobs that read, and how many rows the server sent, unreadable ones
// included (the offset of the next page counts rows, not readable jobs).
struct HistoryPage
{
    QList<Job> jobs;
    int rowCount = 0;
};

// Client of the server's jobs resource: the job list and the history pages (with a retry rule and a
// fixed order), creating, editing, archiving, restoring and deleting jobs, internal sharing, leaving
// a shared job, and guest invitations with their central on/off setting. Holds nothing but its REST
// client. The operations copy the client before they suspend, so a JobsApi may be dropped while its
// requests run.
class JobsApi
{
public:
    // The list reads allow 180 s per attempt, make at most 2 attempts and wait 1.2 s in between.
    static constexpr std::chrono::milliseconds kListTimeout{180'000};
    static constexpr int kListAttempts = 2;
    static constexpr std::chrono::milliseconds kListRetryWait{1'200};
    static constexpr int kHistoryPageSize = 20;

    JobsApi();
    explicit JobsApi(std::shared_ptr<ApiClient> api);

    QCoro::Task<QList<Job>> fetchJobs(bool includeAll = false) const;
    QCoro::Task<HistoryPage> fetchHistoryPage(bool includeAll, int offset) const;
    QCoro::Task<Job> createJob(QString title, QString customer, QString projectNumber, QString location) const;
    QCoro::Task<Job> updateJob(std::int64_t id, QString title, QString customer, QString projectNumber) const;
    QCoro::Task<Job> archiveJob(std::int64_t id) const;
    QCoro::Task<Job> unarchiveJob(std::int64_t id) const;
    QCoro::Task<> deleteJob(std::int64_t id) const;
    // Creating, editing and archiving as the pages do them: any 2xx answer counts as done, since the
    // server has acted (reporting a failure would invite a second, duplicate create); the job comes
    // back only when the answer reads as one.
    QCoro::Task<std::optional<Job>> createJobAccepted(QString title, QString customer, QString projectNumber,
                                                      QString location) const;
    QCoro::Task<std::optional<Job>> updateJobAccepted(std::int64_t id, QString title, QString customer,
                                                      QString projectNumber) const;
    QCoro::Task<std::optional<Job>> archiveJobAccepted(std::int64_t id) const;
    QCoro::Task<std::optional<Job>> unarchiveJobAccepted(std::int64_t id) const;
    QCoro::Task<> shareJob(std::int64_t jobId, std::int64_t userId) const;
    QCoro::Task<> leaveSharedJob(std::int64_t id) const;
    QCoro::Task<QList<UserProfile>> fetchShareableUsers(std::int64_t jobId) const;
    QCoro::Task<bool> fetchGuestInviteSettings() const;
    // Any 2xx answer is success; the invitation when the answer carries one.
    QCoro::Task<std::optional<GuestJobInvite>> inviteGuest(std::int64_t jobId, QString name, QString company, QString email,
                                            int durationDays) const;

    // The rows of a list answer that are objects and that Job::fromJson can read, in list order;
    // other rows are skipped.
    static QList<Job> readJobRows(const Json &rows);
    // Latest sort timestamp first (last-modified, else scheduled date, else the local epoch), then
    // the lower-cased titles in ascending order.
    static void sortByLastModifiedDesc(QList<Job> &jobs);
    // A list-read failure that is worth a second attempt: a connection failure or a server error
    // with a 4xx or 5xx status (matched in any letter case).
    static bool isRetryableListError(const QString &message);

private:
    // The rows of a list read straight from the answer's text, with the retry rule.
    static QCoro::Task<JobRows> fetchRowsWithRetry(std::shared_ptr<ApiClient> api, QString path);

    std::shared_ptr<ApiClient> m_api;
};

} // namespace vek
