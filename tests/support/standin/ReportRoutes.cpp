// Report generation (risk report PDF, site report Word, storing the PDF among the job's documents),
// downloads of generated reports, and the safety-document generator.

#include "StandinServer.h"
#include "DemoBytes.h"

#include <QBuffer>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace vek::test {

namespace {

// Generated reports live under data()["reports"]["documents"], a map from id string to job_id,
// filename and base64 content. operator[] creates the path when it is missing.
Json &generated(StandinServer &server)
{
    return server.data()["reports"]["documents"];
}

// A one-page PDF that shows its title, as the server's generated risk report.
QByteArray reportPdf(const QByteArray &title)
{
    return titlePagePdf(title, 20);
}

// A minimal Word document with one paragraph, as the server's generated site report.
QByteArray reportDocx(const QByteArray &text)
{
    // Holds the three parts in archive order: content types, the package relationship that points
    // at word/document.xml, and the body. text is spliced in as is, so callers pass plain text
    // without '<' or '&'.
    const QList<QPair<QString, QByteArray>> parts{
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>"
         "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
         "<Default Extension='rels' ContentType='application/vnd.openxmlformats-package.relationships+xml'/>"
         "<Default Extension='xml' ContentType='application/xml'/>"
         "<Override PartName='/word/document.xml' "
         "ContentType='application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml'/>"
         "</Types>"},
        {QStringLiteral("_rels/.rels"),
         "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>"
         "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
         "<Relationship Id='rId1' "
         "Type='http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument' "
         "Target='word/document.xml'/></Relationships>"},
        {QStringLiteral("word/document.xml"),
         "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>"
         "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'><w:body>"
         "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:body></w:document>"},
    };
    // The archive is written into an in-memory buffer, which QuaZip opens itself through mdCreate.
    QBuffer buffer;
    QuaZip zip(&buffer);
    // Any failure to open the archive or an entry answers an empty QByteArray, and generate stores
    // that as empty content.
    if (!zip.open(QuaZip::mdCreate))
        return {};
    for (const auto &[name, bytes] : parts) {
        QuaZipFile entry(&zip);
        // QuaZipNewInfo(name) sets the entry's path inside the archive, such as
        // "word/document.xml".
        if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
            return {};
        entry.write(bytes);
        entry.close();
    }
    // Closing the archive writes its central directory, so it must come before reading the buffer.
    // Otherwise the bytes would not form a complete zip file.
    zip.close();
    return buffer.data();
}

// Addresses at a ".invalid" domain stand for a mail server that refuses the message.
bool refusedAddress(const Json &address)
{
    return address.is_string() && address.get<std::string>().ends_with(".invalid");
}

// Stores a generated document and answers as the server does, with the e-mail outcome.
StandinResponse generate(StandinServer &server, const RecordedRequest &request, const QString &jobId,
                         const std::string &filename, const QByteArray &bytes)
{
    if (!server.userFor(request))
        return StandinServer::unauthorized();
    // Ids come from the "report_document" counter, so report ids count independently of job
    // document ids.
    const std::int64_t id = server.nextId("report_document");
    // The job id comes from the path's digits and is not checked against any jobs resource.
    generated(server)[std::to_string(id)] = Json{{"job_id", jobId.toLongLong()}, {"filename", filename},
                                                 {"content_base64", bytes.toBase64().toStdString()}};
    const Json body = request.json();
    // When the body is not an object or has no "email_to", the recipient list is empty.
    const Json recipients = body.is_object() ? body.value("email_to", Json::array()) : Json::array();
    // A single refused address marks the whole sending as refused.
    const bool refused = std::any_of(recipients.begin(), recipients.end(), refusedAddress);
    return StandinResponse::json(Json{{"document", Json{{"id", id}, {"filename", filename}}},
                                      {"email_sent", !recipients.empty() && !refused},
                                      {"email_to", recipients},
                                      {"email_error", refused ? Json("SMTP: mottaker avvist") : Json(nullptr)}});
}

