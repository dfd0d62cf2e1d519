/*
 * Tests the admin service client: for each operation, the request it sends and how it reads the
 * server's answer, plus request timeouts, admin rights, data kept across calls, year query
 * encoding and the statistics, invite and scope readers. The formatting helpers turn each result
 * into one line of text, so a data row can hold its expected outcome as a plain string.
 * callOperation maps an operation name to one fixed call. The rows expect errors as text such as
 * "ApiException: ..." or "JsonTypeError", so success and failure compare the same way. Most tests
 * build a ServerFixture and sign in as user 1 before calling; queryEncoding and the model readers
 * run without a server.
 */
#include "TestSupport.h"

#include "models/AdminStatistics.h"
#include "services/admin/AdminApi.h"
#include "services/net/ApiException.h"

#include <QGuiApplication>

#include <functional>

using namespace vek;
using namespace vek::test;

namespace {

// Compact JSON text, so JSON values and stored fields compare as strings; key order follows the
// value, as the "fields in their order" row relies on.
QString str(const Json &value)
{
    return QString::fromUtf8(json::compact(value));
}

// Prints admin as "-" when the optional is empty, so a null level stays distinct from level 0;
// flags print as 0 or 1. Example: the answer {"id":7,"full_name":"A","email":"a@b","admin":null}
// gives "7 A <a@b> / admin=- active=0 guest=0", with the empty division and group around the slash
// and is_active absent reading as 0.
QString userText(const UserProfile &u)
{
    // The four strings go in one multi-argument arg call, which fills %2 to %5 in a single pass,
    // so a marker such as %6 inside a name is not filled by a later call.
    return QStringLiteral("%1 %2 <%3> %4/%5 admin=%6 active=%7 guest=%8")
        .arg(u.id).arg(u.fullName, u.email, u.division, u.productGroup)
        .arg(u.admin ? QString::number(*u.admin) : QStringLiteral("-"))
        .arg(int(u.isActive)).arg(int(u.isGuest));
}

// An invite with an empty guest name leaves the spaces on both sides, as in the seeded row "4
// guest=22 active=0".
QString inviteText(const GuestJobInvite &i)
{
    return QStringLiteral("%1 %2 guest=%3 active=%4").arg(i.id).arg(i.guestName).arg(i.guestUserId).arg(int(i.isActive));
}

// Each scope as lbu/lpg, joined by commas; an empty list gives an empty string, which is what rows
// expecting "" mean.
QString scopesText(const QList<AiFeatureScope> &scopes)
{
    QStringList parts;
    for (const AiFeatureScope &s : scopes)
        parts << s.lbu + u'/' + s.lpg;
    return parts.join(u',');
}

// Totals first, then each entry's title, approval count, ok/na counts and its points in brackets.
// Example: 3 confirmed, 10 ok, 2 na, with one entry of one point 3/0, gives "3 10/2 {<title> 3
// 10/2 [<label>:3/0]}".
QString abraText(const AbraStatisticsOverview &o)
{
    QStringList entries;
    for (const AbraStatisticsEntry &e : o.abras) {
        QStringList points;
        for (const AbraStatisticsPoint &p : e.points)
            points << QStringLiteral("%1:%2/%3").arg(p.label).arg(p.okCount).arg(p.naCount);
        entries << QStringLiteral("%1 %2 %3/%4 [%5]").arg(e.abraTitle).arg(e.approvalCount).arg(e.okCount)
                       .arg(e.naCount).arg(points.join(u' '));
    }
    return QStringLiteral("%1 %2/%3 {%4}").arg(o.totalConfirmedAbras).arg(o.totalOk).arg(o.totalNa)
        .arg(entries.join(u';'));
}

// Used and completed totals, then each checklist's quoted title with its usage and completed
// counts; no checklists give "{}".
QString permitText(const WorkPermitStatisticsOverview &o)
{
    QStringList lists;
    for (const WorkPermitStatisticsChecklist &c : o.checklists)
        lists << QStringLiteral("'%1' %2/%3").arg(c.checklistTitle).arg(c.usageCount).arg(c.completedCount);
    return QStringLiteral("%1/%2 {%3}").arg(o.totalUsedChecklists).arg(o.totalCompletedChecklists).arg(lists.join(u';'));
}

// The creation time prints as ISO text, or "-" when the reader left it empty, which the created_at
// rows use to show unreadable times.
QString documentText(const VekGeneratedDocumentStatistics &d)
{
    return QStringLiteral("'%1' '%2' %3").arg(d.jobTitle, d.filename, d.createdAt ? d.createdAt->toIso() : QStringLiteral("-"));
}

// Total first, then each generator with its nested documents, then the top-level documents; an
// empty overview gives "0 {} []".
QString documentsText(const VekDocumentStatisticsOverview &o)
{
    QStringList generators;
    for (const VekDocumentGeneratorStatistics &g : o.generators) {
        QStringList docs;
        for (const auto &d : g.documents)
            docs << documentText(d);
        generators << QStringLiteral("'%1' %2 [%3]").arg(g.userName).arg(g.documentCount).arg(docs.join(u' '));
    }
    QStringList docs;
    for (const auto &d : o.documents)
        docs << documentText(d);
    return QStringLiteral("%1 {%2} [%3]").arg(o.totalDocuments).arg(generators.join(u';'), docs.join(u';'));
}

// One call of every operation with fixed arguments, by name.
QString callOperation(const QString &op)
{
    // A new client per call; whether the call is allowed depends only on what the fixture signed
    // in, as adminRights shows by calling with and without a sign-in.
    AdminApi api;
    // outcome gives the lambda's text, or the error as text when the call throws; the rows'
    // "ApiException: ..." and "JsonTypeError" results come from here.
    return outcome([&]() -> QString {
        // Only ids, in the order the answer lists them, so rows can check that the client keeps
        // server order.
        if (op == "fetchUsers") {
            QStringList out;
            for (const UserProfile &u : await(api.fetchUsers()))
                out << QString::number(u.id);
            return out.join(u',');
        }
        // Asks for admin level 3; only an Admin 2 may set a level, as levelOneCannotAssignLevels
        // shows.
        if (op == "createUser")
            return userText(await(api.createUser("Nina Ny", "nina@rezed.no", "hemmelig", "LBU2", "VVS", 3)));
        // Three password forms: none, empty and a single blank. The rows show the first two send
        // no password key and the blank one is sent as " ".
        if (op == "updateUser none")
            return userText(await(api.updateUser(3, "Per A", "per@rezed.no", std::nullopt, "LBU2", "VVS", 0)));
        if (op == "updateUser empty")
            return userText(await(api.updateUser(3, "Per A", "per@rezed.no", QString(""), "LBU2", "VVS", 0)));
        if (op == "updateUser blank")
            return userText(await(api.updateUser(3, "Per A", "per@rezed.no", QString(" "), "LBU2", "VVS", 0)));
        // Returns nothing, so "ok" stands for a call that did not throw.
        if (op == "deleteUser") {
            await(api.deleteUser(3));
            return QStringLiteral("ok");
        }
        if (op == "fetchGuestInvites") {
            QStringList out;
            for (const GuestJobInvite &i : await(api.fetchGuestInvites()))
                out << inviteText(i);
            return out.join(u';');
        }
        // The answer may hold no invite; "none" tells that case apart from an invite that has been
        // read.
        if (op == "deactivateGuestInvite")
        {
            const std::optional<GuestJobInvite> invite = await(api.deactivateGuestInvite(1));
            return invite ? inviteText(*invite) : QStringLiteral("none");
        }
        if (op == "deleteGuestInvite") {
            await(api.deleteGuestInvite(1));
            return QStringLiteral("ok");
        }
        if (op == "grantGuestFullAccess")
        {
            const std::optional<UserProfile> user = await(api.grantGuestFullAccess(1));
            return user ? userText(*user) : QStringLiteral("none");
        }
        if (op == "fetchGuestInviteSettings")
            return await(api.fetchGuestInviteSettings()) ? "true" : "false";
        // Both directions are offered, so rows can check that the answer, not the value sent,
        // decides the result.
        if (op == "updateGuestInviteSettings false")
            return await(api.updateGuestInviteSettings(false)) ? "true" : "false";
        if (op == "updateGuestInviteSettings true")
            return await(api.updateGuestInviteSettings(true)) ? "true" : "false";
        if (op == "fetchAiFeatureSettings")
            return scopesText(await(api.fetchAiFeatureSettings()));
        if (op == "updateAiFeatureSettings")
            return scopesText(await(api.updateAiFeatureSettings({{"LBU2", "VVS"}, {"LBU1", "Elektro"}})));
        // The space, slash and non-ASCII letter check that both query values are percent-encoded.
        if (op == "fetchVekDocumentDefaults")
            return str(await(api.fetchVekDocumentDefaults("LBU 1", "El/VVS æ")));
        // Sends a POST first; documentDefaultsPostThenPut covers when a PUT follows it.
        if (op == "updateVekDocumentDefaults") {
            await(api.updateVekDocumentDefaults(Json{{"tittel", "Plan"}, {"ansvarlig", "Ola"}}, "LBU1", "Elektro"));
            return QStringLiteral("ok");
        }
        // Three forms of the year: given, blank and absent. The rows show that blank and absent
        // both send no year query.
        if (op == "fetchAbraStatistics 2024")
            return abraText(await(api.fetchAbraStatistics(QStringLiteral("2024"))));
        if (op == "fetchAbraStatistics blank")
            return abraText(await(api.fetchAbraStatistics(QStringLiteral("  "))));
        if (op == "fetchAbraStatistics none")
            return abraText(await(api.fetchAbraStatistics()));
        // A leading blank is kept and sent as "+", so the year is not trimmed before encoding.
        if (op == "fetchWorkPermitStatistics padded")
            return permitText(await(api.fetchWorkPermitStatistics(QStringLiteral(" 2024"))));
        if (op == "fetchWorkPermitStatistics 2024")
            return permitText(await(api.fetchWorkPermitStatistics(QStringLiteral("2024"))));
        if (op == "fetchVekDocumentStatistics 2023")
            return documentsText(await(api.fetchVekDocumentStatistics(QStringLiteral("2023"))));
        if (op == "fetchVekDocumentStatistics none")
            return documentsText(await(api.fetchVekDocumentStatistics()));
        // A misspelled row name gives this text and fails its comparison instead of calling
        // nothing.
        return QStringLiteral("unknown operation ") + op;
    });
}

} // namespace

