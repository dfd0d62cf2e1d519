// Demo users, sign-in ("/auth/login", a form post), the signed-in user ("/auth/me") and the
// password change ("/auth/change-password").

#include "StandinServer.h"

namespace vek::test {

namespace {

// Seeds the demo accounts only when no "users" key exists yet, so a user list placed in data() by
// a test before install runs is kept as it is. Each account keeps its password under "_password",
// which publicUser hides.
void seedUsers(StandinServer &server)
{
    if (server.data().contains("users"))
        return;
    server.data()["users"] = Json::array({
        Json{{"id", 1}, {"full_name", "Ola Nordmann"}, {"email", "ola@rezed.no"}, {"division", "LBU1"},
             {"product_group", "Elektro"}, {"admin", 2}, {"is_active", true}, {"is_guest", false},
             {"_password", "demo123"}},
        Json{{"id", 2}, {"full_name", "Kari Prosjekt"}, {"email", "kari@rezed.no"}, {"division", "LBU1"},
             {"product_group", "Elektro"}, {"admin", 3}, {"is_active", true}, {"is_guest", false},
             {"_password", "demo123"}},
        Json{{"id", 3}, {"full_name", "Per Arbeider"}, {"email", "per@rezed.no"}, {"division", "LBU2"},
             {"product_group", "VVS"}, {"admin", nullptr}, {"is_active", true}, {"is_guest", false},
             {"_password", "demo123"}},
        Json{{"id", 4}, {"full_name", "Gunn Gjest"}, {"email", "gjest@ekstern.no"}, {"division", ""},
             {"product_group", ""}, {"admin", nullptr}, {"is_active", true}, {"is_guest", true},
             {"_password", "demo123"}},
    });
}

// The user as the server shows it: without the keys that start with "_".
Json publicUser(const Json &user)
{
    // Every key except those starting with "_" is copied, so "_password" never appears in a
    // response, while any other field a test adds to a user does.
    Json out = Json::object();
    for (auto it = user.begin(); it != user.end(); ++it) {
        if (!it.key().starts_with('_'))
            out[it.key()] = it.value();
    }
    return out;
}

void install(StandinServer &server)
{
    seedUsers(server);

    // The credentials come as form fields, not JSON. If a field is sent twice, the last value
    // wins, and a missing field stays an empty string.
    server.route("POST", "/auth/login", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        QString username, password;
        for (const auto &[name, value] : request.formFields()) {
            if (name == QLatin1String("username"))
                username = value;
            else if (name == QLatin1String("password"))
                password = value;
        }
        for (const Json &user : s.data()["users"]) {
            if (json::toQString(user.value("email", "")).compare(username, Qt::CaseInsensitive) == 0
                && json::toQString(user.value("_password", "")) == password) {
                const QString token = s.issueToken(user["id"].get<std::int64_t>());
                return StandinResponse::json(Json{{"access_token", json::toStd(token)}, {"token_type", "bearer"}});
            }
        }
        return StandinResponse::detail(QStringLiteral("Feil e-post eller passord."), 401);
    });

    server.route("GET", "/auth/me", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        return StandinResponse::json(publicUser(*user));
    });

    // The checks run in a fixed order: no token gives 401, a malformed body 422, a wrong current
    // password 400, and a short new password 422. Only then is the password stored.
    server.route("POST", "/auth/change-password", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        const Json *signedIn = s.userFor(request);
        if (!signedIn)
            return StandinServer::unauthorized();
        const Json body = request.json();
        if (!body.is_object() || !body.contains("current_password") || !body["current_password"].is_string()
            || !body.contains("new_password") || !body["new_password"].is_string())
            return StandinResponse::detail(QStringLiteral("Ugyldig forespørsel."), 422);
        // The entry is looked up again by id because userFor gives a const pointer, and the stored
        // password has to be changed in the shared data itself.
        const std::int64_t id = (*signedIn)["id"].get<std::int64_t>();
        for (Json &user : s.data()["users"]) {
            if (user["id"].get<std::int64_t>() != id)
                continue;
            if (user.value("_password", "") != body["current_password"].get<std::string>())
                return StandinResponse::detail(QStringLiteral("Nåværende passord er feil."), 400);
            // Length counts QString characters, so an eight-letter password passes and a
            // seven-letter one gets 422.
            if (json::toQString(body["new_password"].get<std::string>()).length() < 8)
                return StandinResponse::detail(QStringLiteral("Nytt passord må ha minst 8 tegn."), 422);
            user["_password"] = body["new_password"];
            return StandinResponse::json(Json{{"detail", "Passordet er endret."}});
        }
        // This is reached only when the signed-in user's id is no longer in the user list.
        return StandinServer::unauthorized();
    });
}

const StandinRoutes::Registrar registrar("auth", &install);

} // namespace
} // namespace vek::test
