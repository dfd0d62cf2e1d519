// Useful links, instruction links and the instructions module's access rules, each with its
// administration ("/admin/...", administrators only, filtered by ?bu_code=).

#include "StandinServer.h"

#include "text/Text.h"

namespace vek::test {

namespace {

// Only an integer "admin" of 1 or 2 counts. A missing key gives null, and a string "1", a float or
// a bool all fail the is_number_integer check.
bool isAdmin(const Json &user)
{
    const Json admin = user.value("admin", Json());
    return admin.is_number_integer() && (admin.get<int>() == 1 || admin.get<int>() == 2);
}

// A link or rule applies to a user when it is active, its BU code is empty or the user's division,
// and its product group is empty or the user's.
bool appliesTo(const Json &entry, const Json &user)
{
    // An empty wanted value (missing key, null or "") matches every user. Otherwise the whole text
    // is compared case-insensitively against the user's value, so "lbu1" matches division "LBU1",
    // while "GRKE,GRPA" matches only a division with exactly that text.
    const auto matches = [](const Json &value, const Json &own) {
        const QString wanted = json::anyAsText(value);
        return wanted.isEmpty() || wanted.compare(json::anyAsText(own), Qt::CaseInsensitive) == 0;
    };
    // A record without "is_active" counts as active; one with is_active false never applies,
    // whatever its BU and group.
    return entry.value("is_active", true) && matches(entry.value("bu_code", Json()), user.value("division", Json()))
           && matches(entry.value("product_group", Json()), user.value("product_group", Json()));
}

// Returns nullopt when the caller may go on, so routes use it as "if (auto refused = ...) return
// *refused". A request with no signed-in user gets the server's unauthorized response; a non-admin
// user gets 403.
std::optional<StandinResponse> refuseUnlessAdmin(StandinServer &server, const RecordedRequest &request)
{
    const Json *user = server.userFor(request);
    if (!user)
        return StandinServer::unauthorized();
    if (!isAdmin(*user))
        return StandinResponse::detail(QStringLiteral("Ingen tilgang."), 403);
    return std::nullopt;
}

// What a client sends, turned into the stored form: instruction addresses arrive as "url_b64".
using BodyReader = Json (*)(const Json &body);

// Passes the body through unchanged except for adding a fixed created_at when the client sent
// none, so created links have the same fields as the seeded ones.
Json readLinkBody(const Json &body)
{
    Json out = body;
    if (!out.contains("created_at"))
        out["created_at"] = "2024-01-15T08:30:00Z";
    return out;
}

// Replaces url_b64 with its decoded text under "url". A missing or undecodable url_b64 stores an
// empty url. On PUT that empty value overwrites the stored url, because update replaces matching
// keys.
Json readInstructionBody(const Json &body)
{
    Json out = body;
    out.erase("url_b64");
    const auto url = text::base64UrlDecode(json::toQString(body.value("url_b64", "")));
    out["url"] = url ? url->toStdString() : std::string();
    return out;
}

// Access rules are stored exactly as sent.
Json readRuleBody(const Json &body)
{
    return body;
}

// List, create, update and delete under an admin path, state in data()[area][key].
void installAdmin(StandinServer &server, const QString &path, const std::string &area, BodyReader reader)
{
    // Lists every record in the area, inactive ones included. With ?bu_code= it keeps only records
    // whose bu_code text equals the parameter exactly and case-sensitively. For example,
    // ?bu_code=LBU1 returns the three seeded LBU1 links but not the "ALL" or "GRKE,GRPA" ones.
    // Without the parameter the whole area is returned.
    server.route("GET", path, [area](StandinServer &s, const RecordedRequest &request, const auto &) {
        if (auto refused = refuseUnlessAdmin(s, request))
            return *refused;
        const QString bu = request.queryValue(QStringLiteral("bu_code"));
        Json list = Json::array();
        for (const Json &entry : s.data()[area]) {
            if (bu.isEmpty() || json::anyAsText(entry.value("bu_code", Json())) == bu)
                list.push_back(entry);
        }
        return StandinResponse::json(list);
    });
    // The generated id is set first and the body merged over it, so a body carrying "id" replaces
    // the generated one. The merged record is appended and echoed back with 201.
    server.route("POST", path, [area, reader](StandinServer &s, const RecordedRequest &request, const auto &) {
        if (auto refused = refuseUnlessAdmin(s, request))
            return *refused;
        Json entry = Json{{"id", s.nextId(area)}};
        entry.update(reader(request.json()));
        s.data()[area].push_back(entry);
        return StandinResponse::json(entry, 201);
    });
    // Merges the body into the first record whose id equals the captured number. Top-level keys
    // not sent are kept and sent ones are overwritten. When no id matches, the route returns 404.
    server.route("PUT", path + QStringLiteral("/(\\d+)"),
                 [area, reader](StandinServer &s, const RecordedRequest &request, const QRegularExpressionMatch &m) {
                     if (auto refused = refuseUnlessAdmin(s, request))
                         return *refused;
                     for (Json &entry : s.data()[area]) {
                         // Assumes every stored record has an integer "id", which seed and POST
                         // provide.
                         if (entry["id"].get<std::int64_t>() == m.captured(1).toLongLong()) {
                             entry.update(reader(request.json()));
                             return StandinResponse::json(entry);
                         }
                     }
                     return StandinResponse::detail(QStringLiteral("Finnes ikke."), 404);
                 });
    // Removes the first record with the captured id. The route returns straight after erase, so
    // the now invalid iterator is never advanced.
    server.route("DELETE", path + QStringLiteral("/(\\d+)"),
                 [area](StandinServer &s, const RecordedRequest &request, const QRegularExpressionMatch &m) {
                     if (auto refused = refuseUnlessAdmin(s, request))
                         return *refused;
                     Json &list = s.data()[area];
                     for (auto it = list.begin(); it != list.end(); ++it) {
                         if ((*it)["id"].get<std::int64_t>() == m.captured(1).toLongLong()) {
                             list.erase(it);
                             return StandinResponse::empty(204);
                         }
                     }
                     return StandinResponse::detail(QStringLiteral("Finnes ikke."), 404);
                 });
}

// The "useful_links" key guards all three areas, since they are created together. Calling install
// again therefore keeps the existing state and ids instead of seeding duplicates.
void seed(StandinServer &server)
{
    if (server.data().contains("useful_links"))
        return;
    server.data()["useful_links"] = Json::array();
    server.data()["instructions"] = Json::array();
    server.data()["instruction_module_access"] = Json::array();
    // Each seeded record gets the next id of its own area before its fields are merged in, so ids
    // count separately per area starting from whatever nextId gives.
    const auto add = [&server](const std::string &area, Json entry) {
        Json stored = Json{{"id", server.nextId(area)}};
        stored.update(entry);
        server.data()[area].push_back(stored);
    };
    // The first group feeds the user routes: LBU1 internal links, one guest link with no BU, one
    // LBU2 link, two LBU1 instructions (one limited to "Elektro") and one access rule for LBU1.
    add("useful_links", Json{{"bu_code", "LBU1"}, {"product_group", ""}, {"audience", "internal"},
                             {"title", "Intranett"}, {"url", "https://intranett.rezed.no"}, {"sort_order", 1},
                             {"is_active", true}, {"created_at", "2024-01-15T08:30:00Z"}});
    add("useful_links", Json{{"bu_code", ""}, {"product_group", ""}, {"audience", "guest"},
                             {"title", "Sikkerhet for gjester"}, {"url", "https://rezed.no/gjest"},
                             {"sort_order", 1}, {"is_active", true}, {"created_at", "2024-01-15T08:30:00Z"}});
    add("useful_links", Json{{"bu_code", "LBU1"}, {"product_group", ""}, {"audience", "internal"},
                             {"title", "HMS-håndbok"}, {"url", "https://rezed.no/hms/handbok"}, {"sort_order", 2},
                             {"is_active", true}, {"created_at", "2024-02-01T09:00:00Z"}});
    add("useful_links", Json{{"bu_code", "LBU2"}, {"product_group", ""}, {"audience", "internal"},
                             {"title", "Avvik og forbedring"}, {"url", "mailto:hms@rezed.no"}, {"sort_order", 1},
                             {"is_active", true}, {"created_at", "2024-02-01T09:00:00Z"}});
    add("instructions", Json{{"bu_code", "LBU1"}, {"product_group", "Elektro"}, {"title", "Låsing og merking"},
                             {"url", "https://rezed.no/instrukser/lasing.pdf"}, {"sort_order", 1},
                             {"is_active", true}});
    add("instructions", Json{{"bu_code", "LBU1"}, {"product_group", ""}, {"title", "Arbeid nær spenning"},
                             {"url", "https://rezed.no/instrukser/spenning.pdf"}, {"sort_order", 2},
                             {"is_active", true}});
    add("instruction_module_access",
        Json{{"bu_code", "LBU1"}, {"product_group", ""}, {"sort_order", 1}, {"is_active", true}});

    // What the administration tabs show beside them: records of the firm's BU codes.
    add("useful_links", Json{{"bu_code", "GRKE"}, {"product_group", "4105"}, {"audience", "internal"},
                             {"title", "Kvalitetssystem"}, {"url", "https://kvalitet.rezed.no"}, {"sort_order", 1},
                             {"is_active", true}, {"created_at", "2024-03-04T10:00:00Z"}});
    // "ALL" and comma lists are stored as plain text. Both appliesTo and the admin filter compare
    // the whole text, so such a record reaches only a user whose division has that exact text.
    add("useful_links", Json{{"bu_code", "ALL"}, {"product_group", ""}, {"audience", "internal,guest"},
                             {"title", "Beredskapsplan"}, {"url", "https://rezed.no/beredskap"}, {"sort_order", 2},
                             {"is_active", true}, {"created_at", "2024-03-04T10:00:00Z"}});
    // Inactive, so the admin list shows it but no user route returns it.
    add("useful_links", Json{{"bu_code", "GRKE,GRPA"}, {"product_group", ""}, {"audience", "internal"},
                             {"title", "Verneombud"}, {"url", "mailto:verneombud@rezed.no"}, {"sort_order", 3},
                             {"is_active", false}, {"created_at", "2024-03-04T10:00:00Z"}});
    add("instructions", Json{{"bu_code", "GRLU"}, {"product_group", "4101,4102"}, {"title", "Arbeid i høyden"},
                             {"url", "https://rezed.no/instrukser/hoyde.pdf"}, {"sort_order", 1},
                             {"is_active", true}});
    add("instructions", Json{{"bu_code", "ALL"}, {"product_group", ""}, {"title", "Varme arbeider"},
                             {"url", "https://rezed.no/instrukser/varme-arbeider.pdf"}, {"sort_order", 3},
                             {"is_active", false}});
    add("instruction_module_access",
        Json{{"bu_code", "GRLU"}, {"product_group", ""}, {"sort_order", 1}, {"is_active", true}});
    add("instruction_module_access",
        Json{{"bu_code", "GRKE,GRPA"}, {"product_group", "4105"}, {"sort_order", 2}, {"is_active", false}});
}

void install(StandinServer &server)
{
    // Seeding runs before the routes are added, so the first request already sees the areas
    // filled.
    seed(server);

    server.route("GET", "/useful-links", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        // A user without is_guest is internal. A link without "audience" counts as internal, and
        // audiences are compared as whole strings.
        const std::string audience = user->value("is_guest", false) ? "guest" : "internal";
        Json list = Json::array();
        for (const Json &link : s.data()["useful_links"]) {
            if (link.value("audience", "internal") != audience)
                continue;
            // Guests get every active guest link with no BU or product-group check. Internal users
            // get only the internal links that appliesTo accepts. For example, an LBU1 user gets
            // "Intranett" and "HMS-håndbok".
            if (audience == "guest" ? link.value("is_active", true) : appliesTo(link, *user))
                list.push_back(link);
        }
        return StandinResponse::json(list);
    });

