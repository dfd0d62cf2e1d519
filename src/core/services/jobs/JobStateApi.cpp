#include "services/jobs/JobStateApi.h"

#include "config/Durations.h"
#include "config/TimeLimit.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"
#include "services/net/ApiStatusException.h"
#include "services/jobs/OfflineJobStore.h"
#include "services/jobs/OfflinePackLock.h"
#include "services/saves/PendingSaves.h"
#include "services/saves/SaveQueue.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QObject>
#include <QTimer>

#include <optional>
#include <utility>

namespace vek {

namespace {

// The request runs on its own; the guard stops waiting for it when the time is up. (The REST
// client's own time-out then ends the request itself.)
QCoro::Task<Json> guarded(QCoro::Task<Json> request, std::chrono::milliseconds limit)
{
    try {
        co_return co_await withTimeLimit(std::move(request), limit, LimitScale::Timeout);
    } catch (const GuardTimeout &) {
        throw AttemptTimeoutError("Forespørselen ble avbrutt etter " + std::to_string(limit.count() / 1000)
                                  + " sekunder.");
    }
}

// PUTs a document; the document the answer gives back, or null when it gives none back.
QCoro::Task<Json> sendDocument(std::shared_ptr<ApiClient> api, QString path, Json body)
{
    const std::optional<Json> accepted = co_await api->putJsonAccepted(std::move(path), body);
    co_return ApiClient::documentOf(accepted, body).value_or(Json());
}

QString statePath(std::int64_t jobId)
{
    return QStringLiteral("/jobs/%1/state").arg(jobId);
}

bool notFound(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiStatusException &api) {
        return api.status() == 404;
    } catch (...) {
        return false;
    }
}

QString siteReportPath(std::int64_t jobId)
{
    return QStringLiteral("/jobs/%1/site-report").arg(jobId);
}

QCoro::Task<JobStateModel> fetchJobStateImpl(std::shared_ptr<ApiClient> api, std::shared_ptr<OfflineJobStore> store,
                                             std::int64_t jobId)
{
    // Read after every save of it that waits or runs, wherever it was made.
    const QString document = JobStateApi::stateDocument(jobId);
    co_await SaveQueue::settleDocument(document);
    const OfflineJobStatus status = co_await store->getStatus(jobId);
    if (status.isAvailable()) {
        if (auto cached = co_await store->readCachedJobState(jobId))
            co_return std::move(*cached);
    }
    std::exception_ptr failure;
    try {
        const Json answer = co_await JobStateApi::retry(JobStateApi::kReadAttempts, JobStateApi::kReadTimeout,
                                                        [api, jobId] { return api->getObject(statePath(jobId)); });
        JobStateModel model = JobStateModel::fromJson(answer);
        if (status.isAvailable())
            co_await store->cacheFetchedJobState(jobId, model);
        co_return model;
    } catch (...) {
        failure = std::current_exception();
    }
    if (auto cached = co_await store->readCachedJobState(jobId))
        co_return std::move(*cached);
    std::rethrow_exception(failure);
}

QCoro::Task<JobStateModel> saveJobStateImpl(std::shared_ptr<ApiClient> api, std::shared_ptr<OfflineJobStore> store,
                                            std::int64_t jobId, JobStateModel model)
{
    // Counted until it ends, so that quitting waits for it; a write into the pack always to its end.
    const PendingSaves::Hold onTheWay(PendingSaves::Kind::Server);
    const SaveQueue::Sending sending(JobStateApi::stateDocument(jobId));
    PendingSaves::Hold intoThePack(PendingSaves::Kind::Pack);
    const OfflineJobStatus status = co_await store->getStatus(jobId);
    // A pack removed since the status was read takes nothing: the save then goes to the server
    // like that of any job not held offline.
    if (status.isAvailable() && co_await store->cacheJobState(jobId, model, true))
        co_return model;
    intoThePack.release();
    const Json body = model.toServerJson();
    Json answer;
    std::exception_ptr failure;
    try {
        answer = co_await JobStateApi::retry(JobStateApi::kSaveAttempts, JobStateApi::kSaveTimeout,
                                             [api, jobId, body] { return sendDocument(api, statePath(jobId), body); });
    } catch (...) {
        failure = std::current_exception();
    }
    offline::noteServerSaveEnded(jobId);
    if (failure)
        std::rethrow_exception(failure);
    // An answer without a state: the server took the one sent.
    JobStateModel saved = answer.is_null() ? model : JobStateModel::fromJson(answer);
    // A pack made while the save was on its way takes the server's copy (nothing when there is
    // none, or it holds an edit of its own). Tidying up: the save has succeeded all the same.
    try {
        co_await store->cacheFetchedJobState(jobId, saved);
    } catch (...) {
    }
    co_return saved;
}

QCoro::Task<Json> fetchSiteReportImpl(std::shared_ptr<ApiClient> api, std::shared_ptr<OfflineJobStore> store,
                                      std::int64_t jobId)
{
    // Read after every save of it that runs, wherever it was made.
    const QString document = JobStateApi::siteReportDocument(jobId);
    co_await SaveQueue::settleDocument(document);
    const OfflineJobStatus status = co_await store->getStatus(jobId);
    if (status.isAvailable()) {
        if (auto cached = co_await store->readCachedSiteReport(jobId))
            co_return std::move(*cached);
    }
    if (auto draft = co_await store->readLocalSiteReportDraft(jobId))
        co_return std::move(*draft);

    std::exception_ptr failure;
    try {
        Json answer = co_await JobStateApi::retry(JobStateApi::kReadAttempts, JobStateApi::kReadTimeout,
                                                  [api, jobId] { return api->getObject(siteReportPath(jobId)); });
        co_await store->cacheLocalSiteReport(jobId, answer);
        if (status.isAvailable())
            co_await store->cacheFetchedSiteReport(jobId, answer);
        co_return answer;
    } catch (...) {
        failure = std::current_exception();
    }
    if (auto draft = co_await store->readLocalSiteReportDraft(jobId))
        co_return std::move(*draft);
    if (auto local = co_await store->readLocalSiteReportCache(jobId))
        co_return std::move(*local);
    if (auto cached = co_await store->readCachedSiteReport(jobId))
        co_return std::move(*cached);
    // A job that never had a site report: the server knows none (404), and the report starts
    // empty, as in the offline download. Every other failure stays one.
    if (notFound(failure))
        co_return Json::object();
    std::rethrow_exception(failure);
}

QCoro::Task<SiteReportSaveResult> saveSiteReportImpl(std::shared_ptr<ApiClient> api,
                                                     std::shared_ptr<OfflineJobStore> store, std::int64_t jobId,
                                                     Json report)
{
    const PendingSaves::Hold onTheWay(PendingSaves::Kind::Server);
    const SaveQueue::Sending sending(JobStateApi::siteReportDocument(jobId));
    PendingSaves::Hold intoThePack(PendingSaves::Kind::Pack);
    const OfflineJobStatus status = co_await store->getStatus(jobId);
    if (status.isAvailable() && co_await store->cacheSiteReport(jobId, report, true)) {
        co_await store->cacheLocalSiteReport(jobId, report);
        co_await store->cacheLocalSiteReportDraft(jobId, report);
        co_return SiteReportSaveResult{false};
    }
    intoThePack.release();
    std::optional<Json> answer;
    try {
        const Json body = JobStateModel::sanitizeSiteReportForServer(report);
        answer = co_await JobStateApi::retry(JobStateApi::kSaveAttempts, JobStateApi::kSaveTimeout,
                                             [api, jobId, body] { return sendDocument(api, siteReportPath(jobId), body); });
        // An answer without a report: the server took the one sent.
        if (answer->is_null())
            answer = report;
    } catch (...) {
        answer.reset();
    }
    offline::noteServerSaveEnded(jobId);
    if (answer) {
        // The server has the report. Storing its answer (in a pack made meanwhile too) and
        // dropping the draft are tidying up: when either fails the save still counts as failed
        // locally, so the map is kept as local copy and draft below, and no error is raised.
        try {
            co_await store->cacheLocalSiteReport(jobId, *answer);
            co_await store->cacheFetchedSiteReport(jobId, *answer);
            co_await store->clearLocalSiteReportDraft(jobId);
            co_return SiteReportSaveResult{true};
        } catch (...) {
        }
    }
    co_await store->cacheLocalSiteReport(jobId, report);
    co_await store->cacheLocalSiteReportDraft(jobId, report);
    co_return SiteReportSaveResult{false};
}

} // namespace

