// Course certificates: the signed-in user's own ("/courses") and, for administrators, anyone's
// ("/admin/courses"); project leaders (level 3) read those of the users of their own LBU and LPG.
// Files are kept as Base64 text.

#include "DemoBytes.h"
#include "StandinServer.h"

#include <QPainter>

namespace vek::test {

namespace {

// Returns a reference into the shared data, so pushing to or erasing from it changes what every
// route sees.
Json &courses(StandinServer &server)
{
    return server.data()["courses"]["items"];
}

// Missing, null or non-integer "admin" values count as level 0, as for the ordinary and guest
// users.
int levelOf(const Json &user)
{
    const Json admin = user.value("admin", Json());
    return admin.is_number_integer() ? admin.get<int>() : 0;
}

// Levels 1 and 2 grant full access. Level 3 gets the narrower, same-group read right only through
// mayRead.
bool isAdmin(const Json &user)
{
    return levelOf(user) == 1 || levelOf(user) == 2;
}

// Linear search by id. The returned pointer points into data()["users"] and stays valid only while
// that array is not changed.
const Json *userById(StandinServer &server, std::int64_t userId)
{
    for (const Json &user : server.data()["users"]) {
        if (user.value("id", std::int64_t(0)) == userId)
            return &user;
    }
    return nullptr;
}

// Whether the caller may read the certificates of that user: administrators anyone's, project
// leaders those of their own LBU and LPG.
bool mayRead(StandinServer &server, const Json &caller, std::int64_t userId)
{
    // A level-3 caller needs both division and product_group to match exactly. For example,
    // LBU1/Elektro may read another LBU1/Elektro user but not one in LBU2/VVS. An unknown userId
    // gives false.
    if (isAdmin(caller))
        return true;
    const Json *user = userById(server, userId);
    return levelOf(caller) == 3 && user && user->value("division", "") == caller.value("division", "")
        && user->value("product_group", "") == caller.value("product_group", "");
}

// Gives an empty name when the user id is unknown, for example a course created by an
// administrator with no user_id.
QString userName(StandinServer &server, std::int64_t userId)
{
    const Json *user = userById(server, userId);
    return user ? json::toQString(user->value("full_name", "")) : QString();
}

// The course as the server shows it: without its file.
Json publicCourse(const Json &course)
{
    // Works on a copy, so the stored course keeps its Base64 content for the file route.
    Json out = course;
    out.erase("_content_base64");
    return out;
}

// The pointer points into the course array, and any push_back or erase on that array can leave it
// dangling.
Json *findCourse(StandinServer &server, std::int64_t id)
{
    for (Json &course : courses(server)) {
        if (course["id"].get<std::int64_t>() == id)
            return &course;
    }
    return nullptr;
}

// Each call takes a fresh id from nextId("course"), so even a refused or discarded course uses up
// an id. Missing body fields become empty strings, and created_at is a fixed value that seed
// overwrites.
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

// Only courses whose user_id equals userId are listed, each without its file. An unknown user gets
// an empty array, not an error.
StandinResponse listFor(StandinServer &server, std::int64_t userId)
{
    Json list = Json::array();
    for (const Json &course : courses(server)) {
        if (course["user_id"].get<std::int64_t>() == userId)
            list.push_back(publicCourse(course));
    }
    return StandinResponse::json(list);
}

// A one-page course certificate: a framed A4 page with the course, the participant and the date
// (texts in the PDF's Windows encoding: \370 for "ø").
QByteArray certificatePdf(const QByteArray &course, const QByteArray &participant, const QByteArray &date)
{
    // The participant, course and date are placed inside PDF string parentheses as they are, so
    // callers pass any non-ASCII letters already as escapes such as \\370.
    const QByteArray stream = "0.11 0.33 0.5 RG 6 w 36 36 523 770 re S 1.5 w 48 48 499 746 re S "
                              "0.11 0.33 0.5 rg 48 700 499 94 re f "
                              "BT 1 1 1 rg /F2 30 Tf 120 737 Td (KURSBEVIS) Tj ET "
                              "BT 0.1 0.1 0.1 rg /F1 14 Tf 80 620 Td (Dette bekrefter at) Tj ET "
                              "BT /F2 24 Tf 80 585 Td (" + participant + ") Tj ET "
                              "BT /F1 14 Tf 80 545 Td (har gjennomf\\370rt og best\\345tt kurset) Tj ET "
                              "BT /F2 22 Tf 80 510 Td (" + course + ") Tj ET "
                              "BT /F1 12 Tf 80 440 Td (Dato: " + date + ") Tj ET "
                              "BT /F1 12 Tf 80 420 Td (Gyldig i 3 \\345r fra kursdato) Tj ET "
                              "0.4 0.4 0.4 RG 1 w 80 200 m 260 200 l S 335 200 m 515 200 l S "
                              "BT /F1 10 Tf 80 185 Td (Kursholder) Tj ET BT /F1 10 Tf 335 185 Td (Deltaker) Tj ET";
    // The references between objects (2 0 R up to 6 0 R) match their place in this list, so the
    // order must not change. The /Length value is computed from the stream, so texts of any length
    // keep it correct.
    return pdfOfObjects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
    });
}

