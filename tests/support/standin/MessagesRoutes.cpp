// Messages to users with per-user read flags ("/messages"), messages to the administrators
// ("/messages/to-admin") and the administrators' list, creation and deletion ("/admin/messages").
//
// State: data()["messages"] = {"items": [message, ...]}; a message keeps the users who read it
// under "_read_by" and is shown to a user when its target LBU and product group are empty or
// match the user's.

#include "StandinServer.h"

#include "text/Text.h"

#include <QDateTime>

namespace vek::test {

namespace {

// Returns a reference, so routes push, erase and mark read directly in the server's state.
Json &items(StandinServer &server)
{
    return server.data()["messages"]["items"];
}

// Current UTC time minus secondsAgo, as ISO text with milliseconds. For example, nowText(9 * 24 *
// 3600) is 777600 seconds, nine days, before now.
std::string nowText(qint64 secondsAgo = 0)
{
    return json::toStd(QDateTime::currentDateTimeUtc().addSecs(-secondsAgo).toString(Qt::ISODateWithMs));
}

// Each call takes the next id from the "messages" counter, so the order of calls sets the ids.
// Empty targets make a new message visible to every user; _read_by starts empty, so nobody has
// read it.
Json newMessage(StandinServer &server, const std::string &title, const std::string &body,
                const std::string &sender, bool adminOnly)
{
    return Json{
        {"id", server.nextId("messages")},
        {"title", title},
        {"body", body},
        {"link_title", ""},
        {"link_url", ""},
        {"target_lbu", ""},
        {"target_product_group", ""},
        {"created_by_name", sender},
        {"created_at", nowText()},
        {"admin_only", adminOnly},
        {"message_links", Json::array()},
        {"_read_by", Json::array()},
    };
}

// The guard keeps existing messages and read flags when install runs again. The welcome message
// takes the first id, the update the second and the LBU2 message the third.
void seed(StandinServer &server)
{
    if (server.data().contains("messages"))
        return;
    server.data()["messages"] = Json{{"items", Json::array()}};
    Json welcome = newMessage(server, "Velkommen", "Husk å fylle ut SJA før arbeidet starter.", "Ola Nordmann", false);
    // Already read by the user with id 1, so that user sees is_read true for it.
    welcome["_read_by"] = Json::array({1});
    welcome["created_at"] = nowText(9 * 24 * 3600);
    Json update = newMessage(server, "Ny versjon", "Appen har fått nye sjekklister.", "Ola Nordmann", false);
    // 2 * 24 * 3600 + 5400 = 178200 seconds, two days and an hour and a half ago.
    update["created_at"] = nowText(2 * 24 * 3600 + 5400);
    // For the VVS workers of LBU2, with a link to the order form.
    Json lbu2 = newMessage(server, "Verneutstyr", "Nytt verneutstyr er på lager. Bestill det du trenger før neste oppdrag.",
                           "Ola Nordmann", false);
    lbu2["target_lbu"] = "LBU2";
    lbu2["target_product_group"] = "VVS";
    lbu2["link_title"] = "Bestill verneutstyr";
    lbu2["link_url"] = "https://rezed.no/verneutstyr";
    lbu2["message_links"] = Json::array({Json{{"title", "Bestill verneutstyr"}, {"url", "https://rezed.no/verneutstyr"}}});
    // 3 * 3600 = 10800 seconds, three hours ago.
    lbu2["created_at"] = nowText(3 * 3600);
    // Stored newest first. GET /messages keeps this order, while messages created later are
    // appended at the end.
    items(server) = Json::array({lbu2, update, welcome});
}

// Same admin levels as elsewhere: only an integer 1 or 2 passes.
bool isAdmin(const Json &user)
{
    const Json &level = user.value("admin", Json());
    return level.is_number_integer() && (level.get<std::int64_t>() == 1 || level.get<std::int64_t>() == 2);
}

// Linear scan of _read_by; every entry must be an integer.
bool readBy(const Json &message, std::int64_t userId)
{
    for (const Json &id : message["_read_by"]) {
        if (id.get<std::int64_t>() == userId)
            return true;
    }
    return false;
}

// Messages sent to the administrators are never shown to users. Targets are compared exactly and
// case-sensitively, and an empty target matches anyone. The LBU2 message reaches only a user with
// division "LBU2" and product_group "VVS".
bool meantFor(const Json &message, const Json &user)
{
    if (message.value("admin_only", false))
        return false;
    const std::string lbu = message.value("target_lbu", "");
    const std::string group = message.value("target_product_group", "");
    return (lbu.empty() || lbu == user.value("division", ""))
           && (group.empty() || group == user.value("product_group", ""));
}

// The message as the server shows it to a user.
Json shown(const Json &message, std::int64_t userId)
{
    // Keys starting with '_' are left out, which hides _read_by and _message_type. is_read is then
    // added for the given user.
    Json out = Json::object();
    for (auto it = message.begin(); it != message.end(); ++it) {
        if (!it.key().starts_with('_'))
            out[it.key()] = it.value();
    }
    out["is_read"] = readBy(message, userId);
    return out;
}

// The pointer goes into the items array and stays valid only until that array is changed.
Json *findMessage(StandinServer &server, std::int64_t id)
{
    for (Json &message : items(server)) {
        if (message["id"].get<std::int64_t>() == id)
            return &message;
    }
    return nullptr;
}

// A copy of the signed-in user: the state may move while the request is answered.
std::optional<Json> signedIn(const StandinServer &server, const RecordedRequest &request)
{
    const Json *user = server.userFor(request);
    return user ? std::optional<Json>(*user) : std::nullopt;
}

// Fails when the key is missing, and when its value is null, a number or any other non-string.
bool isText(const Json &body, const char *key)
{
    return body.contains(key) && body[key].is_string();
}

// 422 naming the fields that failed.
StandinResponse invalid(const QString &what)
{
    return StandinResponse::detail(QStringLiteral("Ugyldig felt: %1").arg(what), 422);
}

void install(StandinServer &server)
{
    seed(server);

    // The user's "id" must be an integer. Messages are filtered through meantFor and shaped per
    // user by shown.
    server.route("GET", "/messages", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        const std::optional<Json> user = signedIn(s, request);
        if (!user)
            return StandinServer::unauthorized();
        const std::int64_t userId = (*user)["id"].get<std::int64_t>();
        Json out = Json::array();
        for (const Json &message : items(s)) {
            if (meantFor(message, *user))
                out.push_back(shown(message, userId));
        }
        return StandinResponse::json(out);
    });

