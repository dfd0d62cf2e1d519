// Report generation (risk report PDF, site report Word, storing the PDF among the job's documents),
// downloads of generated reports, and the safety-document generator.

#include "StandinServer.h"

namespace vek::test {

namespace {

Json &generated(StandinServer &server)
{
    return server.data()["reports"]["documents"];
}

// Stores a generated document and answers as the server does, with the e-mail outcome.
StandinResponse generate(StandinServer &server, const RecordedRequest &request, const QString &jobId,
                         const std::string &filename, const QByteArray &bytes)
{
    if (!server.userFor(request))
        return StandinServer::unauthorized();
    const std::int64_t id = server.nextId("report_document");
    generated(server)[std::to_string(id)] = Json{{"job_id", jobId.toLongLong()}, {"filename", filename},
                                                 {"content_base64", bytes.toBase64().toStdString()}};
    const Json recipients = request.json().value("email_to", Json::array());
    return StandinResponse::json(Json{{"document", Json{{"id", id}, {"filename", filename}}},
                                      {"email_sent", !recipients.empty()},
                                      {"email_to", recipients},
                                      {"email_error", nullptr}});
}

void install(StandinServer &server)
{
    if (!server.data()["reports"].contains("documents"))
        generated(server) = Json::object();

    server.route("POST", "/jobs/(\\d+)/generate-report-pdf",
                 [](StandinServer &s, const RecordedRequest &request, const QRegularExpressionMatch &m) {
                     return generate(s, request, m.captured(1), "Risikorapport.pdf", "%PDF-1.4 risikorapport");
                 });
    server.route("POST", "/jobs/(\\d+)/generate-site-report-docx",
                 [](StandinServer &s, const RecordedRequest &request, const QRegularExpressionMatch &m) {
                     return generate(s, request, m.captured(1), "Anleggsrapport.docx", "PK\x03\x04 anleggsrapport");
                 });
    server.route("POST", "/jobs/(\\d+)/generate-report-pdf-to-documents",
                 [](StandinServer &s, const RecordedRequest &request, const QRegularExpressionMatch &m) {
                     if (!s.userFor(request))
                         return StandinServer::unauthorized();
                     return StandinResponse::json(Json{{"id", s.nextId("job_document")},
                                                       {"job_id", m.captured(1).toLongLong()},
                                                       {"filename", "Risikorapport.pdf"},
                                                       {"content_type", "application/pdf"},
                                                       {"folder_id", nullptr},
                                                       {"created_at", "2024-03-01T10:00:00Z"}});
                 });
    server.route("GET", "/report-documents/(\\d+)/download",
                 [](StandinServer &s, const RecordedRequest &request, const QRegularExpressionMatch &m) {
                     if (!s.userFor(request))
                         return StandinServer::unauthorized();
                     const std::string key = m.captured(1).toStdString();
                     if (!generated(s).contains(key))
                         return StandinResponse::detail(QStringLiteral("Dokumentet finnes ikke."), 404);
                     return StandinResponse::raw(
                         QByteArray::fromBase64(QByteArray::fromStdString(generated(s)[key].value("content_base64", ""))),
                         200, "application/octet-stream");
                 });

    server.route("GET", "/vek-generator/document-defaults",
                 [](StandinServer &s, const RecordedRequest &request, const auto &) {
                     if (!s.userFor(request))
                         return StandinServer::unauthorized();
                     const std::string lbu = json::toStd(request.queryValue(QStringLiteral("lbu")));
                     const std::string lpg = json::toStd(request.queryValue(QStringLiteral("lpg")));
                     return StandinResponse::json(Json{
                         {"document_fields", Json{{"company", "Rezed AS"}, {"lbu", lbu}, {"lpg", lpg}}}});
                 });
    server.route("POST", "/vek-generator/generate-documents",
                 [](StandinServer &s, const RecordedRequest &request, const auto &) {
                     if (!s.userFor(request))
                         return StandinServer::unauthorized();
                     return StandinResponse::raw("PK\x03\x04 vek-dokumenter", 200,
                                                 "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
                 });
    server.route("POST", "/vek-generator/generate-documents-to-job/(\\d+)",
                 [](StandinServer &s, const RecordedRequest &request, const auto &) {
                     if (!s.userFor(request))
                         return StandinServer::unauthorized();
                     const Json documents = request.json().value("documents", Json::array());
                     return StandinResponse::json(
                         Json{{"count", documents.is_array() && !documents.empty() ? documents.size() : 1}});
                 });
}

const StandinRoutes::Registrar registrar("reports", &install);

} // namespace
} // namespace vek::test
