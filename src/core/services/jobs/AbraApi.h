#pragma once

// The ABRA library on the server. The two reads retry (three attempts) and, when every attempt
// failed, answer from the last good list or detail that any AbraApi of this process received.
// Administrators also edit, delete and import assessments through it; those requests are made once.

#include "models/Abra.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"
#include "services/net/UploadBody.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

namespace vek {

// The time-out guard of one read attempt ran out. Retried like a server error.
class AbraAttemptTimeout : public std::runtime_error
{
public:
    AbraAttemptTimeout();
};

class AbraApi
{
public:
    explicit AbraApi(std::shared_ptr<ApiClient> client = std::make_shared<ApiClient>());

    QCoro::Task<QList<AbraSummary>> fetchAbras();
    // The server's own list, never the last good one: fails when every attempt failed.
    QCoro::Task<QList<AbraSummary>> fetchFreshAbras();
    QCoro::Task<AbraDetail> fetchAbraDetail(std::int64_t id);

    // Any 2xx answer is success; the stored metadata when the answer carries it.
    QCoro::Task<std::optional<AbraSummary>> updateAbraMetadata(std::int64_t id, QString title, QString activity,
                                                               QString version, QString lbu, QString lpg, QString phase);
    QCoro::Task<> deleteAbra(std::int64_t id);
    // Any 2xx answer is success; its counts, none when the answer carries none (they are not known).
    QCoro::Task<std::optional<AbraImportResult>> importSingleAbraFile(QString filename, QByteArray bytes,
                                                                      QString lpg = QString());
    // The same for the file at path, read on the reader pool within the import's size limit
    // (upload::UploadRefused names it; no request is made then).
    QCoro::Task<std::optional<AbraImportResult>> importSingleAbraFileAt(QString path, QString lpg = QString(),
                                                                        upload::StopFlag stop = {});

    // Whether a failed read attempt is tried again: the guard's time-out, or a server error whose
    // status says the server may answer on a later try.
    static bool isRetryable(const std::exception &error);
    static bool isRetryableApiException(const ApiException &error);

    // The guard around one attempt's request. The REST client's own time-out (30 s) is shorter,
    // with a clear margin so that a busy event loop cannot swap the two, so it is the one that ends
    // a silent request (with its own, not retried, text); the guard only catches an attempt that
    // somehow outlives it.
    static constexpr std::chrono::milliseconds kAttemptGuard{40'000};
    static constexpr int kAttempts = 3;
    static constexpr std::chrono::milliseconds kRetryStep{700};

    // For tests: forget the process-wide last good list and details.
    static void clearCaches();

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace vek
