// Site-report access: whether the signed-in user may use the site report ("/site-report-access"),
// and the rules that decide it ("/admin/site-report-access", administrators only). Creation answers
// 201 and deletion 204, as the real server does.

#include "StandinServer.h"

namespace vek::test {

namespace {

// Only an integer admin value of 1 or 2 counts. A missing value, a string, 0 or 3 does not.
bool isAdmin(const Json &user)
{
    const Json admin = user.value("admin", Json());
    return admin.is_number_integer() && (admin.get<int>() == 1 || admin.get<int>() == 2);
}

Json &rules(StandinServer &server)
{
    return server.data()["site_report_access"];
}

// Answers the response to send when refusing, or nullopt to let the route go on. A missing user
// gives 401 before the 403 check is reached.
std::optional<StandinResponse> refuseUnlessAdmin(StandinServer &server, const RecordedRequest &request)
{
    const Json *user = server.userFor(request);
    if (!user)
        return StandinServer::unauthorized();
    if (!isAdmin(*user))
        return StandinResponse::detail(QStringLiteral("Ingen tilgang."), 403);
    return std::nullopt;
}

// Builds the four rule fields with defaults for missing ones: empty bu_code and product_group,
// sort_order 0, active. It never carries an "id", so a body cannot change a rule's id.
Json ruleFrom(const Json &body)
{
    return Json{{"bu_code", body.value("bu_code", "")},
                {"product_group", body.value("product_group", "")},
                {"sort_order", body.value("sort_order", 0)},
                {"is_active", body.value("is_active", true)}};
}

void install(StandinServer &server)
{
    // Seeds four rules once. Their ids come from the counter in order, starting with the LBU1
    // rule.
    if (!server.data().contains("site_report_access")) {
        rules(server) = Json::array();
        // The id is set first and ruleFrom's fields are merged after it, so the id stays the
        // counter's value.
        Json rule = Json{{"id", server.nextId("site_report_access")}};
        rule.update(ruleFrom(Json{{"bu_code", "LBU1"}, {"product_group", ""}, {"sort_order", 1}, {"is_active", true}}));
        rules(server).push_back(rule);
        // Rules of the firm's BU codes, as the administration tab shows them.
        for (const Json &more : {Json{{"bu_code", "GRKE,GRPA"}, {"product_group", ""}, {"sort_order", 2}, {"is_active", true}},
                                 Json{{"bu_code", "GRLU"}, {"product_group", "4101,4102"}, {"sort_order", 3}, {"is_active", true}},
                                 Json{{"bu_code", "ALL"}, {"product_group", ""}, {"sort_order", 4}, {"is_active", false}}}) {
            Json next = Json{{"id", server.nextId("site_report_access")}};
            next.update(ruleFrom(more));
            rules(server).push_back(next);
        }
    }

    server.route("GET", "/site-report-access", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        bool enabled = false;
        // The user is enabled when any active rule's bu_code equals the division, ignoring case,
        // and its product_group is empty or equals the user's exactly. bu_code is compared as one
        // string, so division "GRKE" does not match "GRKE,GRPA". sort_order plays no part.
        for (const Json &rule : rules(s)) {
            const QString pg = json::toQString(rule.value("product_group", ""));
            enabled = enabled
                      || (rule.value("is_active", true)
                          && json::toQString(rule.value("bu_code", ""))
                                     .compare(json::toQString(user->value("division", "")), Qt::CaseInsensitive)
                                 == 0
                          && (pg.isEmpty() || pg == json::toQString(user->value("product_group", ""))));
        }
        return StandinResponse::json(Json{{"enabled", enabled}});
    });

    server.route("GET", "/admin/site-report-access", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        if (auto refused = refuseUnlessAdmin(s, request))
            return *refused;
        // Rules are answered in stored order, not sorted by sort_order.
        return StandinResponse::json(rules(s));
    });

    server.route("POST", "/admin/site-report-access", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        if (auto refused = refuseUnlessAdmin(s, request))
            return *refused;
        // New rules get the next counter id; any "id" in the body is ignored because ruleFrom
        // drops it.
        Json rule = Json{{"id", s.nextId("site_report_access")}};
        rule.update(ruleFrom(request.json()));
        rules(s).push_back(rule);
        return StandinResponse::json(rule, 201);
    });

    server.route("PUT", "/admin/site-report-access/(\\d+)",
                 [](StandinServer &s, const RecordedRequest &request, const QRegularExpressionMatch &m) {
                     if (auto refused = refuseUnlessAdmin(s, request))
                         return *refused;
                     for (Json &rule : rules(s)) {
                         // The path id is matched as a number against each rule's stored integer
                         // id.
                         if (rule["id"].get<std::int64_t>() == m.captured(1).toLongLong()) {
                             // All four fields are replaced, so a PUT that omits one resets it to
                             // its default (omitting is_active makes the rule active). The id is
                             // kept.
                             rule.update(ruleFrom(request.json()));
                             return StandinResponse::json(rule);
                         }
                     }
                     return StandinResponse::detail(QStringLiteral("Regelen finnes ikke."), 404);
                 });

    server.route("DELETE", "/admin/site-report-access/(\\d+)",
                 [](StandinServer &s, const RecordedRequest &request, const QRegularExpressionMatch &m) {
                     if (auto refused = refuseUnlessAdmin(s, request))
                         return *refused;
                     Json &list = rules(s);
                     // The route returns right after erase, because erase invalidates the iterator
                     // the loop uses.
                     for (auto it = list.begin(); it != list.end(); ++it) {
                         if ((*it)["id"].get<std::int64_t>() == m.captured(1).toLongLong()) {
                             list.erase(it);
                             return StandinResponse::empty(204);
                         }
                     }
                     return StandinResponse::detail(QStringLiteral("Regelen finnes ikke."), 404);
                 });
}

// Hands install to StandinRoutes under the name "site_report_access" when the object is
// constructed.
const StandinRoutes::Registrar registrar("site_report_access", &install);

} // namespace
} // namespace vek::test