// Each *_data slot adds rows, and QTest runs the matching test slot once per row with that row's
// values.
class AdminTest : public QObject
{
    Q_OBJECT
private slots:
    void requests_data();
    void requests();
    void answers_data();
    void answers();
    void documentDefaultsPostThenPut_data();
    void documentDefaultsPostThenPut();
    void statisticsTimeOut_data();
    void statisticsTimeOut();
    void adminRights_data();
    void adminRights();
    void levelOneCannotAssignLevels();
    void usersAndInvitesKeepState();
    void settingsKeepState();
    void queryEncoding_data();
    void queryEncoding();
    void models_data();
    void models();
    void inviteAndScopeReading_data();
    void inviteAndScopeReading();
};

// Against the stand-in server, signed in as an Admin 2: what each operation sends and how it reads
// the answer.
void AdminTest::requests_data()
{
    // target is the path with its query exactly as sent; body is the raw request bytes, empty for
    // requests with no body.
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("result");

    // The same user comes back for all three updateUser rows, since the password never appears in
    // a read user.
    const QString per = QStringLiteral("3 Per A <per@rezed.no> LBU2/VVS admin=0 active=1 guest=0");
    // No password key: both the absent and the empty password send this body.
    const QByteArray perBody = R"({"full_name":"Per A","email":"per@rezed.no","division":"LBU2","product_group":"VVS","admin":0})";
    // The server's seeded users are ids 1 to 4, listed in that order.
    QTest::newRow("fetchUsers") << "fetchUsers" << QByteArray("GET") << QByteArray("/admin/users") << QByteArray() << "1,2,3,4";
    QTest::newRow("createUser") << "createUser" << QByteArray("POST") << QByteArray("/admin/users")
        << QByteArray(R"({"full_name":"Nina Ny","email":"nina@rezed.no","password":"hemmelig","division":"LBU2","product_group":"VVS","admin":3})")
        << "1001 Nina Ny <nina@rezed.no> LBU2/VVS admin=3 active=1 guest=0";
    QTest::newRow("updateUser without password") << "updateUser none" << QByteArray("PUT") << QByteArray("/admin/users/3") << perBody << per;
    QTest::newRow("updateUser empty password") << "updateUser empty" << QByteArray("PUT") << QByteArray("/admin/users/3") << perBody << per;
    QTest::newRow("updateUser blank password") << "updateUser blank" << QByteArray("PUT") << QByteArray("/admin/users/3")
        << QByteArray(R"({"full_name":"Per A","email":"per@rezed.no","password":" ","division":"LBU2","product_group":"VVS","admin":0})") << per;
    QTest::newRow("deleteUser") << "deleteUser" << QByteArray("DELETE") << QByteArray("/admin/users/3") << QByteArray() << "ok";
    // Four seeded invites; the fourth has an empty guest name and is already inactive.
    QTest::newRow("fetchGuestInvites") << "fetchGuestInvites" << QByteArray("GET") << QByteArray("/admin/guest-invites") << QByteArray()
        << "1 Gunn Gjest guest=4 active=1;2 Gunn Gjest guest=4 active=1;3 Stian Konsulent guest=21 active=1;4    guest=22 active=0";
    // Deactivate, delete and grant are POST requests to sub-paths with an empty JSON object as
    // body.
    QTest::newRow("deactivateGuestInvite") << "deactivateGuestInvite" << QByteArray("POST")
        << QByteArray("/admin/guest-invites/1/deactivate") << QByteArray("{}") << "1 Gunn Gjest guest=4 active=0";
    QTest::newRow("deleteGuestInvite") << "deleteGuestInvite" << QByteArray("POST")
        << QByteArray("/admin/guest-invites/1/delete") << QByteArray("{}") << "ok";
    // Granting full access returns the guest's user, now with guest=0 and no admin level.
    QTest::newRow("grantGuestFullAccess") << "grantGuestFullAccess" << QByteArray("POST")
        << QByteArray("/admin/guest-invites/1/grant-full-access") << QByteArray("{}")
        << "4 Gunn Gjest <gjest@ekstern.no> / admin=- active=1 guest=0";
    QTest::newRow("fetchGuestInviteSettings") << "fetchGuestInviteSettings" << QByteArray("GET")
        << QByteArray("/admin/guest-invite-settings") << QByteArray() << "true";
    QTest::newRow("updateGuestInviteSettings") << "updateGuestInviteSettings false" << QByteArray("PUT")
        << QByteArray("/admin/guest-invite-settings") << QByteArray(R"({"enabled":false})") << "false";
    // Seeded scopes with an empty lpg or an empty lbu are still listed, as "GRLU/" and "/4102".
    QTest::newRow("fetchAiFeatureSettings") << "fetchAiFeatureSettings" << QByteArray("GET")
        << QByteArray("/admin/ai-feature-settings") << QByteArray() << "GRKE/4105,GRLU/,/4102";
    QTest::newRow("updateAiFeatureSettings") << "updateAiFeatureSettings" << QByteArray("PUT")
        << QByteArray("/admin/ai-feature-settings")
        << QByteArray(R"({"enabled_scopes":[{"lbu":"LBU2","lpg":"VVS"},{"lbu":"LBU1","lpg":"Elektro"}]})")
        << "LBU2/VVS,LBU1/Elektro";
    // Space becomes "+", the slash %2F and the letter its UTF-8 bytes, in both query values.
    QTest::newRow("fetchVekDocumentDefaults encodes both") << "fetchVekDocumentDefaults" << QByteArray("GET")
        << QByteArray("/admin/vek-document-defaults?lbu=LBU+1&lpg=El%2FVVS+%C3%A6") << QByteArray() << "{}";
    // The fields are sent inside document_fields, after lbu and lpg, in the order they were given.
    QTest::newRow("updateVekDocumentDefaults") << "updateVekDocumentDefaults" << QByteArray("POST")
        << QByteArray("/admin/vek-document-defaults")
        << QByteArray(R"({"lbu":"LBU1","lpg":"Elektro","document_fields":{"tittel":"Plan","ansvarlig":"Ola"}})") << "ok";
    // Blank and absent years read the same overview as the given year, since the server ignores a
    // missing year here.
    const QString abra = QStringLiteral("3 10/2 {Arbeid i høyden 3 10/2 [Sikring:3/0]}");
    QTest::newRow("abra statistics 2024") << "fetchAbraStatistics 2024" << QByteArray("GET")
        << QByteArray("/admin/abra-statistics?year=2024") << QByteArray() << abra;
    QTest::newRow("abra statistics blank year") << "fetchAbraStatistics blank" << QByteArray("GET")
        << QByteArray("/admin/abra-statistics") << QByteArray() << abra;
    QTest::newRow("abra statistics no year") << "fetchAbraStatistics none" << QByteArray("GET")
        << QByteArray("/admin/abra-statistics") << QByteArray() << abra;
    // The padded year is sent as "+2024", which matches no stored year, so the overview is empty.
    QTest::newRow("work permits untrimmed year") << "fetchWorkPermitStatistics padded" << QByteArray("GET")
        << QByteArray("/admin/work-permit-statistics?year=+2024") << QByteArray() << "0/0 {}";
    QTest::newRow("work permits 2024") << "fetchWorkPermitStatistics 2024" << QByteArray("GET")
        << QByteArray("/admin/work-permit-statistics?year=2024") << QByteArray() << "4/3 {'Varmearbeider' 4/3}";
    // A year with no documents gives a zero overview, not an error.
    QTest::newRow("documents year without data") << "fetchVekDocumentStatistics 2023" << QByteArray("GET")
        << QByteArray("/admin/vek-document-statistics?year=2023") << QByteArray() << "0 {} []";
    QTest::newRow("documents every year") << "fetchVekDocumentStatistics none" << QByteArray("GET")
        << QByteArray("/admin/vek-document-statistics") << QByteArray()
        << "1 {'Ola Nordmann' 1 []} ['Trafo Nord' 'VEK-plan.docx' 2024-03-01T10:00:00.000Z]";
}