    // Any applying rule turns the module on. A rule with an empty bu_code is skipped, even though
    // appliesTo alone would accept it for everyone. For example, an LBU1 user is enabled by the
    // first rule, a GRLU user by the GRLU rule, and the inactive GRKE,GRPA rule enables nobody.
    server.route("GET", "/instructions/access", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        bool enabled = false;
        for (const Json &rule : s.data()["instruction_module_access"])
            enabled = enabled || (!json::anyAsText(rule.value("bu_code", Json())).isEmpty() && appliesTo(rule, *user));
        return StandinResponse::json(Json{{"enabled", enabled}});
    });

    // Returns the active instructions matching the user's division and product group. An LBU1 user
    // in "Elektro" gets both LBU1 instructions; in any other group, only the one with an empty
    // product group.
    server.route("GET", "/instructions", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        Json list = Json::array();
        for (const Json &link : s.data()["instructions"]) {
            if (appliesTo(link, *user))
                list.push_back(link);
        }
        return StandinResponse::json(list);
    });

    // Each admin path shares its area key with seed and the user routes, so admin edits show at
    // once in /useful-links, /instructions and /instructions/access.
    installAdmin(server, QStringLiteral("/admin/useful-links"), "useful_links", &readLinkBody);
    installAdmin(server, QStringLiteral("/admin/instructions"), "instructions", &readInstructionBody);
    installAdmin(server, QStringLiteral("/admin/instruction-module-access"), "instruction_module_access",
                 &readRuleBody);
}

// A namespace-scope object whose construction hands install to StandinRoutes under the name
// "links".
const StandinRoutes::Registrar registrar("links", &install);

} // namespace
} // namespace vek::test
