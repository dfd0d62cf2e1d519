/*
 * Sends the jobs resource's requests through the REST client and turns the answers into models.
 * List reads (jobs and history pages) go through fetchRowsWithRetry, which reads the answer as
 * text, parses its rows off the window's thread and tries once more on a connection or server
 * error; the rows are then sorted newest first. Writes build a JSON body and either fall back to
 * the job as sent (readJob) or hand back a job only when the answer reads as one (readJobIfAny).
 */
#include "services/jobs/JobsApi.h"

#include "config/Durations.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"
#include "time/HistoryTimestamp.h"

#include <QCoroTimer>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace vek {

namespace {

// Example: jobPath(42, "/archive") gives "/jobs/42/archive"; with no rest it is "/jobs/42".
QString jobPath(std::int64_t id, const char *rest = "")
{
    return QStringLiteral("/jobs/") + QString::number(id) + QLatin1String(rest);
}

// The job a write's answer names (a reader's failure reaches the caller); without one, the job
// as sent: the server took it all the same.
QCoro::Task<Job> readJob(QCoro::Task<std::optional<Json>> request, Job sent)
{
    const std::optional<Json> answer = co_await std::move(request);
    // An answer counts as the job only when it is an object with an "id"; an absent answer or any
    // other shape falls back to the sent job.
    if (answer && answer->is_object() && answer->contains("id"))
        co_return Job::fromJson(*answer);
    co_return sent;
}

// The fallback carries only the fields the request sent; every other field of Job keeps its
// default.
Job sentJob(std::int64_t id, const QString &title, const QString &customer, const QString &projectNumber,
            const QString &location = {})
{
    Job job;
    job.id = id;
    job.title = title;
    job.customer = customer;
    job.projectNumber = projectNumber;
    job.location = location;
    return job;
}

// Only the id and the archive flag are set, so a caller that replaces its job with this loses the
// other fields.
Job archivedJob(std::int64_t id, bool archived)
{
    Job job;
    job.id = id;
    job.isArchived = archived;
    return job;
}

// Unlike readJob there is no fallback: the result is empty unless ApiClient::recordOf reads a Job
// from the answer.
QCoro::Task<std::optional<Job>> readJobIfAny(QCoro::Task<std::optional<Json>> request)
{
    const std::optional<Json> answer = co_await std::move(request);
    co_return ApiClient::recordOf<Job>(answer);
}

QCoro::Task<QList<UserProfile>> readUsers(QCoro::Task<Json> request)
{
    const Json rows = co_await std::move(request);
    QList<UserProfile> users;
    // Rows that are not objects are skipped rather than failing the whole list.
    for (const Json &row : rows) {
        if (row.is_object())
            users.append(UserProfile::fromJson(row));
    }
    co_return users;
}

QCoro::Task<bool> readInviteSwitch(QCoro::Task<Json> request)
{
    const Json answer = co_await std::move(request);
    // An answer without a readable "enabled" counts as invitations switched on.
    co_return json::readOptionalBool(answer, "enabled").value_or(true);
}

QCoro::Task<std::optional<GuestJobInvite>> readInvite(QCoro::Task<std::optional<Json>> request)
{
    const std::optional<Json> answer = co_await std::move(request);
    co_return ApiClient::recordOf<GuestJobInvite>(answer);
}

} // namespace

JobsApi::JobsApi()
    : m_api(std::make_shared<ApiClient>())
{
}

JobsApi::JobsApi(std::shared_ptr<ApiClient> api)
    : m_api(std::move(api))
{
}

QList<Job> JobsApi::readJobRows(const Json &rows)
{
    QList<Job> jobs;
    // An answer that is not an array yields an empty list rather than an error.
    if (!rows.is_array())
        return jobs;
    // An upper bound: non-object and unreadable rows make the list shorter.
    jobs.reserve(qsizetype(rows.size()));
    for (const Json &row : rows) {
        if (!row.is_object())
            continue;
        try {
            jobs.append(Job::fromJson(row));
        } catch (const JsonTypeError &) {
            // An unreadable row is left out; the others still count.
        }
    }
    return jobs;
}