void AdminTest::requests()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(QString, result);
    ServerFixture fx;
    fx.signIn(1);
    QCOMPARE(callOperation(op), result);
    // Exactly one request per operation: no retries and no extra fetches after a write.
    QCOMPARE(fx.server.requests().size(), 1);
    const RecordedRequest &r = fx.server.lastRequest();
    QCOMPARE(r.method, method);
    QCOMPARE(r.target, target);
    QCOMPARE(r.body, body);
}

// Scripted answers: how each operation reads what the server says.
void AdminTest::answers_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    // An empty answer is scripted as a response with no body at all, for 204 and error rows.
    QTest::addColumn<QByteArray>("answer"); // empty: no body
    QTest::addColumn<QString>("result");

    // The message for an answer of the wrong JSON kind, such as an object where a list is expected
    // or the reverse.
    const QString unexpected = QStringLiteral("ApiException: Uventet svar fra serveren.");
    const QByteArray user = R"({"id":7,"full_name":"A","email":"a@b","admin":null})";
    const QByteArray invite = R"({"id":5,"job_id":1,"guest_user_id":9,"guest_name":"G","is_active":true})";
    auto row = [](const char *name, const char *op, const char *method, const char *path, int status,
                  const QByteArray &answer, const QString &result) {
        QTest::newRow(name) << QString(op) << QByteArray(method) << QString(path) << status << answer << result;
    };

    // Ids in the answer's own order, not sorted.
    row("users in server order", "fetchUsers", "GET", "/admin/users", 200,
        R"([{"id":9},{"id":2},{"id":5}])", "9,2,5");
    // One entry that is not an object fails the whole list; invites below skip such entries
    // instead.
    row("users: one entry not an object fails all", "fetchUsers", "GET", "/admin/users", 200,
        "[" + user + R"(,"x"])", "JsonTypeError");
    row("users: an entry without id fails all", "fetchUsers", "GET", "/admin/users", 200,
        "[" + user + R"(,{"full_name":"B"}])", "JsonTypeError");
    row("users: an object answer", "fetchUsers", "GET", "/admin/users", 200, "{}", unexpected);
    // Absent fields read as empty or 0: is_active missing gives active=0.
    row("created user read back", "createUser", "POST", "/admin/users", 200, user,
        "7 A <a@b> / admin=- active=0 guest=0");
    // Stored; an answer that does not read as a user gives the user as sent.
    row("created user: admin level as text", "createUser", "POST", "/admin/users", 200,
        R"({"id":7,"admin":"2"})", "0 Nina Ny <nina@rezed.no> LBU2/VVS admin=3 active=1 guest=0");
    // The server's detail text becomes the error message.
    row("user refused with detail", "createUser", "POST", "/admin/users", 400,
        R"({"detail":"E-postadressen er allerede i bruk."})", "ApiException: E-postadressen er allerede i bruk.");
    // A 204 with no body counts as done.
    row("delete user: no body", "deleteUser", "DELETE", "/admin/users/3", 204, {}, "ok");
    // The number, null and text entries are skipped; only the one object is read.
    row("invites: entries that are not objects skipped", "fetchGuestInvites", "GET", "/admin/guest-invites", 200,
        "[3," + invite + R"(,null,"x"])", "5 G guest=9 active=1");
    // Skipping covers only non-objects: an object missing guest_user_id fails the whole list.
    row("invites: a bad invite fails", "fetchGuestInvites", "GET", "/admin/guest-invites", 200,
        R"([{"id":5,"job_id":1}])", "JsonTypeError");
    // The result follows the answer: an answer still marked active reads as active=1.
    row("deactivated invite read back", "deactivateGuestInvite", "POST", "/admin/guest-invites/1/deactivate", 200,
        invite, "5 G guest=9 active=1");
    row("delete invite: an empty answer is done", "deleteGuestInvite", "POST", "/admin/guest-invites/1/delete", 204,
        {}, "ok");
    row("delete invite: content not read", "deleteGuestInvite", "POST", "/admin/guest-invites/1/delete", 200,
        R"({"anything":[1]})", "ok");
    row("granted guest read back", "grantGuestFullAccess", "POST", "/admin/guest-invites/1/grant-full-access", 200,
        user, "7 A <a@b> / admin=- active=0 guest=0");
    // An absent or null enabled reads as on; only a real boolean false turns it off.
    row("guest switch: {} is on", "fetchGuestInviteSettings", "GET", "/admin/guest-invite-settings", 200, "{}", "true");
    row("guest switch: null is on", "fetchGuestInviteSettings", "GET", "/admin/guest-invite-settings", 200,
        R"({"enabled":null})", "true");
    row("guest switch: off", "fetchGuestInviteSettings", "GET", "/admin/guest-invite-settings", 200,
        R"({"enabled":false})", "false");
    // A text value fails even when it spells a boolean.
    row("guest switch: text fails", "fetchGuestInviteSettings", "GET", "/admin/guest-invite-settings", 200,
        R"({"enabled":"false"})", "JsonTypeError");
    // With no enabled key in the answer, the value sent is returned.
    row("guest switch set off, answer {}", "updateGuestInviteSettings false", "PUT", "/admin/guest-invite-settings",
        200, "{}", "false");
    // When the answer holds enabled, it wins over the value sent.
    row("guest switch set off, answer on", "updateGuestInviteSettings false", "PUT", "/admin/guest-invite-settings",
        200, R"({"enabled":true})", "true");
    row("guest switch set on, answer off", "updateGuestInviteSettings true", "PUT", "/admin/guest-invite-settings",
        200, R"({"enabled":false})", "false");
    // 1 is not read as true: a number fails.
    row("guest switch set: number fails", "updateGuestInviteSettings true", "PUT", "/admin/guest-invite-settings",
        200, R"({"enabled":1})", "JsonTypeError");
    // enabled_scopes that is not an array, or is absent, gives no scopes.
    row("AI scopes: text gives none", "fetchAiFeatureSettings", "GET", "/admin/ai-feature-settings", 200,
        R"({"enabled_scopes":"x"})", "");
    row("AI scopes: absent gives none", "fetchAiFeatureSettings", "GET", "/admin/ai-feature-settings", 200, "{}", "");
    // Non-object entries are skipped, a number is read as text and null as empty, which gives
    // "LBU9/7,/".
    row("AI scopes: text entry skipped, number as text", "fetchAiFeatureSettings", "GET", "/admin/ai-feature-settings",
        200, R"({"enabled_scopes":["x",{"lbu":"LBU9","lpg":7},{"lbu":null}]})", "LBU9/7,/");
    // When the answer holds no array, the list sent is returned.
    row("AI scopes set: text answer gives the list sent", "updateAiFeatureSettings", "PUT", "/admin/ai-feature-settings",
        200, R"({"enabled_scopes":"x"})", "LBU2/VVS,LBU1/Elektro");
    row("AI scopes set: no key gives the list sent", "updateAiFeatureSettings", "PUT", "/admin/ai-feature-settings",
        200, "{}", "LBU2/VVS,LBU1/Elektro");
    // An array in the answer wins, even an empty one; its non-object entries are dropped.
    row("AI scopes set: answer's array wins", "updateAiFeatureSettings", "PUT", "/admin/ai-feature-settings",
        200, R"({"enabled_scopes":[1,{"lbu":"A","lpg":"B"}]})", "A/B");
    row("AI scopes set: empty array wins", "updateAiFeatureSettings", "PUT", "/admin/ai-feature-settings",
        200, R"({"enabled_scopes":[]})", "");
    // Only document_fields is read, kept whole and in the server's key order; other keys such as
    // lbu are ignored.
    row("defaults: fields in their order", "fetchVekDocumentDefaults", "GET", "/admin/vek-document-defaults", 200,
        R"({"lbu":"x","document_fields":{"b":1,"a":{"c":[2]}}})", R"({"b":1,"a":{"c":[2]}})");
    // Fields that are not an object read as an empty object, as do absent fields.
    row("defaults: fields not an object", "fetchVekDocumentDefaults", "GET", "/admin/vek-document-defaults", 200,
        R"({"document_fields":["a"]})", "{}");
    row("defaults: no fields", "fetchVekDocumentDefaults", "GET", "/admin/vek-document-defaults", 200, "{}", "{}");
    row("ABRA statistics: a text in abras fails", "fetchAbraStatistics none", "GET", "/admin/abra-statistics", 200,
        R"({"abras":["x"]})", "JsonTypeError");
    // 3.0 fails: counts must be JSON integers, even when the value is whole.
    row("ABRA statistics: 3.0 fails", "fetchAbraStatistics none", "GET", "/admin/abra-statistics", 200,
        R"({"total_ok":3.0})", "JsonTypeError");
    row("ABRA statistics: a list answer", "fetchAbraStatistics none", "GET", "/admin/abra-statistics", 200,
        "[]", unexpected);
    // Work permit reading is lenient: the text entry is skipped, the title is trimmed and counts
    // are cut toward zero, so 2.9 gives 2 and 3.7 gives 3, while a missing completed count is 0.
    row("work permits: lenient list, cut numbers", "fetchWorkPermitStatistics 2024", "GET",
        "/admin/work-permit-statistics", 200,
        R"({"checklists":["x",{"checklist_title":"  Alenearbeid ","usage_count":2.9}],"total_used_checklists":3.7})",
        "3/0 {'Alenearbeid' 2/0}");
    // A 500 with no body gives the fixed server-error message with the status.
    row("statistics server error", "fetchVekDocumentStatistics none", "GET", "/admin/vek-document-statistics", 500,
        {}, "ApiException: Serverfeil (500).");
}

