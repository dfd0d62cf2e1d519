// The ABRA library ("/abras", "/abras/<id>") and its administration ("/admin/abras/..."). The demo
// library holds texts as an older import left them: with broken character encodings, codes in
// several forms and risk levels in mixed case and language, so that the client's repair shows.

#include "StandinServer.h"

#include <QByteArray>
#include <QFileInfo>

namespace vek::test {

namespace {

// Builds one ABRA row under the current key names ("parent_id", "row_index", "hazard",
// "initial_risk_level", "residual_risk_level"). The rows of ABRA 2, which use older key names such
// as "abraId", "rowIndex" and "residualRisk", are written out by hand below instead.
Json item(std::int64_t id, std::int64_t abraId, int row, const char *step, const char *task, const char *hazard,
          const char *initial, const char *mitigation, const char *residual)
{
    return Json{{"id", id},         {"parent_id", abraId},         {"row_index", row},
                {"step", step},     {"task", task},                {"hazard", hazard},
                {"initial_risk_level", initial}, {"mitigation", mitigation}, {"residual_risk_level", residual}};
}

// Seeds each server only once: when its data already holds an "abras" entry, that list is kept as
// it is. Otherwise it writes four ABRAs with ids 1 to 4, each in a different state of disorder.
void seedAbras(StandinServer &server)
{
    if (server.data().contains("abras"))
        return;
    Json abras = Json::array();

    // "ø" and "å" broken once, a trailing blank, several LBU codes. The LBU and LPG texts hold the
    // codes in the forms the real library has them: several per text, product-group codes ("GRNI")
    // in either case, digit LPGs and the odd "Salg" the pickers leave out.
    abras.push_back(Json{
        {"id", 1}, {"title", "Arbeid i h\u00C3\u00B8yden "}, {"activity", "Stillas og lift"}, {"version", "3"},
        {"source_file", "ABRA_hoyde.xlsx"}, {"lbu", "LBU1;LBU2"}, {"lpg", "Elektro, VVS"}, {"phase", "Utf\u00C3\u00B8relse"},
        {"items", Json::array({
            item(101, 1, 1, "Forberedelse", "Sjekke utstyr", "Fall fra h\u00C3\u00B8yde", "H\u00C3\u0098Y",
                 "Bruk sele og forankring", "lav"),
            item(102, 1, 2, "Utf\u00C3\u00B8relse", "Arbeid p\u00C3\u00A5 stillas", "Fallende gjenstander",
                 " medium ", "Sperre av omr\u00C3\u00A5det", "Low"),
        })}});

    // Broken twice, a non-breaking blank, older key names on the rows.
    abras.push_back(Json{
        {"id", 2}, {"title", "Bruk av h?ndverkt?y"}, {"activity", "Montasje\u00C2\u00A0inne"}, {"version", 2},
        {"source_file", "ABRA_verktoy.xlsx"}, {"lbu", "LBU1\nGRNI;GRMO"}, {"lpg", "Elektro; 4102"}, {"phase", "Montasje"},
        {"items", Json::array({
            Json{{"id", 201}, {"abraId", 2}, {"rowIndex", 1}, {"step", "Klargj\u00C3\u0192\u00C2\u00B8ring"},
                 {"task", "Kapping"}, {"risk", "Kutt \u00C3\u00A2\u00E2\u201A\u00AC\u201C skarpe kanter"},
                 {"initial_risk_level", ""}, {"initial_risk", "high"}, {"action_text", "Bruk hansker"},
                 {"residualRisk", "Moderat"}},
            Json{{"id", 202}, {"abraId", 2}, {"rowIndex", 2}, {"step", "Avslutning"}, {"task", "Rydding"},
                 {"hazard", "Snubling"}, {"initialRiskLevel", "Middels"}, {"mitigation", "Rydd l\u00C3\u00B8pende"},
                 {"residual_risk_level", "Kritisk"}},
        })}});

    // ABRA 3 has its version as "1.0", its LBU codes separated by a comma with a lower-case
    // product-group code, its LPG list separated by semicolons with a digit code, and one row.
    abras.push_back(Json{
        {"id", 3}, {"title", "L\u00C3\u00B8fteoperasjoner med kran"}, {"activity", "Operat?ren styrer lasten"},
        {"version", "1.0"}, {"source_file", "ABRA_loft.xlsx"}, {"lbu", "LBU2, grni"}, {"lpg", "Bygg;Elektro;4101"},
        {"phase", "Utf\u00C3\u00B8relse"},
        {"items", Json::array({
            item(301, 3, 1, "Planlegging", "Lageplan", "Last faller ned", "H\u00C3\u00B8y", "Sperre av",
                 "Middels"),
        })}});

    // ABRA 4 has a null version and no rows. Its summary therefore shows row_count 0, and its
    // detail shows an empty items list.
    abras.push_back(Json{{"id", 4}, {"title", "Varmt arbeid"}, {"activity", "Sveising"}, {"version", nullptr},
                         {"source_file", "ABRA_varme.xlsx"}, {"lbu", "GRKE;GRLU;Salg"}, {"lpg", "VVS"},
                         {"phase", "Utf\u00C3\u00B8relse"}, {"items", Json::array()}});

    // The list is stored only once all four entries are built, so the server's data never holds a
    // partial library.
    server.data()["abras"] = std::move(abras);
}

// Copies every field of an ABRA except "items" and adds "row_count", the number of rows. ABRA 1
// gives row_count 2, ABRA 4 with its empty array gives 0, and an entry with no "items" key also
// gives 0.
Json summaryOf(const Json &abra)
{
    Json out = Json::object();
    for (auto it = abra.begin(); it != abra.end(); ++it) {
        if (it.key() != "items")
            out[it.key()] = it.value();
    }
    out["row_count"] = abra.contains("items") ? abra["items"].size() : 0;
    return out;
}

// Linear search by id. An entry without an "id" reads as 0. The pointer points into the server's
// own list, so edits through it change the stored ABRA, and it goes stale once that list grows or
// shrinks.
Json *findAbra(StandinServer &server, std::int64_t id)
{
    for (Json &abra : server.data()["abras"]) {
        if (abra.value("id", std::int64_t(0)) == id)
            return &abra;
    }
    return nullptr;
}

// Only the integer levels 1 and 2 count as admin. A null or missing "admin", a string such as "1",
// and level 3 are all refused with 403 on the administration routes.
bool isAdmin(const Json &user)
{
    const Json admin = user.value("admin", Json());
    return admin.is_number_integer() && (admin.get<int>() == 1 || admin.get<int>() == 2);
}

// The one 404 answer shared by the detail, update and delete routes, so they all answer with the
// same text.
StandinResponse notFound()
{
    return StandinResponse::detail(QStringLiteral("ABRA not found"), 404);
}

// Seeds the data before any route is registered, so the first request already finds the library.
// The administration routes check in a fixed order: no user gives 401, then a non-admin gives 403,
// then an unknown id gives 404, then a bad body gives 422.
void install(StandinServer &server)
{
    seedAbras(server);

    // Any signed-in user may list the library. The list holds summaries without rows, in stored
    // order.
    server.route("GET", "/abras", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        Json list = Json::array();
        for (const Json &abra : s.data()["abras"])
            list.push_back(summaryOf(abra));
        return StandinResponse::json(list);
    });

