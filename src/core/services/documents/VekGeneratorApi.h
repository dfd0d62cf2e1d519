#pragma once

#include "services/net/ApiClient.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>

namespace vek {

// The safety-document generator: field defaults per LBU and LPG, and generation as a file or
// straight into a job's documents.
class VekGeneratorApi
{
public:
    static constexpr std::chrono::milliseconds kGenerationTimeout{240'000};

    explicit VekGeneratorApi(std::shared_ptr<ApiClient> api = std::make_shared<ApiClient>());

    // The answer's "document_fields" when it is an object, else an empty object.
    QCoro::Task<Json> fetchDocumentDefaults(QString lbu, QString lpg) const;
    // The raw bytes of the generated file.
    QCoro::Task<QByteArray> generateDocuments(Json payload) const;
    // The answer object as it is.
    QCoro::Task<Json> generateDocumentsToJob(std::int64_t jobId, Json payload) const;

    // The query encoding of the LBU and LPG: component encoding with a blank as "+".
    static QString queryEncode(const QString &value);

private:
    std::shared_ptr<ApiClient> m_api;
};

} // namespace vek