    // A message the user would not see (an admin-only one, or one for another LBU or group) gets
    // the same 404 as a missing id, so it cannot be flagged. Marking an already read message adds
    // nothing and still answers ok.
    server.route("POST", "/messages/(\\d+)/read", [](StandinServer &s, const RecordedRequest &request,
                                                     const QRegularExpressionMatch &match) {
        const std::optional<Json> user = signedIn(s, request);
        if (!user)
            return StandinServer::unauthorized();
        Json *message = findMessage(s, match.captured(1).toLongLong());
        if (!message || !meantFor(*message, *user))
            return StandinResponse::detail(QStringLiteral("Meldingen finnes ikke."), 404);
        const std::int64_t userId = (*user)["id"].get<std::int64_t>();
        if (!readBy(*message, userId))
            (*message)["_read_by"].push_back(userId);
        return StandinResponse::json(Json{{"ok", true}});
    });

    // All three fields must be strings. The message is stored as admin_only, so only
    // /admin/messages lists it. The sender is the user's full_name, or "" without one. The echoed
    // copy has is_read false, since _read_by starts empty.
    server.route("POST", "/messages/to-admin", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        const std::optional<Json> user = signedIn(s, request);
        if (!user)
            return StandinServer::unauthorized();
        const Json body = request.json();
        if (!body.is_object() || !isText(body, "title") || !isText(body, "body") || !isText(body, "message_type"))
            return invalid(QStringLiteral("title, body, message_type"));
        Json message = newMessage(s, body["title"], body["body"], (*user).value("full_name", ""), true);
        message["_message_type"] = body["message_type"];
        items(s).push_back(message);
        return StandinResponse::json(shown(message, (*user)["id"].get<std::int64_t>()));
    });

