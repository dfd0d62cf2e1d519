// The signed-in user's preferences ("/users/me/preferences": each PUT replaces only the keys it
// carries) and the user directory ("/users/directory", optionally for one job).

#include "StandinServer.h"

namespace vek::test {

namespace {

// Creates the preferences map only when it is absent, so preferences already in the data survive a
// second install.
void install(StandinServer &server)
{
    if (!server.data().contains("preferences"))
        server.data()["preferences"] = Json::object();

    server.route("GET", "/users/me/preferences", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        // Preferences are keyed by the user's id as a string (id 7 gives "7"), because JSON object
        // keys are strings.
        const std::string key = std::to_string((*user)["id"].get<std::int64_t>());
        // Starts from the defaults and lets stored top-level keys override them: stored
        // {"documents_show_vek_board": true} answers true with vek_generator_state still null.
        Json prefs = Json{{"documents_show_vek_board", false}, {"vek_generator_state", nullptr}};
        if (s.data()["preferences"].contains(key))
            prefs.update(s.data()["preferences"][key]);
        return StandinResponse::json(prefs);
    });

    server.route("PUT", "/users/me/preferences", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        const Json body = request.json();
        if (!body.is_object())
            return StandinResponse::detail(QStringLiteral("Ugyldig innhold."), 422);
        const std::string key = std::to_string((*user)["id"].get<std::int64_t>());
        // On a user's first PUT, operator[] creates a null entry, which the next check turns into
        // an object before merging.
        Json &prefs = s.data()["preferences"][key];
        if (!prefs.is_object())
            prefs = Json::object();
        // A shallow merge: top-level keys in the body replace stored ones and all others stay. A
        // key sent as null is stored as null, not removed.
        prefs.update(body);
        return StandinResponse::json(prefs);
    });

    server.route("GET", "/users/directory", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        Json list = Json::array();
        for (const Json &user : s.data()["users"]) {
            // A user without "is_active" counts as inactive and is left out, as is any guest.
            if (!user.value("is_active", false) || user.value("is_guest", false))
                continue;
            Json entry = Json::object();
            // Every field is copied as stored except those whose names start with '_'.
            for (auto it = user.begin(); it != user.end(); ++it) {
                if (!it.key().starts_with('_'))
                    entry[it.key()] = it.value();
            }
            list.push_back(entry);
        }
        return StandinResponse::json(list);
    });
}

// The namespace-scope object is constructed at static initialisation and hands install to
// StandinRoutes under the name "preferences".
const StandinRoutes::Registrar registrar("preferences", &install);

} // namespace
} // namespace vek::test
