#pragma once

#include "models/JobDocuments.h"
#include "models/ReportGenerateResult.h"
#include "services/net/ApiClient.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <memory>

namespace vek {

// Server-side generation of the risk report (PDF) and the site report (Word), their download, and
// storing the risk report among the job's documents.
class ReportApi
{
public:
    static constexpr std::chrono::milliseconds kGenerationTimeout{480'000};

    explicit ReportApi(std::shared_ptr<ApiClient> api = std::make_shared<ApiClient>());

    QCoro::Task<ReportGenerateResult> generateReportPdf(std::int64_t jobId, QStringList recipients) const;
    QCoro::Task<ReportGenerateResult> generateSiteReportDocx(std::int64_t jobId, QStringList recipients) const;
    QCoro::Task<QByteArray> downloadReportDocument(std::int64_t documentId) const;
    // The answer object: the stored PDF in the documents' file form (read it with the documents'
    // file model).
    QCoro::Task<JobDocumentFile> saveGeneratedReportToDocuments(std::int64_t jobId) const;

private:
    std::shared_ptr<ApiClient> m_api;
};

} // namespace vek