    // Lists every message, admin-only ones included, with is_read relative to the requesting
    // administrator.
    server.route("GET", "/admin/messages", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        const std::optional<Json> user = signedIn(s, request);
        if (!user)
            return StandinServer::unauthorized();
        if (!isAdmin(*user))
            return StandinResponse::detail(QStringLiteral("Ingen tilgang."), 403);
        Json out = Json::array();
        for (const Json &message : items(s))
            out.push_back(shown(message, (*user)["id"].get<std::int64_t>()));
        return StandinResponse::json(out);
    });

    // Title and body must be strings. All links are checked and decoded before the message is
    // built, and any bad link refuses the whole request with 422.
    server.route("POST", "/admin/messages", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        const std::optional<Json> user = signedIn(s, request);
        if (!user)
            return StandinServer::unauthorized();
        if (!isAdmin(*user))
            return StandinResponse::detail(QStringLiteral("Ingen tilgang."), 403);
        const Json body = request.json();
        if (!body.is_object() || !isText(body, "title") || !isText(body, "body"))
            return invalid(QStringLiteral("title, body"));
        Json links = Json::array();
        if (body.contains("message_links")) {
            if (!body["message_links"].is_array())
                return invalid(QStringLiteral("message_links"));
            for (const Json &link : body["message_links"]) {
                if (!link.is_object() || !isText(link, "title") || !isText(link, "encoded_url"))
                    return invalid(QStringLiteral("message_links"));
                // encoded_url is base64url text. A value that does not decode gives 422
                // "encoded_url".
                const auto url = text::base64UrlDecode(json::toQString(link["encoded_url"]));
                if (!url)
                    return invalid(QStringLiteral("encoded_url"));
                links.push_back(Json{{"title", link["title"]}, {"url", url->toStdString()}});
            }
        }
        Json message = newMessage(s, body["title"], body["body"], (*user).value("full_name", ""), false);
        // Targets are optional, but when present they must be strings. An empty string targets
        // everyone.
        for (const char *key : {"target_lbu", "target_product_group"}) {
            if (body.contains(key)) {
                if (!body[key].is_string())
                    return invalid(QString::fromLatin1(key));
                message[key] = body[key];
            }
        }
        message["message_links"] = links;
        // The first link is copied into link_title and link_url. Without links those fields stay
        // "".
        if (!links.empty()) {
            message["link_title"] = links[0]["title"];
            message["link_url"] = links[0]["url"];
        }
        items(s).push_back(message);
        return StandinResponse::json(shown(message, (*user)["id"].get<std::int64_t>()));
    });

    // Deletes the message with the captured id. The route returns right after erase, so the loop
    // never advances the invalid iterator.
    server.route("DELETE", "/admin/messages/(\\d+)", [](StandinServer &s, const RecordedRequest &request,
                                                        const QRegularExpressionMatch &match) {
        const std::optional<Json> user = signedIn(s, request);
        if (!user)
            return StandinServer::unauthorized();
        if (!isAdmin(*user))
            return StandinResponse::detail(QStringLiteral("Ingen tilgang."), 403);
        Json &list = items(s);
        const std::int64_t id = match.captured(1).toLongLong();
        for (auto it = list.begin(); it != list.end(); ++it) {
            if ((*it)["id"].get<std::int64_t>() == id) {
                list.erase(it);
                return StandinResponse::empty(204);
            }
        }
        return StandinResponse::detail(QStringLiteral("Meldingen finnes ikke."), 404);
    });
}

// A namespace-scope object whose construction hands install to StandinRoutes under the name
// "messages".
const StandinRoutes::Registrar registrar("messages", &install);

} // namespace
} // namespace vek::test