void install(StandinServer &server)
{
    // The map is created only when absent, so stored reports survive a reinstall.
    if (!server.data()["reports"].contains("documents"))
        generated(server) = Json::object();

    // Capture group 1 of the path pattern is the job id that is passed on to generate.
    server.route("POST", "/jobs/(\\d+)/generate-report-pdf",
                 [](StandinServer &s, const RecordedRequest &request, const QRegularExpressionMatch &m) {
                     return generate(s, request, m.captured(1), "Risikorapport.pdf", reportPdf("Risikorapport"));
                 });
    server.route("POST", "/jobs/(\\d+)/generate-site-report-docx",
                 [](StandinServer &s, const RecordedRequest &request, const QRegularExpressionMatch &m) {
                     return generate(s, request, m.captured(1), "Anleggsrapport.docx", reportDocx("Anleggsrapport"));
                 });
    // Stores the risk report among the job's documents (root folder) and answers the stored file.
    server.route("POST", "/jobs/(\\d+)/generate-report-pdf-to-documents",
                 [](StandinServer &s, const RecordedRequest &request, const QRegularExpressionMatch &m) {
                     const Json *user = s.userFor(request);
                     if (!user)
                         return StandinServer::unauthorized();
                     const QByteArray bytes = reportPdf("Risikorapport");
                     // The id comes from the "job_documents" counter, not the report counter. It
                     // keys both the file record and its content.
                     const std::int64_t id = s.nextId("job_documents");
                     // A null folder_id places the file in the root folder. size_bytes is the real
                     // byte count of the generated PDF.
                     Json doc{{"id", id},
                              {"job_id", m.captured(1).toLongLong()},
                              {"folder_id", nullptr},
                              {"filename", "Risikorapport.pdf"},
                              {"content_type", "application/pdf"},
                              {"file_extension", ".pdf"},
                              {"size_bytes", bytes.size()},
                              {"created_at", "2024-03-01T10:00:00Z"},
                              {"uploaded_by_name", user->value("full_name", std::string())}};
                     Json &documents = s.data()["documents"];
                     // The record is appended to the files list. The base64 content is stored
                     // separately under the same id string.
                     documents["files"].push_back(doc);
                     documents["contents"][std::to_string(id)] = bytes.toBase64().toStdString();
                     return StandinResponse::json(doc);
                 });
    server.route("GET", "/report-documents/(\\d+)/download",
                 [](StandinServer &s, const RecordedRequest &request, const QRegularExpressionMatch &m) {
                     if (!s.userFor(request))
                         return StandinServer::unauthorized();
                     const std::string key = m.captured(1).toStdString();
                     // Only ids stored by generate are known; any other id answers 404.
                     if (!generated(s).contains(key))
                         return StandinResponse::detail(QStringLiteral("Dokumentet finnes ikke."), 404);
                     // The stored base64 is decoded back to bytes and served as octet-stream for
                     // both PDF and Word reports.
                     return StandinResponse::raw(
                         QByteArray::fromBase64(QByteArray::fromStdString(generated(s)[key].value("content_base64", ""))),
                         200, "application/octet-stream");
                 });

    // The administrator's defaults stored for exactly this LBU and LPG; without any, the demo's
    // company-wide ones (role holders and the usual hospital), so that a new project starts filled.
    server.route("GET", "/vek-generator/document-defaults",
                 [](StandinServer &s, const RecordedRequest &request, const auto &) {
                     if (!s.userFor(request))
                         return StandinServer::unauthorized();
                     const std::string lbu = json::toStd(request.queryValue(QStringLiteral("lbu")));
                     const std::string lpg = json::toStd(request.queryValue(QStringLiteral("lpg")));
                     const Json stored = s.data()["admin"].value("vek_document_defaults", Json::array());
                     // The first entry whose lbu and lpg both equal the query values exactly
                     // (case-sensitive) wins. Its fields are answered unchanged.
                     for (const Json &entry : stored) {
                         if (entry.value("lbu", "") == lbu && entry.value("lpg", "") == lpg)
                             return StandinResponse::json(Json{{"document_fields", entry["document_fields"]}});
                     }
                     // Reached only when no stored entry matches; answers the same fixed
                     // organisation and notification fields every time.
                     return StandinResponse::json(Json{
                         {"document_fields",
                          Json{{"organization_plan",
                                Json{{"ansvarlig_for_sikkerhet", "LFS - Jonas Berg, 915 22 333"},
                                     {"vek_radgiver", "Eva Moen / Nils Dahl"},
                                     {"faglig_ansvarlig", "Tor Haugen"},
                                     {"vek_leder", "Nils Dahl"},
                                     {"kvalitetsleder", "Kari Lund"},
                                     {"virksomhetsleder", "Lars Bakke"}}},
                               {"notification_plan",
                                Json{{"customer_control_room_phone", "73 80 00 00"},
                                     {"nearest_hospital", "St. Olavs hospital, Trondheim"}}}}}});
                 });
    server.route("POST", "/vek-generator/generate-documents",
                 [](StandinServer &s, const RecordedRequest &request, const auto &) {
                     if (!s.userFor(request))
                         return StandinServer::unauthorized();
                     // Answers the same fixed bytes whatever the body holds. Only the content type
                     // marks the response as a Word document.
                     return StandinResponse::raw("PK\x03\x04 vek-dokumenter", 200,
                                                 "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
                 });
    server.route("POST", "/vek-generator/generate-documents-to-job/(\\d+)",
                 [](StandinServer &s, const RecordedRequest &request, const auto &) {
                     if (!s.userFor(request))
                         return StandinServer::unauthorized();
                     const Json body = request.json();
                     // A body that is not an object gives null here, which the count below treats
                     // like an empty list.
                     const Json documents = body.is_object() ? body.value("document_ids", Json::array()) : Json();
                     // count is the number of document_ids when they form a non-empty array,
                     // otherwise 1: [4, 9, 12] gives 3, and [] gives 1. The folder name never
                     // changes.
                     return StandinResponse::json(
                         Json{{"count", documents.is_array() && !documents.empty() ? documents.size() : 1},
                              {"folder", "VEK Plandokumenter"}});
                 });
}

// Hands install to StandinRoutes under the name "reports" when the object is constructed.
const StandinRoutes::Registrar registrar("reports", &install);

} // namespace
} // namespace vek::test