// A photo of a plastic course card: a card with a stripe, a portrait and text lines, on a desk.
QByteArray courseCardPhoto()
{
    // The picture is drawn in layers: the desk gradient first, then a translucent shadow offset by
    // 8 and 10 pixels, then the card over it, then the stripe, the portrait and the text bars.
    // Each later shape covers the earlier ones.
    QImage image(800, 560, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient desk(0, 0, 800, 560);
    desk.setColorAt(0, QColor(0x8D, 0x6E, 0x52));
    desk.setColorAt(1, QColor(0x5D, 0x44, 0x30));
    p.fillRect(image.rect(), desk);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(QRectF(118, 98, 580, 370), 22, 22);
    p.setBrush(QColor(0xF7, 0xF9, 0xFB));
    p.drawRoundedRect(QRectF(110, 88, 580, 370), 22, 22);
    p.setBrush(QColor(0xF5, 0x7C, 0x00));
    p.drawRect(QRectF(110, 130, 580, 46));
    // Portrait.
    p.setBrush(QColor(0xCF, 0xD8, 0xDC));
    p.drawRoundedRect(QRectF(140, 206, 140, 176), 10, 10);
    p.setBrush(QColor(0x90, 0xA4, 0xAE));
    p.drawEllipse(QRectF(180, 232, 60, 60));
    p.drawRoundedRect(QRectF(160, 300, 100, 82), 40, 40);
    // Text lines.
    p.setBrush(QColor(0x37, 0x47, 0x4F));
    // The bars are spaced 40 pixels apart starting at y 216. The first is 300 wide and the next
    // three are 200, 180 and 160 wide.
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(310, 216 + i * 40, i == 0 ? 300 : 220 - i * 20, 16), 6, 6);
    p.setBrush(QColor(0x2E, 0x7D, 0x32));
    p.drawEllipse(QRectF(590, 350, 70, 70));
    // The painter is ended before the image is encoded, so all drawing is finished on the image.
    p.end();
    // The image is encoded through imageBytes as JPEG at quality 85.
    return imageBytes(image, "JPEG", 85);
}