void AdminTest::answers()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, result);
    ServerFixture fx;
    fx.signIn(1);
    // Replaces the server's handling of this method and path with the scripted answer.
    fx.server.script(method, path, answer.isEmpty() ? StandinResponse::empty(status)
                                                    : StandinResponse::raw(answer, status, "application/json"));
    QCOMPARE(callOperation(op), result);
    // The scripted answer is read once; a second request would mean the client retried.
    QCOMPARE(fx.server.requests().size(), 1);
}

void AdminTest::documentDefaultsPostThenPut_data()
{
    QTest::addColumn<int>("postStatus");
    QTest::addColumn<QByteArray>("postAnswer");
    // A status here scripts the PUT's answer; 0 leaves the PUT to the server, which stores the
    // fields.
    QTest::addColumn<int>("putStatus"); // 0: the stand-in stores it
    QTest::addColumn<int>("puts");
    QTest::addColumn<QString>("result");

    // A failed POST whose message holds "not found" is followed by one PUT with the same body, and
    // the PUT's result is the outcome.
    QTest::newRow("404 Not Found") << 404 << QByteArray(R"({"detail":"Not Found"})") << 0 << 1 << "ok";
    // The match ignores case and works with any status, such as 400.
    QTest::newRow("not found in any case") << 400 << QByteArray(R"({"detail":"Standarder NOT FOUND for enheten"})")
                                           << 0 << 1 << "ok";
    // A plain-text body is matched too.
    QTest::newRow("plain-text not found") << 404 << QByteArray("not found") << 0 << 1 << "ok";
    QTest::newRow("PUT failure raised") << 404 << QByteArray(R"({"detail":"Not Found"})") << 500 << 1
                                        << "ApiException: Serverfeil (500).";
    // Other failures are raised at once, with no PUT.
    QTest::newRow("server error, no PUT") << 500 << QByteArray() << 0 << 0 << "ApiException: Serverfeil (500).";
    QTest::newRow("other detail, no PUT") << 422 << QByteArray(R"({"detail":"Ugyldige felt."})") << 0 << 0
                                          << "ApiException: Ugyldige felt.";
    // A 404 alone does not trigger the PUT; the message must contain the text.
    QTest::newRow("404 without not-found text") << 404 << QByteArray(R"({"detail":"Finnes ikke"})") << 0 << 0
                                                << "ApiException: Finnes ikke";
    // Any 2xx ends the call, whatever the body holds.
    QTest::newRow("any 2xx answer is done, no PUT") << 200 << QByteArray("[]") << 0 << 0 << "ok";
}