JobStateApi::JobStateApi()
    : m_api(std::make_shared<ApiClient>()), m_store(std::make_shared<OfflineJobStore>())
{
}

JobStateApi::~JobStateApi() = default;

bool JobStateApi::isRetryable(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AttemptTimeoutError &) {
        return true;
    } catch (const ApiStatusException &api) {
        // By the answer's status: a server's own message in place of "Serverfeil (503)." is retried
        // too, and a message that only names such a status is not.
        switch (api.status()) {
        case 408: case 429: case 500: case 502: case 503: case 504:
            return true;
        default:
            return false;
        }
    } catch (...) {
        return false;
    }
}

QCoro::Task<Json> JobStateApi::retry(int attempts, std::chrono::milliseconds timeout,
                                     std::function<QCoro::Task<Json>()> request)
{
    for (int attempt = 1;; ++attempt) {
        std::exception_ptr failure;
        try {
            co_return co_await guarded(request(), timeout);
        } catch (...) {
            failure = std::current_exception();
        }
        if (attempt >= attempts || !isRetryable(failure))
            std::rethrow_exception(failure);
        co_await durations::sleep(kRetryStep * attempt);
    }
}

QString JobStateApi::stateDocument(std::int64_t jobId)
{
    return statePath(jobId);
}

QString JobStateApi::siteReportDocument(std::int64_t jobId)
{
    return siteReportPath(jobId);
}

QCoro::Task<JobStateModel> JobStateApi::fetchJobState(std::int64_t jobId) const
{
    return fetchJobStateImpl(m_api, m_store, jobId);
}

QCoro::Task<JobStateModel> JobStateApi::saveJobState(std::int64_t jobId, JobStateModel model) const
{
    return saveJobStateImpl(m_api, m_store, jobId, std::move(model));
}

QCoro::Task<Json> JobStateApi::fetchSiteReport(std::int64_t jobId) const
{
    return fetchSiteReportImpl(m_api, m_store, jobId);
}

QCoro::Task<SiteReportSaveResult> JobStateApi::saveSiteReport(std::int64_t jobId, Json report) const
{
    return saveSiteReportImpl(m_api, m_store, jobId, std::move(report));
}

QCoro::Task<JobStateModel> JobStateApi::fetchHistoryJobState(std::int64_t jobId) const
{
    auto api = m_api;
    const Json answer = co_await retry(kReadAttempts, kReadTimeout, [api, jobId] {
        return api->getObject(QStringLiteral("/history/jobs/%1/state").arg(jobId));
    });
    co_return JobStateModel::fromJson(answer);
}

} // namespace vek

