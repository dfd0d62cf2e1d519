// Course certificates: the signed-in user's own ("/courses") and, for administrators, anyone's
// ("/admin/courses"). Files are kept as Base64 text.

#include "StandinServer.h"

namespace vek::test {

namespace {

Json &courses(StandinServer &server)
{
    return server.data()["courses"]["items"];
}

bool isAdmin(const Json &user)
{
    const Json admin = user.value("admin", Json());
    return admin.is_number_integer() && (admin.get<int>() == 1 || admin.get<int>() == 2);
}

QString userName(StandinServer &server, std::int64_t userId)
{
    for (const Json &user : server.data()["users"]) {
        if (user.value("id", std::int64_t(0)) == userId)
            return json::toQString(user.value("full_name", ""));
    }
    return QString();
}

// The course as the server shows it: without its file.
Json publicCourse(const Json &course)
{
    Json out = course;
    out.erase("_content_base64");
    return out;
}

Json *findCourse(StandinServer &server, std::int64_t id)
{
    for (Json &course : courses(server)) {
        if (course["id"].get<std::int64_t>() == id)
            return &course;
    }
    return nullptr;
}

Json makeCourse(StandinServer &server, std::int64_t userId, const Json &body)
{
    return Json{
        {"id", server.nextId("course")},
        {"user_id", userId},
        {"user_name", json::toStd(userName(server, userId))},
        {"course_name", body.value("course_name", "")},
        {"filename", body.value("filename", "")},
        {"content_type", body.value("content_type", "")},
        {"created_at", "2024-03-01T10:00:00Z"},
        {"_content_base64", body.value("content_base64", "")},
    };
}

StandinResponse listFor(StandinServer &server, std::int64_t userId)
{
    Json list = Json::array();
    for (const Json &course : courses(server)) {
        if (course["user_id"].get<std::int64_t>() == userId)
            list.push_back(publicCourse(course));
    }
    return StandinResponse::json(list);
}

void seed(StandinServer &server)
{
    if (server.data()["courses"].contains("items"))
        return;
    courses(server) = Json::array();
    Json first = makeCourse(server, 1,
                            Json{{"course_name", "Arbeid i høyden"}, {"filename", "hoyde.pdf"},
                                 {"content_type", "application/pdf"},
                                 {"content_base64", QByteArray("%PDF-1.4 demo").toBase64().toStdString()}});
    courses(server).push_back(first);
}

void install(StandinServer &server)
{
    seed(server);

    server.route("GET", "/courses", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        return listFor(s, (*user)["id"].get<std::int64_t>());
    });

    server.route("POST", "/courses", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        Json course = makeCourse(s, (*user)["id"].get<std::int64_t>(), request.json());
        courses(s).push_back(course);
        return StandinResponse::json(publicCourse(course), 201);
    });

    // Own courses (the owner) or anyone's (administrators) by id.
    const auto owned = [](StandinServer &s, const RecordedRequest &request, const QString &id, bool admin,
                          Json *&course) -> std::optional<StandinResponse> {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        if (admin && !isAdmin(*user))
            return StandinResponse::detail(QStringLiteral("Ingen tilgang."), 403);
        course = findCourse(s, id.toLongLong());
        if (!course || (!admin && !isAdmin(*user) && (*course)["user_id"] != (*user)["id"]))
            return StandinResponse::detail(QStringLiteral("Kurset finnes ikke."), 404);
        return std::nullopt;
    };

    for (const bool admin : {false, true}) {
        const QString base = admin ? QStringLiteral("/admin/courses") : QStringLiteral("/courses");
        server.route("PATCH", base + QStringLiteral("/(\\d+)"),
                     [owned, admin](StandinServer &s, const RecordedRequest &request, const QRegularExpressionMatch &m) {
                         Json *course = nullptr;
                         if (auto refused = owned(s, request, m.captured(1), admin, course))
                             return *refused;
                         (*course)["course_name"] = request.json().value("course_name", "");
                         return StandinResponse::json(publicCourse(*course));
                     });
        server.route("DELETE", base + QStringLiteral("/(\\d+)"),
                     [owned, admin](StandinServer &s, const RecordedRequest &request, const QRegularExpressionMatch &m) {
                         Json *course = nullptr;
                         if (auto refused = owned(s, request, m.captured(1), admin, course))
                             return *refused;
                         Json &list = courses(s);
                         for (auto it = list.begin(); it != list.end(); ++it) {
                             if (&*it == course) {
                                 list.erase(it);
                                 break;
                             }
                         }
                         return StandinResponse::empty(204);
                     });
    }

    server.route("GET", "/courses/(\\d+)/file",
                 [owned](StandinServer &s, const RecordedRequest &request, const QRegularExpressionMatch &m) {
                     Json *course = nullptr;
                     if (auto refused = owned(s, request, m.captured(1), false, course))
                         return *refused;
                     const QByteArray bytes = QByteArray::fromBase64(
                         QByteArray::fromStdString((*course).value("_content_base64", "")));
                     return StandinResponse::raw(bytes, 200,
                                                 QByteArray::fromStdString((*course).value("content_type", "")));
                 });

    server.route("GET", "/admin/courses", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        if (!isAdmin(*user))
            return StandinResponse::detail(QStringLiteral("Ingen tilgang."), 403);
        return listFor(s, request.queryValue(QStringLiteral("user_id")).toLongLong());
    });

    server.route("POST", "/admin/courses", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        if (!isAdmin(*user))
            return StandinResponse::detail(QStringLiteral("Ingen tilgang."), 403);
        const Json body = request.json();
        Json course = makeCourse(s, body.value("user_id", std::int64_t(0)), body);
        courses(s).push_back(course);
        return StandinResponse::json(publicCourse(course), 201);
    });
}

const StandinRoutes::Registrar registrar("courses", &install);

} // namespace
} // namespace vek::test