void AdminTest::documentDefaultsPostThenPut()
{
    QFETCH(int, postStatus);
    QFETCH(QByteArray, postAnswer);
    QFETCH(int, putStatus);
    QFETCH(int, puts);
    QFETCH(QString, result);
    ServerFixture fx;
    fx.signIn(1);
    const QString path = QStringLiteral("/admin/vek-document-defaults");
    // The content type follows the first byte, so JSON details arrive as JSON and the plain "not
    // found" row as text.
    fx.server.script("POST", path, postAnswer.isEmpty() ? StandinResponse::empty(postStatus)
                                   : StandinResponse::raw(postAnswer, postStatus,
                                                          postAnswer.startsWith('{') || postAnswer.startsWith('[')
                                                              ? "application/json" : "text/plain"));
    // Scripts the PUT only for rows that give it a status.
    if (putStatus)
        fx.server.script("PUT", path, StandinResponse::empty(putStatus));
    QCOMPARE(callOperation("updateVekDocumentDefaults"), result);
    QCOMPARE(fx.server.requestsTo("POST", path).size(), 1);
    const auto putRequests = fx.server.requestsTo("PUT", path);
    QCOMPARE(putRequests.size(), puts);
    // The fallback repeats the POST body byte for byte.
    if (puts)
        QCOMPARE(putRequests.first().body, fx.server.requestsTo("POST", path).first().body);
    // After a fallback that succeeded, reading the defaults back shows the PUT really stored the
    // fields.
    if (result == "ok" && puts) { // the stand-in stored what the PUT sent
        AdminApi api;
        QCOMPARE(str(await(api.fetchVekDocumentDefaults("LBU1", "Elektro"))), QString(R"({"tittel":"Plan","ansvarlig":"Ola"})"));
    }
}

// The statistics wait 180 s, longer than the default 30 s: at this scale 3.6 s and 0.6 s.
void AdminTest::statisticsTimeOut_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("timesOut");
    // 1000 ms is past the scaled 0.6 s default but within the scaled 3.6 s, so the statistics
    // answer in time while fetchUsers times out; 4000 ms is past 3.6 s.
    QTest::newRow("ABRA past the default") << "fetchAbraStatistics none" << "/admin/abra-statistics" << 1000 << false;
    QTest::newRow("work permits past the default") << "fetchWorkPermitStatistics 2024" << "/admin/work-permit-statistics" << 1000 << false;
    QTest::newRow("documents past the default") << "fetchVekDocumentStatistics none" << "/admin/vek-document-statistics" << 1000 << false;
    QTest::newRow("ABRA past 180 s") << "fetchAbraStatistics none" << "/admin/abra-statistics" << 4000 << true;
    QTest::newRow("users past the default") << "fetchUsers" << "/admin/users" << 1000 << true;
}

void AdminTest::statisticsTimeOut()
{
    QFETCH(QString, op);
    QFETCH(QString, path);
    QFETCH(int, delayMs);
    QFETCH(bool, timesOut);
    TimeoutScale shortTimeouts(0.02);
    ServerFixture fx;
    fx.signIn(1);
    // fetchUsers expects a list and the statistics an object, so an answer that arrives in time
    // reads without error.
    StandinResponse slow = StandinResponse::json(op == "fetchUsers" ? Json::array() : Json::object());
    slow.delayMs = delayMs;
    fx.server.script("GET", path, slow);
    const QString result = callOperation(op);
    // Only the timeout message counts; any other result, success included, counts as no timeout.
    QCOMPARE(result == QStringLiteral("ApiException: ") + ApiClient::timeoutText(), timesOut);
}