// Seeds only when "courses" has no "items", so a list set by a test is kept. The ids come from
// nextId in the order of the add calls.
void seed(StandinServer &server)
{
    if (server.data()["courses"].contains("items"))
        return;
    courses(server) = Json::array();
    const auto add = [&server](std::int64_t userId, const char *name, const char *file, const char *type,
                               const QByteArray &bytes, const char *createdAt) {
        Json course = makeCourse(server, userId,
                                 Json{{"course_name", name}, {"filename", file}, {"content_type", type},
                                      {"content_base64", bytes.toBase64().toStdString()}});
        // Replaces the fixed timestamp from makeCourse, giving each seeded course its own date,
        // some with a zone and some without.
        course["created_at"] = createdAt;
        courses(server).push_back(course);
    };
    add(1, "Arbeid i høyden", "hoyde.pdf", "application/pdf",
        certificatePdf("Arbeid i h\\370yden", "Ola Nordmann", "01.03.2024"), "2024-03-01T10:00:00Z");
    add(1, "Førstehjelp", "Kursbevis førstehjelp.jpg", "image/jpeg", courseCardPhoto(), "2024-05-14T08:30:00");
    add(1, "Varme arbeider", "varme-arbeider.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
        QByteArray("PK demo"), "2023-11-20T13:05:00");
    add(2, "FSE - Forskrift om sikkerhet ved arbeid i elektriske anlegg", "FSE 2024.pdf", "application/pdf",
        certificatePdf("FSE 2024", "Kari Prosjekt", "15.01.2024"), "2024-01-15T09:00:00");
    add(2, "Truckførerbevis", "truck.heic", "image/heic", QByteArray("heic demo"), "2022-09-02T07:45:00");
    add(3, "Stillasmontør", "stillas.pdf", "application/pdf",
        certificatePdf("Stillasmont\\370r", "Per Arbeider", "10.06.2023"), "2023-06-10T12:00:00");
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

    // The body is stored without any check, so missing fields become empty strings. The response
    // is 201 with the course but without its file.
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
        // The helper returns a response to send back when access is refused, or nullopt and sets
        // course when the request may go on. The admin paths need level 1 or 2, or they give 403.
        // On the own paths, a course of another user gives 404 unless the caller is an
        // administrator, and so does an unknown id.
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

    // PATCH and DELETE are registered twice, under /courses/N and /admin/courses/N, with admin
    // captured by value to choose the access rule.
    for (const bool admin : {false, true}) {
        const QString base = admin ? QStringLiteral("/admin/courses") : QStringLiteral("/courses");
        server.route("PATCH", base + QStringLiteral("/(\\d+)"),
                     [owned, admin](StandinServer &s, const RecordedRequest &request, const QRegularExpressionMatch &m) {
                         Json *course = nullptr;
                         // course is set only when owned returns nullopt, so it is dereferenced
                         // only after that.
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
                         // The course is found by its address, because owned returned a pointer
                         // into this array. The loop breaks at once because erase invalidates the
                         // iterator.
                         Json &list = courses(s);
                         for (auto it = list.begin(); it != list.end(); ++it) {
                             if (&*it == course) {
                                 list.erase(it);
                                 break;
                             }
                         }
                         // A successful delete answers 204 with no body.
                         return StandinResponse::empty(204);
                     });
    }

    // The owner may always read the file, and others only as mayRead allows. A refusal gives the
    // same 404 as an unknown id. The stored Base64 is decoded and sent back raw under the stored
    // content_type.
    server.route("GET", "/courses/(\\d+)/file",
                 [](StandinServer &s, const RecordedRequest &request, const QRegularExpressionMatch &m) {
                     const Json *user = s.userFor(request);
                     if (!user)
                         return StandinServer::unauthorized();
                     Json *course = findCourse(s, m.captured(1).toLongLong());
                     if (!course
                         || ((*course)["user_id"] != (*user)["id"]
                             && !mayRead(s, *user, (*course)["user_id"].get<std::int64_t>())))
                         return StandinResponse::detail(QStringLiteral("Kurset finnes ikke."), 404);
                     const QByteArray bytes = QByteArray::fromBase64(
                         QByteArray::fromStdString((*course).value("_content_base64", "")));
                     return StandinResponse::raw(bytes, 200,
                                                 QByteArray::fromStdString((*course).value("content_type", "")));
                 });

    server.route("GET", "/admin/courses", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        // A missing or non-numeric user_id becomes 0. An administrator then gets an empty list,
        // while other callers get 403.
        const std::int64_t userId = request.queryValue(QStringLiteral("user_id")).toLongLong();
        if (!mayRead(s, *user, userId))
            return StandinResponse::detail(QStringLiteral("Ingen tilgang."), 403);
        return listFor(s, userId);
    });

    // Only administrators may create a course here, and they may create it for any user_id. If
    // user_id is missing, the owner is 0 and the stored user_name is empty.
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