void JobsApi::sortByLastModifiedDesc(QList<Job> &jobs)
{
    // Each job's keys are worked out once, not on every comparison.
    struct Keyed
    {
        std::int64_t instant;
        QString title;
        qsizetype index;
    };
    // Undated jobs take the local epoch's instant, so they sort after every job dated later than
    // it.
    const std::int64_t epoch = DateTime::epochLocal().microsecondsSinceEpoch();
    std::vector<Keyed> keys;
    keys.reserve(size_t(jobs.size()));
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        const Job &job = jobs.at(i);
        std::optional<DateTime> at = tryParseHistoryTimestamp(job.lastModifiedAt);
        if (!at)
            at = tryParseHistoryTimestamp(job.scheduledDate);
        // The title is lower-cased once here, so the comparison stays case-insensitive without
        // repeating the work.
        keys.push_back({at ? at->microsecondsSinceEpoch() : epoch, job.title.toLower(), i});
    }
    // Jobs equal in both keys may come out in any order, since std::sort is not stable.
    std::sort(keys.begin(), keys.end(), [](const Keyed &a, const Keyed &b) {
        if (a.instant != b.instant)
            return a.instant > b.instant;
        return a.title < b.title; // UTF-16 code units
    });
    QList<Job> sorted;
    sorted.reserve(jobs.size());
    // Each index occurs once in keys, so each job is moved out of the list exactly once before the
    // list is replaced.
    for (const Keyed &key : keys)
        sorted.append(std::move(jobs[key.index]));
    jobs = std::move(sorted);
}

bool JobsApi::isRetryableListError(const QString &message)
{
    // Matched as substrings of the lower-cased message: "Serverfeil (503)" matches through
    // "serverfeil (5".
    const QString lower = message.toLower();
    return lower.contains(QLatin1String("kunne ikke kontakte serveren"))
           || lower.contains(QLatin1String("serverfeil (5")) || lower.contains(QLatin1String("serverfeil (4"));
}

QCoro::Task<JobRows> JobsApi::fetchRowsWithRetry(std::shared_ptr<ApiClient> api, QString path)
{
    // With kListAttempts = 2, a retryable failure of attempt 1 waits kListRetryWait and tries
    // again; a failure of attempt 2 is rethrown. Errors other than ApiException leave at once.
    for (int attempt = 1;; ++attempt) {
        try {
            const QByteArray text = co_await api->getText(path, kListTimeout);
            // The text is read first and parsed afterwards by readJobList on another thread; a
            // large list is never parsed on the window's thread.
            QCoro::Task<JobRows> reading = api->readAnswerOffThread(text, readJobList);
            co_return co_await std::move(reading);
        } catch (const ApiException &error) {
            if (attempt >= kListAttempts || !isRetryableListError(error.message()))
                throw;
        }
        // Any other error has left the loop already. The wait is outside the handler: a coroutine
        // cannot suspend inside one.
        co_await durations::sleep(kListRetryWait);
    }
}

QCoro::Task<QList<Job>> JobsApi::fetchJobs(bool includeAll) const
{
    // The lambda captures nothing: the request task is its argument and lives in its coroutine
    // frame, so the returned task does not depend on this JobsApi.
    return [](QCoro::Task<JobRows> request) -> QCoro::Task<QList<Job>> {
        JobRows rows = co_await std::move(request);
        sortByLastModifiedDesc(rows.jobs);
        co_return std::move(rows.jobs);
    }(fetchRowsWithRetry(m_api, includeAll ? QStringLiteral("/jobs?include_all=true") : QStringLiteral("/jobs")));
}

QCoro::Task<HistoryPage> JobsApi::fetchHistoryPage(bool includeAll, int offset) const
{
    QString path = QStringLiteral("/history/projects?");
    if (includeAll)
        path += QLatin1String("include_all=true&");
    // Example: includeAll with offset 40 gives
    // "/history/projects?include_all=true&limit=20&offset=40".
    path += QStringLiteral("limit=%1&offset=%2").arg(kHistoryPageSize).arg(offset);
    return [](QCoro::Task<JobRows> request) -> QCoro::Task<HistoryPage> {
        JobRows rows = co_await std::move(request);
        HistoryPage page;
        page.rowCount = int(rows.rowCount);
        page.jobs = std::move(rows.jobs);
        // Sorted within this page only: pages are never merged or reordered against each other
        // here.
        sortByLastModifiedDesc(page.jobs);
        co_return page;
    }(fetchRowsWithRetry(m_api, std::move(path)));
}