void AdminTest::adminRights_data()
{
    // Ids are the server's seeded users: 1 is an Admin 2, 2 a project leader, 3 has no admin
    // level, 4 is a guest.
    QTest::addColumn<int>("userId"); // 0: not signed in
    QTest::addColumn<QString>("result");
    const QString refused = QStringLiteral("ApiException: Krever administratortilgang.");
    QTest::newRow("Admin 2") << 1 << "true";
    QTest::newRow("project leader") << 2 << refused;
    QTest::newRow("no admin level") << 3 << refused;
    QTest::newRow("guest") << 4 << refused;
    // Without a sign-in the server refuses with its own message, not the admin one.
    QTest::newRow("not signed in") << 0 << "ApiException: Not authenticated";
}

void AdminTest::adminRights()
{
    QFETCH(int, userId);
    QFETCH(QString, result);
    ServerFixture fx;
    // Signs in only for a nonzero id, so row 0 calls with no session.
    if (userId)
        fx.signIn(userId);
    QCOMPARE(callOperation("fetchGuestInviteSettings"), result);
    // Refused callers are also refused writes: the seeded user count stays 4 and guest invites
    // stay enabled.
    if (result != "true") {
        // Nothing changes for a refused caller.
        QVERIFY(callOperation("deleteUser").startsWith("ApiException"));
        QVERIFY(callOperation("updateGuestInviteSettings false").startsWith("ApiException"));
        QCOMPARE(fx.server.data()["users"].size(), size_t(4));
        QVERIFY(fx.server.data()["admin"]["guest_invites_enabled"] == Json(true));
    }
}

void AdminTest::levelOneCannotAssignLevels()
{
    ServerFixture fx;
    fx.signIn(1);
    AdminApi api;
    // The Admin 2 creates a level 1 admin; the returned profile shows the level was stored.
    const UserProfile levelOne = await(api.createUser("Ada En", "ada@rezed.no", "pw1", "LBU1", "Elektro", 1));
    QCOMPARE(levelOne.admin, std::optional<std::int64_t>(1));

    // From here calls are made as the level 1 user.
    fx.signIn(levelOne.id);
    // A user of their own level is fine; any level is not.
    const UserProfile worker = await(api.createUser("Bo To", "bo@rezed.no", "pw2", "LBU1", "Elektro", 0));
    QCOMPARE(userText(worker), QString("%1 Bo To <bo@rezed.no> LBU1/Elektro admin=0 active=1 guest=0").arg(worker.id));
    const QString refused = QStringLiteral("ApiException: Kun Admin 2 kan endre adminnivå.");
    // Asking for level 2 is refused, as is raising a user to level 3 below.
    QCOMPARE(outcome([&] { return userText(await(api.createUser("C", "c@rezed.no", "pw", "", "", 2))); }), refused);
    QCOMPARE(outcome([&] { return userText(await(api.updateUser(worker.id, "Bo", "bo@rezed.no", std::nullopt, "LBU1", "Elektro", 3))); }), refused);
    // Changing a project leader's other fields keeps the level and is allowed.
    QCOMPARE(outcome([&] { return userText(await(api.updateUser(2, "Kari P", "kari@rezed.no", std::nullopt, "LBU1", "Elektro", 3))); }),
             QString("2 Kari P <kari@rezed.no> LBU1/Elektro admin=3 active=1 guest=0"));
}

void AdminTest::usersAndInvitesKeepState()
{
    ServerFixture fx;
    fx.signIn(1);
    AdminApi api;
    const UserProfile created = await(api.createUser("Nina Ny", "nina@rezed.no", "hemmelig", "LBU2", "VVS", 0));
    // The email differs only in case and is still refused as already in use.
    QCOMPARE(outcome([&] { return userText(await(api.createUser("Dup", "NINA@rezed.no", "x", "", "", 0))); }),
             QString("ApiException: E-postadressen er allerede i bruk."));
    await(api.updateUser(created.id, "Nina N", "nina@rezed.no", QString("nytt"), "LBU2", "VVS", 0));
    // Updating with no password keeps the one set just before, as the stored _password shows.
    await(api.updateUser(created.id, "Nina N", "nina@rezed.no", std::nullopt, "LBU2", "VVS", 0));
    // Points into the server's stored users to read fields the client never returns.
    Json *stored = nullptr;
    for (Json &u : fx.server.data()["users"])
        if (u["id"] == created.id)
            stored = &u;
    QVERIFY(stored);
    QCOMPARE(str((*stored)["_password"]), QString(R"("nytt")"));
    QCOMPARE(str((*stored)["full_name"]), QString(R"("Nina N")"));

    QStringList ids;
    for (const UserProfile &u : await(api.fetchUsers()))
        ids << QString::number(u.id);
    // The new user is listed after the seeded ids 1 to 4.
    QCOMPARE(ids.join(u','), QString("1,2,3,4,%1").arg(created.id));
    await(api.deleteUser(created.id));
    // Deleting the same user again fails, and the list is back to the four seeded users.
    QCOMPARE(outcome([&] { await(api.deleteUser(created.id)); return QString("ok"); }),
             QString("ApiException: Brukeren finnes ikke."));
    QCOMPARE(await(api.fetchUsers()).size(), 4);

    // Deactivating returns the invite as stored, and a later list shows the same state.
    QCOMPARE(await(api.deactivateGuestInvite(1)).value().isActive, false);
    QCOMPARE(inviteText(await(api.fetchGuestInvites()).value(0)), QString("1 Gunn Gjest guest=4 active=0"));
    // Invite 1 belongs to user 4; granting full access makes that user a non-guest.
    QCOMPARE(await(api.grantGuestFullAccess(1)).value().isGuest, false);
    auto inviteIds = [&] {
        QStringList ids;
        for (const GuestJobInvite &i : await(api.fetchGuestInvites()))
            ids << QString::number(i.id);
        return ids.join(u',');
    };
    // The full user's invitations are gone.
    QCOMPARE(inviteIds(), QString("3,4"));
    // Deleting invite 3 leaves only invite 4.
    await(api.deleteGuestInvite(3));
    QCOMPARE(inviteIds(), QString("4"));
    // A deleted invite can no longer be deactivated.
    QCOMPARE(outcome([&] { return inviteText(await(api.deactivateGuestInvite(3)).value()); }),
             QString("ApiException: Invitasjonen finnes ikke."));
    // A guest who is no listed user joins the list with full access.
    QCOMPARE(userText(await(api.grantGuestFullAccess(4)).value()),
             QString("22 Maria Leverandør <maria@leverandor.no> / admin=- active=1 guest=0"));
    // The guest of invite 4 is added to the users as id 22, at the end of the list.
    QCOMPARE(await(api.fetchUsers()).last().id, std::int64_t(22));
    // Granting access also removed invite 4, so no invites remain.
    QCOMPARE(inviteIds(), QString());
}

