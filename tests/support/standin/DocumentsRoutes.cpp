// A job's documents and folders ("/jobs/<id>/documents", "/job-documents/...",
// "/job-document-folders/...") and the PSI board ("/jobs/<id>/psi-signatures"). The demo data gives
// job 1 a small nested folder tree with files at every level (a few with real PDF, PNG, CSV, Word and Excel
// bytes) and two signatures.

#include "OfficeDemoDocuments.h"
#include "StandinServer.h"
#include "time/DateTime.h"

#include <QByteArray>
#include <QFileInfo>

namespace vek::test {

namespace {

Json &state(StandinServer &server)
{
    return server.data()["documents"];
}

Json folder(std::int64_t id, std::int64_t jobId, Json parent, const char *name, const char *path, const char *at)
{
    return Json{{"id", id},     {"job_id", jobId},        {"parent_folder_id", std::move(parent)},
                {"name", name}, {"relative_path", path},  {"created_at", at},
                {"created_by_name", "Ola Nordmann"}};
}

Json file(std::int64_t id, std::int64_t jobId, Json folderId, const char *name, const char *type, const char *ext,
          std::int64_t size, const char *at)
{
    return Json{{"id", id},          {"job_id", jobId},   {"folder_id", std::move(folderId)},
                {"filename", name},  {"content_type", type}, {"file_extension", ext},
                {"size_bytes", size}, {"created_at", at},  {"uploaded_by_name", "Ola Nordmann"}};
}

QByteArray demoContent(const Json &doc)
{
    const std::string name = doc.value("filename", std::string());
    return QByteArray("Innhold i ") + QByteArray::fromStdString(name);
}

// A one-page PDF that shows its title.
QByteArray demoPdf(const QByteArray &title)
{
    const QByteArray stream = "BT /F1 24 Tf 72 720 Td (" + title + ") Tj ET";
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A small green and white 8x8 PNG.
QByteArray demoPng()
{
    return QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAgAAAAIAQMAAAD+wSzIAAAABlBMVEUpq2r////WFnLDAAAADklEQVR4nGNYxRDKgIQBIUQD/Ssjb98AAAAASUVORK5CYII=");
}

void seedDocuments(StandinServer &server)
{
    if (server.data().contains("documents"))
        return;
    // Counters start above the demo ids.
    for (int i = 0; i < 12; ++i) {
        server.nextId("document_folders");
        server.nextId("job_documents");
    }
    Json folders = Json::array({
        folder(1, 1, nullptr, "Tegninger", "Tegninger", "2024-03-01T08:00:00Z"),
        folder(2, 1, 1, "Elektro", "Tegninger/Elektro", "2024-03-01T08:05:00Z"),
        folder(3, 1, 2, "Revisjon B", "Tegninger/Elektro/Revisjon B", "2024-03-02T09:00:00"),
        folder(4, 1, nullptr, "Bilder", "Bilder", "2024-03-03T10:00:00Z"),
    });
    Json files = Json::array({
        file(1, 1, nullptr, "Risikovurdering.pdf", "application/pdf", ".pdf", 20480, "2024-03-01T08:10:00Z"),
        file(2, 1, nullptr, "Arbeidsordre.docx",
             "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx", 15360,
             "2024-03-01T08:11:00Z"),
        file(3, 1, 1, "Plantegning.PDF", "application/octet-stream", "", 40960, "2024-03-01T08:12:00Z"),
        file(4, 1, 2, "Koblingsskjema.png", "image/png", "png", 8192, "2024-03-01T09:00:00Z"),
        file(5, 1, 3, "Endringer rev B.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
             ".xlsx", 4096, "2024-03-02T09:30:00"),
        file(6, 1, 4, "Tavlerom.heic", "image/heic", "heic", 102400, "2024-03-03T10:15:00Z"),
        file(7, 2, nullptr, "Sjekkliste.csv", "text/csv", "csv", 512, "2024-04-01T12:00:00Z"),
    });
    Json contents = Json::object();
    for (const Json &doc : files)
        contents[std::to_string(doc["id"].get<std::int64_t>())] = demoContent(doc).toBase64().toStdString();
    // Documents with real bytes of their kind, so that opening and downloading them by hand gives
    // files other programs can read.
    const auto addReal = [&](std::int64_t id, Json folderId, const char *name, const char *type, const char *ext,
                             const QByteArray &bytes, const char *at) {
        files.push_back(file(id, 1, std::move(folderId), name, type, ext, bytes.size(), at));
        contents[std::to_string(id)] = bytes.toBase64().toStdString();
    };
    addReal(8, 1, "Sikkerhetsdatablad.pdf", "application/pdf", ".pdf", demoPdf("Sikkerhetsdatablad"),
            "2024-03-05T07:40:00Z");
    addReal(9, 4, "Befaring tavlerom.png", "image/png", ".png", demoPng(), "2024-03-05T08:05:00Z");
    addReal(10, 1, "Materialliste.csv", "text/csv", ".csv",
            QByteArray("Vare;Antall;Enhet\r\nKabel PFSP 3x2,5;120;m\r\nKoblingsboks IP65;8;stk\r\n"
                       "Jordfeilbryter 40A;2;stk\r\n"),
            "2024-03-05T09:15:00Z");
    addReal(11, 1, "Arbeidsbeskrivelse tavlerom.docx",
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document", ".docx", demoDocx(),
            "2024-03-05T10:20:00Z");
    addReal(12, 1, "Materialer og timer.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
            ".xlsx", demoXlsx(), "2024-03-06T14:45:00Z");

    Json psi = Json::array({
        Json{{"id", 1}, {"job_id", 1}, {"signer_name", "Per Arbeider"}, {"signed_by_name", "Ola Nordmann"},
             {"signed_at", "2024-03-04T07:30:00Z"},
             {"checklist_items", Json::array({"Rømningsveier gjennomgått", "Verneutstyr kontrollert"})},
             {"signature_points", Json::array({Json{{"x", 10}, {"y", 20}}, Json{{"x", 30.5}, {"y", 22.25}}, nullptr,
                                               Json{{"x", 12}, {"y", 40}}, Json{{"x", 28}, {"y", 41}}})}},
        Json{{"id", 2}, {"job_id", 1}, {"signer_name", "Kari Prosjekt"}, {"signed_by_name", "Kari Prosjekt"},
             {"signed_at", "2024-03-04T07:45:00"},
             {"checklist_items", Json::array({"Rømningsveier gjennomgått"})},
             {"signature_points", Json::array({Json{{"x", 5}, {"y", 5}}, Json{{"x", 50}, {"y", 8}}})}},
    });
    for (int i = 0; i < 2; ++i)
        server.nextId("psi_signatures");

    state(server) = Json{{"folders", std::move(folders)}, {"files", std::move(files)},
                         {"contents", std::move(contents)}, {"psi", std::move(psi)}};
}

Json *findIn(Json &list, std::int64_t id)
{
    for (Json &entry : list) {
        if (entry.value("id", std::int64_t(0)) == id)
            return &entry;
    }
    return nullptr;
}

std::string nowText()
{
    return json::toStd(DateTime::nowUtc().toIso());
}

std::string userName(const Json &user)
{
    return user.value("full_name", std::string());
}

// An optional folder id from a body key: absent or null is the root; otherwise an integer naming a
// folder of the job. Sets ok to false for anything else.
Json folderRef(StandinServer &server, const Json &body, const char *key, std::int64_t jobId, bool &ok)
{
    ok = true;
    if (!body.contains(key) || body[key].is_null())
        return nullptr;
    if (!body[key].is_number_integer()) {
        ok = false;
        return nullptr;
    }
    const Json *target = findIn(state(server)["folders"], body[key].get<std::int64_t>());
    if (!target || target->value("job_id", std::int64_t(0)) != jobId) {
        ok = false;
        return nullptr;
    }
    return body[key];
}

std::string childPath(StandinServer &server, const Json &parent, const std::string &name)
{
    if (parent.is_null())
        return name;
    const Json *folder = findIn(state(server)["folders"], parent.get<std::int64_t>());
    return folder ? folder->value("relative_path", std::string()) + "/" + name : name;
}

// Rewrites the relative paths below a renamed folder.
void refreshPaths(StandinServer &server, std::int64_t folderId)
{
    Json &folders = state(server)["folders"];
    const Json *self = findIn(folders, folderId);
    if (!self)
        return;
    const std::string base = self->value("relative_path", std::string());
    for (Json &child : folders) {
        if (child["parent_folder_id"].is_number_integer() && child["parent_folder_id"].get<std::int64_t>() == folderId) {
            child["relative_path"] = base + "/" + child.value("name", std::string());
            refreshPaths(server, child["id"].get<std::int64_t>());
        }
    }
}

void deleteFolderTree(StandinServer &server, std::int64_t folderId)
{
    Json &folders = state(server)["folders"];
    QList<std::int64_t> children;
    for (const Json &child : folders) {
        if (child["parent_folder_id"].is_number_integer() && child["parent_folder_id"].get<std::int64_t>() == folderId)
            children.append(child["id"].get<std::int64_t>());
    }
    for (std::int64_t child : children)
        deleteFolderTree(server, child);
    Json &files = state(server)["files"];
    for (auto it = files.begin(); it != files.end();) {
        if ((*it)["folder_id"].is_number_integer() && (*it)["folder_id"].get<std::int64_t>() == folderId) {
            state(server)["contents"].erase(std::to_string((*it)["id"].get<std::int64_t>()));
            it = files.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = folders.begin(); it != folders.end(); ++it) {
        if (it->value("id", std::int64_t(0)) == folderId) {
            folders.erase(it);
            break;
        }
    }
}

StandinResponse notFound(const char *what)
{
    return StandinResponse::detail(QString::fromLatin1(what) + QStringLiteral(" not found"), 404);
}

StandinResponse listing(StandinServer &server, std::int64_t jobId, const RecordedRequest &request)
{
    Json current = nullptr;
    Json breadcrumbs = Json::array();
    const QString folderText = request.queryValue(QStringLiteral("folder_id"));
    Json parentKey = nullptr;
    if (!folderText.isEmpty()) {
        bool ok = false;
        const std::int64_t folderId = folderText.toLongLong(&ok);
        const Json *folder = ok ? findIn(state(server)["folders"], folderId) : nullptr;
        if (!folder || folder->value("job_id", std::int64_t(0)) != jobId)
            return notFound("Folder");
        current = *folder;
        parentKey = folderId;
        // From the top folder down to the current one.
        for (const Json *step = folder; step;) {
            breadcrumbs.insert(breadcrumbs.begin(), *step);
            const Json &up = (*step)["parent_folder_id"];
            step = up.is_number_integer() ? findIn(state(server)["folders"], up.get<std::int64_t>()) : nullptr;
        }
    }
    Json folders = Json::array();
    for (const Json &f : state(server)["folders"]) {
        if (f.value("job_id", std::int64_t(0)) == jobId && f["parent_folder_id"] == parentKey)
            folders.push_back(f);
    }
    Json documents = Json::array();
    for (const Json &d : state(server)["files"]) {
        if (d.value("job_id", std::int64_t(0)) == jobId && d["folder_id"] == parentKey)
            documents.push_back(d);
    }
    return StandinResponse::json(Json{{"current_folder", std::move(current)},
                                      {"breadcrumbs", std::move(breadcrumbs)},
                                      {"folders", std::move(folders)},
                                      {"documents", std::move(documents)}});
}

Json storeFile(StandinServer &server, std::int64_t jobId, Json folderId, const std::string &filename,
               const std::string &contentType, const QByteArray &bytes, const Json &user)
{
    const std::int64_t id = server.nextId("job_documents");
    const QString suffix = QFileInfo(json::toQString(filename)).suffix().toLower();
    Json doc{{"id", id},
             {"job_id", jobId},
             {"folder_id", std::move(folderId)},
             {"filename", filename},
             {"content_type", contentType.empty() ? "application/octet-stream" : contentType},
             {"file_extension", suffix.isEmpty() ? std::string() : "." + json::toStd(suffix)},
             {"size_bytes", bytes.size()},
             {"created_at", nowText()},
             {"uploaded_by_name", userName(user)}};
    state(server)["files"].push_back(doc);
    state(server)["contents"][std::to_string(id)] = bytes.toBase64().toStdString();
    return doc;
}

void install(StandinServer &server)
{
    seedDocuments(server);

    server.route("GET", "/jobs/(\\d+)/documents", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        return listing(s, match.captured(1).toLongLong(), request);
    });

    server.route("GET", "/job-documents/(\\d+)/download", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        const Json *doc = findIn(state(s)["files"], match.captured(1).toLongLong());
        if (!doc)
            return notFound("Document");
        const std::string key = std::to_string((*doc)["id"].get<std::int64_t>());
        const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(state(s)["contents"].value(key, std::string())));
        return StandinResponse::raw(bytes, 200, QByteArray::fromStdString(doc->value("content_type", std::string())));
    });

