#include "services/jobs/AbraApi.h"
#include "services/saves/PendingSaves.h"

#include "config/Durations.h"
#include "config/TimeLimit.h"
#include "models/ListReaders.h"
#include "services/net/ApiException.h"

#include <QCoroTimer>
#include <QFileInfo>
#include <QHash>
#include <QTimer>

#include <exception>
#include <functional>
#include <optional>

namespace vek {

namespace {

// The last good answers, shared by every AbraApi of the process and kept until it ends.
QList<AbraSummary> &abrasCache()
{
    static QList<AbraSummary> cache;
    return cache;
}

QHash<std::int64_t, AbraDetail> &abraDetailCache()
{
    static QHash<std::int64_t, AbraDetail> cache;
    return cache;
}

// One guarded call: the call runs on by itself, and the attempt stops waiting for it when the guard
// runs out (the REST client's own time-out then ends the request).
template<typename T>
QCoro::Task<T> guarded(QCoro::Task<T> call)
{
    try {
        co_return co_await withTimeLimit(std::move(call), AbraApi::kAttemptGuard, LimitScale::Timeout);
    } catch (const GuardTimeout &) {
        throw AbraAttemptTimeout();
    }
}

// Runs attempt up to kAttempts times. A retryable failure of attempt n waits n x 700 ms; any
// other failure, and the last one, is raised unchanged.
template<typename T>
QCoro::Task<T> withRetry(std::function<QCoro::Task<T>()> attempt)
{
    for (int n = 1;; ++n) {
        try {
            co_return co_await attempt();
        } catch (const std::exception &error) {
            if (n >= AbraApi::kAttempts || !AbraApi::isRetryable(error))
                throw;
        }
        co_await durations::sleep(AbraApi::kRetryStep * n);
    }
}

QCoro::Task<QList<AbraSummary>> attemptList(std::shared_ptr<ApiClient> client)
{
    const QByteArray text = co_await guarded(client->getText(QStringLiteral("/abras")));
    QCoro::Task<QList<AbraSummary>> reading = client->readAnswerOffThread(text, readAbraList);
    co_return co_await std::move(reading);
}

QCoro::Task<AbraDetail> attemptDetail(std::shared_ptr<ApiClient> client, std::int64_t id)
{
    const QByteArray text = co_await guarded(client->getText(QStringLiteral("/abras/%1").arg(id)));
    QCoro::Task<AbraDetail> reading = client->readAnswerOffThread(text, readAbraDetail);
    co_return co_await std::move(reading);
}

} // namespace

AbraAttemptTimeout::AbraAttemptTimeout()
    : std::runtime_error(ApiClient::timeoutText().toStdString())
{
}

AbraApi::AbraApi(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

bool AbraApi::isRetryableApiException(const ApiException &error)
{
    static const char *const statuses[] = {"Serverfeil (408)", "Serverfeil (429)", "Serverfeil (500)",
                                           "Serverfeil (502)", "Serverfeil (503)", "Serverfeil (504)"};
    for (const char *status : statuses) {
        if (error.message().contains(QLatin1String(status), Qt::CaseSensitive))
            return true;
    }
    return false;
}

bool AbraApi::isRetryable(const std::exception &error)
{
    // Socket and protocol failures reach us as the REST client's "Kunne ikke kontakte serveren.",
    // which is not retried; so only the guard and the server-error texts remain.
    if (dynamic_cast<const AbraAttemptTimeout *>(&error))
        return true;
    if (const auto *api = dynamic_cast<const ApiException *>(&error))
        return isRetryableApiException(*api);
    return false;
}

QCoro::Task<QList<AbraSummary>> AbraApi::fetchFreshAbras()
{
    std::shared_ptr<ApiClient> client = m_client;
    QList<AbraSummary> list = co_await withRetry<QList<AbraSummary>>([client] { return attemptList(client); });
    abrasCache() = list;
    co_return list;
}

QCoro::Task<QList<AbraSummary>> AbraApi::fetchAbras()
{
    std::exception_ptr failure;
    try {
        co_return co_await fetchFreshAbras();
    } catch (...) {
        failure = std::current_exception();
    }
    // co_return moves from an lvalue it is given: hand it a copy, never the cache itself.
    if (!abrasCache().isEmpty())
        co_return QList<AbraSummary>(abrasCache());
    std::rethrow_exception(failure);
}

QCoro::Task<AbraDetail> AbraApi::fetchAbraDetail(std::int64_t id)
{
    std::shared_ptr<ApiClient> client = m_client;
    std::exception_ptr failure;
    try {
        AbraDetail detail = co_await withRetry<AbraDetail>([client, id] { return attemptDetail(client, id); });
        abraDetailCache().insert(id, detail);
        co_return detail;
    } catch (...) {
        failure = std::current_exception();
    }
    const auto it = abraDetailCache().constFind(id);
    if (it != abraDetailCache().constEnd())
        co_return AbraDetail(*it);
    std::rethrow_exception(failure);
}

QCoro::Task<std::optional<AbraSummary>> AbraApi::updateAbraMetadata(std::int64_t id, QString title, QString activity,
                                                                    QString version, QString lbu, QString lpg,
                                                                    QString phase)
{
    std::shared_ptr<ApiClient> client = m_client;
    Json body{{"title", json::toStd(title)},     {"activity", json::toStd(activity)},
              {"version", json::toStd(version)}, {"lbu", json::toStd(lbu)},
              {"lpg", json::toStd(lpg)},         {"phase", json::toStd(phase)}};
    const std::optional<Json> answer =
        co_await client->putJsonAccepted(QStringLiteral("/admin/abras/%1").arg(id), std::move(body));
    co_return ApiClient::recordOf<AbraSummary>(answer);
}

QCoro::Task<> AbraApi::deleteAbra(std::int64_t id)
{
    std::shared_ptr<ApiClient> client = m_client;
    co_await client->del(QStringLiteral("/admin/abras/%1").arg(id));
}

namespace {

const std::string kImportContentKey = "content_base64";

// The import's members in their order, the content's place held by null.
Json importFields(const QString &filename, const QString &lpg)
{
    // Only the file's own name goes to the server, never the folders of the path it was picked from.
    return Json{{"filename", json::toStd(QFileInfo(filename).fileName())},
                {kImportContentKey, nullptr},
                {"title", ""},
                {"activity", ""},
                {"version", ""},
                {"lbu", ""},
                {"lpg", json::toStd(lpg)},
                {"phase", ""}};
}

// The file is read or encoded first: the import goes out later, as a step of the caller's action.
QCoro::Task<std::optional<AbraImportResult>> sendImport(std::shared_ptr<ApiClient> client, PreparedJson body,
                                         PendingSaves::ActionId action)
{
    QCoro::Task<std::optional<Json>> posting = PendingSaves::startFor(action, [&] {
        return client->postJsonAccepted(QStringLiteral("/admin/abras/import-single"), std::move(body));
    });
    const std::optional<Json> answer = co_await std::move(posting);
    co_return ApiClient::recordOf<AbraImportResult>(answer, "imported");
}

} // namespace

QCoro::Task<std::optional<AbraImportResult>> AbraApi::importSingleAbraFile(QString filename, QByteArray bytes, QString lpg)
{
    std::shared_ptr<ApiClient> client = m_client;
    const PendingSaves::ActionId action = PendingSaves::currentAction();
    QCoro::Task<PreparedJson> encoding = upload::encodeJsonWithBase64(upload::Kind::AbraImport, importFields(filename, lpg),
                                                                      kImportContentKey, std::move(bytes));
    PreparedJson body = co_await std::move(encoding);
    co_return co_await sendImport(std::move(client), std::move(body), action);
}

QCoro::Task<std::optional<AbraImportResult>> AbraApi::importSingleAbraFileAt(QString path, QString lpg, upload::StopFlag stop)
{
    std::shared_ptr<ApiClient> client = m_client;
    const PendingSaves::ActionId action = PendingSaves::currentAction();
    PreparedJson body = co_await upload::readJsonWithBase64(upload::Kind::AbraImport, path, importFields(path, lpg),
                                                            kImportContentKey, std::move(stop));
    co_return co_await sendImport(std::move(client), std::move(body), action);
}

void AbraApi::clearCaches()
{
    abrasCache().clear();
    abraDetailCache().clear();
}

} // namespace vek