void AdminTest::settingsKeepState()
{
    ServerFixture fx;
    fx.signIn(1);
    AdminApi api;
    // The value returned is also what a later fetch reads.
    QCOMPARE(await(api.updateGuestInviteSettings(false)), false);
    QCOMPARE(await(api.fetchGuestInviteSettings()), false);
    QCOMPARE(scopesText(await(api.updateAiFeatureSettings({{"LBU3", "Bygg"}}))), QString("LBU3/Bygg"));
    QCOMPARE(scopesText(await(api.fetchAiFeatureSettings())), QString("LBU3/Bygg"));
    // An empty list clears all scopes.
    QCOMPARE(scopesText(await(api.updateAiFeatureSettings({}))), QString());
    QCOMPARE(scopesText(await(api.fetchAiFeatureSettings())), QString());

    await(api.updateVekDocumentDefaults(Json{{"a", 1}}, "LBU 1", "El/VVS æ"));
    // The second update replaces the fields whole, so only "b" remains.
    await(api.updateVekDocumentDefaults(Json{{"b", 2}}, "LBU 1", "El/VVS æ"));
    QCOMPARE(str(await(api.fetchVekDocumentDefaults("LBU 1", "El/VVS æ"))), QString(R"({"b":2})"));
    // Defaults are kept per lbu and lpg pair: another lpg reads as empty.
    QCOMPARE(str(await(api.fetchVekDocumentDefaults("LBU 1", "El"))), QString("{}"));
}

void AdminTest::queryEncoding_data()
{
    QTest::addColumn<QString>("year"); // "<none>" for no year
    QTest::addColumn<QString>("query");
    QTest::newRow("none") << "<none>" << "";
    // Empty, whitespace-only and byte-order-mark-only years all give no query at all.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks") << " \t " << "";
    QTest::newRow("byte-order mark only") << QString(QChar(0xFEFF)) << "";
    QTest::newRow("year") << "2024" << "?year=2024";
    // A year with other text is not trimmed: its blanks are sent as "+".
    QTest::newRow("untrimmed encoded") << " 2024 " << "?year=+2024+";
    // These marks pass unencoded.
    QTest::newRow("kept marks") << "aZ09-_.!~*'()" << "?year=aZ09-_.!~*'()";
    // Reserved bytes are percent-encoded, "+" as %2B, so a literal plus differs from an encoded
    // blank.
    QTest::newRow("reserved bytes") << "a&b=c?d/e+f%g#h" << "?year=a%26b%3Dc%3Fd%2Fe%2Bf%25g%23h";
    // Non-ASCII letters are sent as percent-encoded UTF-8, and the blank as "+".
    QTest::newRow("utf-8 capitals") << "Høy æ" << "?year=H%C3%B8y+%C3%A6";
    // Tab and newline are percent-encoded, not turned into "+".
    QTest::newRow("tab and newline") << "1\t2\n" << "?year=1%092%0A";
}

void AdminTest::queryEncoding()
{
    QFETCH(QString, year);
    QFETCH(QString, query);
    const std::optional<QString> value = year == "<none>" ? std::nullopt : std::optional<QString>(year);
    // A static call: the query is built without a client or server.
    QCOMPARE(AdminApi::yearQuery(value), query);
}

// The reading rules of the statistics models.
void AdminTest::models_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("result");

    auto abra = [](const char *name, const QByteArray &json, const QString &result) {
        QTest::newRow(name) << "abra" << json << result;
    };
    abra("abra: empty object", "{}", "0 0/0 {}");
    // Nulls read like absent keys.
    abra("abra: nulls", R"({"total_confirmed_abras":null,"abras":null})", "0 0/0 {}");
    // Titles are kept as sent, blanks included, and an empty point object reads as an empty label
    // with 0/0.
    abra("abra: full", R"({"total_confirmed_abras":2,"total_ok":5,"total_na":1,"abras":[{"abra_title":" Løft ","approval_count":2,"ok_count":5,"na_count":1,"points":[{"label":"A","ok_count":1,"na_count":0},{}]}]})",
         "2 5/1 { Løft  2 5/1 [A:1/0 :0/0]}");
    abra("abra: 3.0 fails", R"({"total_ok":3.0})", "JsonTypeError");
    abra("abra: text count fails", R"({"abras":[{"ok_count":"3"}]})", "JsonTypeError");
    abra("abra: abras a text fails", R"({"abras":"x"})", "JsonTypeError");
    abra("abra: abras an object fails", R"({"abras":{}})", "JsonTypeError");
    // In the ABRA model a non-object anywhere in the lists fails, unlike the lenient work permit
    // list.
    abra("abra: a text among abras fails", R"({"abras":[{},"x"]})", "JsonTypeError");
    abra("abra: a null among points fails", R"({"abras":[{"points":[null]}]})", "JsonTypeError");
    abra("abra: title a number fails", R"({"abras":[{"abra_title":5}]})", "JsonTypeError");
    abra("abra: point label a number fails", R"({"abras":[{"points":[{"label":1}]}]})", "JsonTypeError");
    // The whole answer must be an object.
    abra("abra: not an object", "[]", "JsonTypeError");

    auto permits = [](const char *name, const QByteArray &json, const QString &result) {
        QTest::newRow(name) << "permits" << json << result;
    };
    permits("permits: empty object", "{}", "0/0 {}");
    // Totals are cut toward zero, so 3.7 gives 3 and -2.5 gives -2.
    permits("permits: cut numbers", R"({"total_used_checklists":3.7,"total_completed_checklists":-2.5})", "3/-2 {}");
    // The title is trimmed, newline included, and 1.99 gives 1.
    permits("permits: a text and one object", R"({"checklists":["x",{"checklist_title":" Varmearbeider\n","usage_count":4,"completed_count":1.99}]})",
            "0/0 {'Varmearbeider' 4/1}");
    // A checklists value that is not an array reads as no checklists.
    permits("permits: checklists a text", R"({"checklists":"x"})", "0/0 {}");
    permits("permits: checklists an object", R"({"checklists":{"a":{}}})", "0/0 {}");
    // Numbers given as text, and booleans, still fail.
    permits("permits: total a text fails", R"({"total_used_checklists":"3"})", "JsonTypeError");
    permits("permits: title a number fails", R"({"checklists":[{"checklist_title":3}]})", "JsonTypeError");
    permits("permits: count a bool fails", R"({"checklists":[{"usage_count":true}]})", "JsonTypeError");

    auto documents = [](const char *name, const QByteArray &json, const QString &result) {
        QTest::newRow(name) << "documents" << json << result;
    };
    documents("documents: empty object", "{}", "0 {} []");
    // Lenient lists: the number and null entries and the text documents are skipped, names and
    // filenames are trimmed, 2.5 gives 2, and user_id 3.0 is accepted.
    documents("documents: lenient lists", R"({"total_documents":2.5,"generators":[1,{"user_name":" Ola ","user_id":3.0,"document_count":2,"documents":"x"}],"documents":[null,{"filename":" a.docx ","job_title":"J"}]})",
              "2 {'Ola' 2 []} ['J' 'a.docx' -]");
    // A time without a zone is read as local time and printed without Z.
    documents("documents: nested documents", R"({"generators":[{"documents":[{"filename":"b.docx","created_at":"2024-05-01T08:30:00"},"x"]}]})",
              "0 {'' 0 ['' 'b.docx' 2024-05-01T08:30:00.000]} []");
    documents("documents: generators not a list", R"({"generators":{},"documents":"x"})", "0 {} []");
    // Empty, blank, numeric, unreadable and space-led times all read as no time; the text is not
    // trimmed first.
    documents("documents: created_at empty", R"({"documents":[{"created_at":""}]})", "0 {} ['' '' -]");
    documents("documents: created_at blank", R"({"documents":[{"created_at":"  "}]})", "0 {} ['' '' -]");
    documents("documents: created_at a number", R"({"documents":[{"created_at":20240101}]})", "0 {} ['' '' -]");
    documents("documents: created_at unreadable", R"({"documents":[{"created_at":"i går"}]})", "0 {} ['' '' -]");
    documents("documents: created_at not trimmed", R"({"documents":[{"created_at":" 2024-01-02T03:04:05Z"}]})", "0 {} ['' '' -]");
    // A time with an offset is converted to UTC.
    documents("documents: created_at with zone", R"({"documents":[{"created_at":"2024-01-02T03:04:05+02:00"}]})",
              "0 {} ['' '' 2024-01-02T01:04:05.000Z]");
    // Keys that are not printed are still checked for type; these pass.
    documents("documents: unkept keys of their kind", R"({"documents":[{"id":1,"job_id":2.0,"user_id":null,"user_name":"U"}]})",
              "0 {} ['' '' -]");
    // A wrong kind in any of these keys fails the whole overview.
    documents("documents: id a text fails", R"({"documents":[{"id":"1"}]})", "JsonTypeError");
    documents("documents: user_name a number fails", R"({"documents":[{"user_name":1}]})", "JsonTypeError");
    documents("documents: generator user_id a text fails", R"({"generators":[{"user_id":"3"}]})", "JsonTypeError");
    documents("documents: total a text fails", R"({"total_documents":"2"})", "JsonTypeError");
    documents("documents: filename a number fails", R"({"documents":[{"filename":1}]})", "JsonTypeError");
}

