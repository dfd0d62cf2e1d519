/*
 * Calls the document generator's endpoints: it fetches field defaults for an LBU and LPG pair, and
 * it generates documents either as raw bytes or into a job. The generation calls use the long
 * kGenerationTimeout of 240 s.
 */
#include "services/documents/VekGeneratorApi.h"

#include "text/Text.h"

namespace vek {

namespace {

QCoro::Task<Json> readFields(QCoro::Task<Json> request)
{
    const Json answer = co_await std::move(request);
    const auto fields = answer.find("document_fields");
    if (fields != answer.end() && fields->is_object())
        co_return *fields;
    co_return Json::object();
}

} // namespace

VekGeneratorApi::VekGeneratorApi(std::shared_ptr<ApiClient> api)
    : m_api(std::move(api))
{
}

// For "Bygg A" the component encoding gives "Bygg%20A", which becomes "Bygg+A"; a literal "%" in
// the input never turns into "+".
QString VekGeneratorApi::queryEncode(const QString &value)
{
    // The component encoding writes "%" itself as "%25", so every "%20" in its output is a blank.
    return text::componentEncode(value).replace(QLatin1String("%20"), QLatin1String("+"));
}

QCoro::Task<Json> VekGeneratorApi::fetchDocumentDefaults(QString lbu, QString lpg) const
{
    // Both values are encoded before they are put into the query, so "&" or blanks inside them
    // cannot split the parameters.
    return readFields(m_api->getObject(QStringLiteral("/vek-generator/document-defaults?lbu=%1&lpg=%2")
                                           .arg(queryEncode(lbu), queryEncode(lpg))));
}

QCoro::Task<QByteArray> VekGeneratorApi::generateDocuments(Json payload) const
{
    // The request's task is returned as it is, so the generated file's bytes reach the caller
    // unparsed.
    return m_api->postBytes(QStringLiteral("/vek-generator/generate-documents"), std::move(payload), kGenerationTimeout);
}

QCoro::Task<Json> VekGeneratorApi::generateDocumentsToJob(std::int64_t jobId, Json payload) const
{
    // The copy keeps the client alive across the long wait, even if this object is destroyed
    // meanwhile.
    std::shared_ptr<ApiClient> api = m_api;
    const std::optional<Json> answer = co_await api->postJsonAccepted(
        QStringLiteral("/vek-generator/generate-documents-to-job/%1").arg(jobId), std::move(payload), kGenerationTimeout);
    // Delivered; an answer that is no object tells nothing more (an empty object).
    co_return answer && answer->is_object() ? *answer : Json::object();
}

} // namespace vek
