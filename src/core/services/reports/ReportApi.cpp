/*
 * Calls the server's report endpoints through a shared client. The two generation calls post the
 * recipients as {"email_to": [...]} with the long generation time-out and read the answer as a
 * ReportGenerateResult. Download fetches a stored document's bytes. Saving to documents posts an
 * empty object and turns the answer into the stored document's file record.
 */
#include "services/reports/ReportApi.h"

namespace vek {

namespace {

QCoro::Task<ReportGenerateResult> readResult(QCoro::Task<Json> request)
{
    // Awaits the request, then converts its answer; an exception from the request passes through
    // to the caller.
    co_return ReportGenerateResult::fromJson(co_await std::move(request));
}

Json recipientsBody(const QStringList &recipients)
{
    Json list = Json::array();
    for (const QString &address : recipients)
        list.push_back(json::toStd(address));
    return Json{{"email_to", std::move(list)}};
}

} // namespace

ReportApi::ReportApi(std::shared_ptr<ApiClient> api)
    : m_api(std::move(api))
{
}

QCoro::Task<ReportGenerateResult> ReportApi::generateReportPdf(std::int64_t jobId, QStringList recipients) const
{
    return readResult(m_api->postQuery(QStringLiteral("/jobs/%1/generate-report-pdf").arg(jobId),
                                       recipientsBody(recipients), kGenerationTimeout));
}

QCoro::Task<ReportGenerateResult> ReportApi::generateSiteReportDocx(std::int64_t jobId, QStringList recipients) const
{
    return readResult(m_api->postQuery(QStringLiteral("/jobs/%1/generate-site-report-docx").arg(jobId),
                                       recipientsBody(recipients), kGenerationTimeout));
}

QCoro::Task<QByteArray> ReportApi::downloadReportDocument(std::int64_t documentId) const
{
    return m_api->getBytes(QStringLiteral("/report-documents/%1/download").arg(documentId));
}

namespace {
// The stored document the answer names; a document without id or name when it names none (the
// server stored it all the same).
QCoro::Task<JobDocumentFile> documentFileOf(QCoro::Task<std::optional<Json>> request, std::int64_t jobId)
{
    const std::optional<Json> answer = co_await std::move(request);
    // When the answer yields no record, a record carrying only the job id is returned instead of
    // failing.
    if (auto file = ApiClient::recordOf<JobDocumentFile>(answer))
        co_return std::move(*file);
    JobDocumentFile stored;
    stored.jobId = jobId;
    co_return stored;
}
} // namespace

QCoro::Task<JobDocumentFile> ReportApi::saveGeneratedReportToDocuments(std::int64_t jobId) const
{
    return documentFileOf(m_api->postJsonAccepted(QStringLiteral("/jobs/%1/generate-report-pdf-to-documents").arg(jobId),
                                                  Json::object(), kGenerationTimeout),
                          jobId);
}

} // namespace vek