    // The pattern takes only digits, so a path such as "/abras/abc" never reaches this handler.
    // The answer is the summary, whose "row_count" is kept, plus the rows, or an empty list when
    // "items" is missing.
    server.route("GET", "/abras/(\\d+)", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        const Json *abra = findAbra(s, match.captured(1).toLongLong());
        if (!abra)
            return notFound();
        Json out = summaryOf(*abra);
        out["items"] = abra->value("items", Json::array());
        return StandinResponse::json(out);
    });

    // Copies only those of the six fields that arrive as text. A field sent as a number or null
    // (for example "version": 3) is skipped without an error. The id, "source_file" and the rows
    // cannot be changed here. The answer is the updated summary.
    server.route("PUT", "/admin/abras/(\\d+)", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        if (!isAdmin(*user))
            return StandinResponse::detail(QStringLiteral("Admin access required"), 403);
        Json *abra = findAbra(s, match.captured(1).toLongLong());
        if (!abra)
            return notFound();
        const Json body = request.json();
        if (!body.is_object())
            return StandinResponse::detail(QStringLiteral("Invalid body"), 422);
        for (const char *key : {"title", "activity", "version", "lbu", "lpg", "phase"}) {
            if (body.contains(key) && body[key].is_string())
                (*abra)[key] = body[key];
        }
        return StandinResponse::json(summaryOf(*abra));
    });

    // Returns right after the erase, since erase invalidates the loop's iterator. Only the first
    // entry with that id is removed.
    server.route("DELETE", "/admin/abras/(\\d+)", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        if (!isAdmin(*user))
            return StandinResponse::detail(QStringLiteral("Admin access required"), 403);
        Json &abras = s.data()["abras"];
        const std::int64_t id = match.captured(1).toLongLong();
        for (auto it = abras.begin(); it != abras.end(); ++it) {
            if (it->value("id", std::int64_t(0)) == id) {
                abras.erase(it);
                return StandinResponse::json(Json{{"ok", true}});
            }
        }
        return notFound();
    });

    // Never reads the file's contents beyond checking that they decode and are not empty. Invalid
    // base64 gives 400. An empty file is counted as skipped, with an error naming the file. A file
    // name equal to a stored "source_file" counts as one update. Any other name adds a new ABRA
    // with no rows.
    server.route("POST", "/admin/abras/import-single", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        if (!isAdmin(*user))
            return StandinResponse::detail(QStringLiteral("Admin access required"), 403);
        const Json body = request.json();
        if (!body.is_object() || !body.value("filename", Json()).is_string()
            || !body.value("content_base64", Json()).is_string())
            return StandinResponse::detail(QStringLiteral("filename and content_base64 are required"), 422);
        const QString filename = json::toQString(body["filename"].get<std::string>());
        // AbortOnBase64DecodingErrors makes any character outside base64 fail the whole decode.
        // The result then converts to false and the route answers 400.
        const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(body["content_base64"].get<std::string>()),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return StandinResponse::detail(QStringLiteral("content_base64 is not base64"), 400);
        // For example, a "content_base64" of "" decodes to no bytes and gives skipped 1, which is
        // different from the 400 answer for text that is not base64.
        if (decoded.decoded.isEmpty()) {
            return StandinResponse::json(Json{{"imported", 0}, {"updated", 0}, {"skipped", 1}, {"metadata_applied", 0},
                                              {"metadata_unmatched", 0},
                                              {"errors", Json::array({json::toStd(filename + QStringLiteral(": empty file"))})}});
        }
        // A missing "lpg" gives an empty string. An empty LPG leaves a matched ABRA's LPG
        // unchanged and makes "metadata_applied" 0.
        const std::string lpg = body.value("lpg", std::string());
        for (Json &abra : s.data()["abras"]) {
            // The file name must equal "source_file" exactly, including letter case. Only the
            // first match is updated.
            if (abra.value("source_file", std::string()) == json::toStd(filename)) {
                if (!lpg.empty())
                    abra["lpg"] = lpg;
                return StandinResponse::json(Json{{"imported", 0}, {"updated", 1}, {"skipped", 0},
                                                  {"metadata_applied", lpg.empty() ? 0 : 1},
                                                  {"metadata_unmatched", 0}, {"errors", Json::array()}});
            }
        }
        // The new id is the server's counter for "abras" plus 100. The title is the file name
        // without its last extension: "ABRA_ny.v2.xlsx" gives "ABRA_ny.v2".
        const std::int64_t id = 100 + s.nextId("abras");
        s.data()["abras"].push_back(Json{{"id", id}, {"title", json::toStd(QFileInfo(filename).completeBaseName())},
                                         {"activity", ""}, {"version", "1"}, {"source_file", json::toStd(filename)},
                                         {"lbu", ""}, {"lpg", lpg}, {"phase", ""}, {"items", Json::array()}});
        return StandinResponse::json(Json{{"imported", 1}, {"updated", 0}, {"skipped", 0},
                                          {"metadata_applied", lpg.empty() ? 0 : 1}, {"metadata_unmatched", 0},
                                          {"errors", Json::array()}});
    });
}

// Registers install under the name "abras" during static initialisation, so the route set needs no
// call from a test.
const StandinRoutes::Registrar registrar("abras", &install);

} // namespace
} // namespace vek::test