QCoro::Task<Job> JobsApi::createJob(QString title, QString customer, QString projectNumber, QString location) const
{
    Json body = Json::object();
    body["title"] = json::toStd(title);
    body["customer"] = json::toStd(customer);
    body["project_number"] = json::toStd(projectNumber);
    body["location"] = json::toStd(location);
    // The id is 0 in the fallback, since no id is known until the server names one.
    return readJob(m_api->postJsonAccepted(QStringLiteral("/jobs"), std::move(body)),
                   sentJob(0, title, customer, projectNumber, location));
}

QCoro::Task<Job> JobsApi::updateJob(std::int64_t id, QString title, QString customer, QString projectNumber) const
{
    Json body = Json::object();
    body["title"] = json::toStd(title);
    body["customer"] = json::toStd(customer);
    body["project_number"] = json::toStd(projectNumber);
    // The update sends no location, so the fallback job's location is empty.
    return readJob(m_api->putJsonAccepted(jobPath(id), std::move(body)), sentJob(id, title, customer, projectNumber));
}

QCoro::Task<Job> JobsApi::archiveJob(std::int64_t id) const
{
    // Archive and restore post an empty object; the state change is carried by the path alone.
    return readJob(m_api->postJsonAccepted(jobPath(id, "/archive"), Json::object()), archivedJob(id, true));
}

QCoro::Task<Job> JobsApi::unarchiveJob(std::int64_t id) const
{
    return readJob(m_api->postJsonAccepted(jobPath(id, "/restore"), Json::object()), archivedJob(id, false));
}

QCoro::Task<std::optional<Job>> JobsApi::createJobAccepted(QString title, QString customer, QString projectNumber,
                                                           QString location) const
{
    Json body = Json::object();
    body["title"] = json::toStd(title);
    body["customer"] = json::toStd(customer);
    body["project_number"] = json::toStd(projectNumber);
    body["location"] = json::toStd(location);
    // Same body as createJob, but nothing is made up when the answer carries no job.
    return readJobIfAny(m_api->postJsonAccepted(QStringLiteral("/jobs"), std::move(body)));
}

QCoro::Task<std::optional<Job>> JobsApi::updateJobAccepted(std::int64_t id, QString title, QString customer,
                                                           QString projectNumber) const
{
    Json body = Json::object();
    body["title"] = json::toStd(title);
    body["customer"] = json::toStd(customer);
    body["project_number"] = json::toStd(projectNumber);
    return readJobIfAny(m_api->putJsonAccepted(jobPath(id), std::move(body)));
}

QCoro::Task<std::optional<Job>> JobsApi::archiveJobAccepted(std::int64_t id) const
{
    return readJobIfAny(m_api->postJsonAccepted(jobPath(id, "/archive"), Json::object()));
}

QCoro::Task<std::optional<Job>> JobsApi::unarchiveJobAccepted(std::int64_t id) const
{
    return readJobIfAny(m_api->postJsonAccepted(jobPath(id, "/restore"), Json::object()));
}

QCoro::Task<> JobsApi::deleteJob(std::int64_t id) const
{
    return m_api->del(jobPath(id));
}

QCoro::Task<> JobsApi::shareJob(std::int64_t jobId, std::int64_t userId) const
{
    Json body = Json::object();
    body["user_id"] = userId;
    // Answers with no body are expected here; the task only tells success or failure.
    return m_api->postEmpty(jobPath(jobId, "/share"), std::move(body));
}

QCoro::Task<> JobsApi::leaveSharedJob(std::int64_t id) const
{
    // "/share/me" ends the caller's own share, not another user's.
    return m_api->del(jobPath(id, "/share/me"));
}

QCoro::Task<QList<UserProfile>> JobsApi::fetchShareableUsers(std::int64_t jobId) const
{
    return readUsers(m_api->getList(jobPath(jobId, "/shareable-users")));
}

QCoro::Task<bool> JobsApi::fetchGuestInviteSettings() const
{
    return readInviteSwitch(m_api->getObject(QStringLiteral("/guest-invite-settings")));
}

QCoro::Task<std::optional<GuestJobInvite>> JobsApi::inviteGuest(std::int64_t jobId, QString name, QString company, QString email,
                                                 int durationDays) const
{
    Json body = Json::object();
    body["name"] = json::toStd(name);
    body["company"] = json::toStd(company);
    body["email"] = json::toStd(email);
    body["duration_days"] = durationDays;
    // durationDays goes out as given; no range is checked on this side.
    return readInvite(m_api->postJsonAccepted(jobPath(jobId, "/invite-guest"), std::move(body)));
}

} // namespace vek