    server.route("POST", "/jobs/(\\d+)/documents/upload", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        const std::int64_t jobId = match.captured(1).toLongLong();
        const Json body = request.json();
        if (!body.is_object() || !body.value("filename", Json()).is_string()
            || !body.value("content_base64", Json()).is_string())
            return StandinResponse::detail(QStringLiteral("filename and content_base64 are required"), 422);
        const auto bytes = QByteArray::fromBase64Encoding(QByteArray::fromStdString(body["content_base64"].get<std::string>()),
                                                          QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes)
            return StandinResponse::detail(QStringLiteral("content_base64 is not base64"), 400);
        bool ok = true;
        Json folderId = folderRef(s, body, "folder_id", jobId, ok);
        if (!ok)
            return notFound("Folder");
        const std::string contentType = body.value("content_type", Json()).is_string() ? body["content_type"].get<std::string>() : "";
        return StandinResponse::json(storeFile(s, jobId, std::move(folderId), body["filename"].get<std::string>(),
                                               contentType, bytes.decoded, *user));
    });

    server.route("POST", "/jobs/(\\d+)/document-folders", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        const std::int64_t jobId = match.captured(1).toLongLong();
        const Json body = request.json();
        if (!body.is_object() || !body.value("name", Json()).is_string() || body["name"].get<std::string>().empty())
            return StandinResponse::detail(QStringLiteral("Mappenavn mangler."), 422);
        bool ok = true;
        Json parent = folderRef(s, body, "parent_folder_id", jobId, ok);
        if (!ok)
            return notFound("Folder");
        const std::string name = body["name"].get<std::string>();
        Json created{{"id", s.nextId("document_folders")},
                     {"job_id", jobId},
                     {"parent_folder_id", parent},
                     {"name", name},
                     {"relative_path", childPath(s, parent, name)},
                     {"created_at", nowText()},
                     {"created_by_name", userName(*user)}};
        state(s)["folders"].push_back(created);
        return StandinResponse::json(created);
    });

    server.route("PUT", "/job-documents/(\\d+)/rename", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        Json *doc = findIn(state(s)["files"], match.captured(1).toLongLong());
        if (!doc)
            return notFound("Document");
        const Json body = request.json();
        if (!body.is_object() || !body.value("filename", Json()).is_string() || body["filename"].get<std::string>().empty())
            return StandinResponse::detail(QStringLiteral("Filnavn mangler."), 422);
        (*doc)["filename"] = body["filename"];
        return StandinResponse::json(*doc);
    });

    server.route("PUT", "/job-documents/(\\d+)/move", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        Json *doc = findIn(state(s)["files"], match.captured(1).toLongLong());
        if (!doc)
            return notFound("Document");
        const Json body = request.json();
        if (!body.is_object())
            return StandinResponse::detail(QStringLiteral("Invalid body"), 422);
        bool ok = true;
        Json target = folderRef(s, body, "folder_id", (*doc)["job_id"].get<std::int64_t>(), ok);
        if (!ok)
            return notFound("Folder");
        (*doc)["folder_id"] = std::move(target);
        return StandinResponse::json(*doc);
    });

    server.route("DELETE", "/job-documents/(\\d+)", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        Json &files = state(s)["files"];
        const std::int64_t id = match.captured(1).toLongLong();
        for (auto it = files.begin(); it != files.end(); ++it) {
            if (it->value("id", std::int64_t(0)) == id) {
                files.erase(it);
                state(s)["contents"].erase(std::to_string(id));
                return StandinResponse::empty(204);
            }
        }
        return notFound("Document");
    });

    server.route("PUT", "/job-document-folders/(\\d+)/rename", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        const std::int64_t id = match.captured(1).toLongLong();
        Json *target = findIn(state(s)["folders"], id);
        if (!target)
            return notFound("Folder");
        const Json body = request.json();
        if (!body.is_object() || !body.value("name", Json()).is_string() || body["name"].get<std::string>().empty())
            return StandinResponse::detail(QStringLiteral("Mappenavn mangler."), 422);
        (*target)["name"] = body["name"];
        (*target)["relative_path"] = childPath(s, (*target)["parent_folder_id"], body["name"].get<std::string>());
        refreshPaths(s, id);
        return StandinResponse::json(*findIn(state(s)["folders"], id));
    });

    server.route("DELETE", "/job-document-folders/(\\d+)", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        const std::int64_t id = match.captured(1).toLongLong();
        if (!findIn(state(s)["folders"], id))
            return notFound("Folder");
        deleteFolderTree(s, id);
        return StandinResponse::empty(204);
    });

    server.route("GET", "/jobs/(\\d+)/psi-signatures", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        const std::int64_t jobId = match.captured(1).toLongLong();
        Json list = Json::array();
        for (const Json &signature : state(s)["psi"]) {
            if (signature.value("job_id", std::int64_t(0)) == jobId)
                list.push_back(signature);
        }
        return StandinResponse::json(list);
    });

    server.route("POST", "/jobs/(\\d+)/psi-signatures", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        const Json body = request.json();
        if (!body.is_object() || !body.value("signer_name", Json()).is_string()
            || body["signer_name"].get<std::string>().empty())
            return StandinResponse::detail(QStringLiteral("Navn mangler."), 422);
        Json signature{{"id", s.nextId("psi_signatures")},
                       {"job_id", match.captured(1).toLongLong()},
                       {"signer_name", body["signer_name"]},
                       {"signed_by_name", userName(*user)},
                       {"signed_at", nowText()},
                       {"checklist_items", body.value("checklist_items", Json::array())},
                       {"signature_points", body.value("signature_points", Json::array())}};
        state(s)["psi"].push_back(signature);
        return StandinResponse::json(signature);
    });

    server.route("POST", "/jobs/(\\d+)/psi-signatures/pdf", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        const std::int64_t jobId = match.captured(1).toLongLong();
        int count = 0;
        for (const Json &signature : state(s)["psi"])
            count += signature.value("job_id", std::int64_t(0)) == jobId ? 1 : 0;
        const QByteArray pdf = QByteArray("%PDF-1.4\n% PSI ") + QByteArray::number(count) + " signatures\n%%EOF\n";
        return StandinResponse::json(storeFile(s, jobId, nullptr, "PSI-signaturer.pdf", "application/pdf", pdf, *user));
    });
}

const StandinRoutes::Registrar registrar("documents", &install);

} // namespace
} // namespace vek::test