void AdminTest::models()
{
    QFETCH(QString, model);
    QFETCH(QByteArray, json);
    QFETCH(QString, result);
    // Parsed outside outcome, so only the model reader's errors become the result.
    const Json value = json::parse(json);
    const QString read = outcome([&]() -> QString {
        if (model == "abra")
            return abraText(AbraStatisticsOverview::fromJson(value));
        if (model == "permits")
            return permitText(WorkPermitStatisticsOverview::fromJson(value));
        return documentsText(VekDocumentStatisticsOverview::fromJson(value));
    });
    QCOMPARE(read, result);
    // The empty overview prints like an empty object on every row.
    QCOMPARE(documentsText(VekDocumentStatisticsOverview::empty()), QString("0 {} []"));
}

void AdminTest::inviteAndScopeReading_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("result");
    // "now" stands for a time the reader filled with the current local time.
    const QString now = QStringLiteral("now");
    QTest::newRow("invite full") << "invite"
        << QByteArray(R"({"id":5,"job_id":1,"job_title":"T","customer":"C","project_number":"P","invited_by_name":"I","guest_user_id":9,"guest_name":"G","company":"Co","guest_email":"g@x","expires_at":"2030-01-01T00:00:00Z","is_active":true,"created_at":"2024-01-01T10:00:00"})")
        << "5 T C P I 9 G Co g@x 2030-01-01T00:00:00.000Z 1 2024-01-01T10:00:00.000";
    // Missing texts read as empty, is_active as 0, and a null expires_at or unreadable created_at
    // as the current time.
    QTest::newRow("invite defaults") << "invite" << QByteArray(R"({"id":5,"job_id":1,"guest_user_id":9,"expires_at":null,"created_at":"x"})")
        << "5     9    now 0 now";
    // job_id is required; 9.0 for an id, a number for a time or text for the flag each fail.
    QTest::newRow("invite: job_id missing") << "invite" << QByteArray(R"({"id":5,"guest_user_id":9})") << "JsonTypeError";
    QTest::newRow("invite: guest_user_id 9.0") << "invite" << QByteArray(R"({"id":5,"job_id":1,"guest_user_id":9.0})") << "JsonTypeError";
    QTest::newRow("invite: expires_at a number") << "invite" << QByteArray(R"({"id":5,"job_id":1,"guest_user_id":9,"expires_at":1})") << "JsonTypeError";
    QTest::newRow("invite: is_active a text") << "invite" << QByteArray(R"({"id":5,"job_id":1,"guest_user_id":9,"is_active":"true"})") << "JsonTypeError";
    // toJson writes both keys, lbu first.
    QTest::newRow("scope texts") << "scope" << QByteArray(R"({"lbu":"LBU1","lpg":"El"})") << R"(LBU1/El {"lbu":"LBU1","lpg":"El"})";
    // Values of other kinds are kept as their text, so true gives "true" and 12 gives "12".
    QTest::newRow("scope other kinds as text") << "scope" << QByteArray(R"({"lpg":12,"lbu":true})") << R"(true/12 {"lbu":"true","lpg":"12"})";
    // Null and absent values read as empty and are written back as empty strings.
    QTest::newRow("scope absent and null") << "scope" << QByteArray(R"({"lbu":null})") << R"(/ {"lbu":"","lpg":""})";
}

void AdminTest::inviteAndScopeReading()
{
    QFETCH(QString, model);
    QFETCH(QByteArray, json);
    QFETCH(QString, result);
    const Json value = json::parse(json);
    // Taken before reading, with the after time taken once reading ends, so a filled-in time falls
    // between them.
    const DateTime before = DateTime::nowLocal();
    const QString read = outcome([&]() -> QString {
        if (model == "scope") {
            const AiFeatureScope scope = AiFeatureScope::fromJson(value);
            return scope.lbu + u'/' + scope.lpg + u' ' + str(scope.toJson());
        }
        const GuestJobInvite i = GuestJobInvite::fromJson(value);
        const DateTime after = DateTime::nowLocal();
        auto time = [&](const DateTime &t) {
            // Only a local time inside that window counts as filled in; every other time, UTC ones
            // included, prints as ISO text.
            return !t.isUtc() && before <= t && t <= after ? QStringLiteral("now") : t.toIso();
        };
        // Fields are printed in a fixed order, so an empty text leaves two spaces in a row.
        return QStringList{QString::number(i.id), i.jobTitle, i.customer, i.projectNumber, i.invitedByName,
                           QString::number(i.guestUserId), i.guestName, i.company, i.guestEmail, time(i.expiresAt),
                           QString::number(int(i.isActive)), time(i.createdAt)}.join(u' ');
    });
    QCOMPARE(read, result);
}

VEK_TEST_MAIN(AdminTest)
#include "tst_admin.moc"
