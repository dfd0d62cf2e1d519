// The solo-work checklist and its follow-up: the matching of sessions to checklists, intervals and
// the overdue rule; reading an entry and the entry handed back; the approval rule; activation,
// "Alt bra" and deactivation against the stand-in server (by the worker and by the follow-up
// person), approval that ends the follow-up with its fallbacks, the page itself, and the choice
// for the job's kept edit made on it.

#include "ChecklistTestSupport.h"
#include "PageHarness.h"
#include "SoloWorkChecklistScreenState.h"
#include "SoloWorkRules.h"
#include "Navigator.h"
#include "TestSupport.h"

#include "config/Durations.h"
#include "json/JsonDocumentValue.h"
#include "models/ChecklistArgs.h"
#include "models/Job.h"
#include "services/net/ApiException.h"
#include "services/auth/AuthSession.h"
#include "platform/AppFolders.h"
#include "services/jobs/JobStateApi.h"
#include "services/jobs/KeptSaves.h"
#include "services/jobs/OfflineJobStore.h"
#include "services/jobs/SoloWorkApi.h"
#include "services/saves/PendingSaves.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace vek;
using namespace vek::test;

namespace {

// Builds a SoloWorkSession with only its id, job and checklist display name set; every other field
// keeps its default. The findChecklistSession rows need nothing more, since matching looks only at
// the job and the name.
SoloWorkSession session(std::int64_t id, std::int64_t jobId, const QString &displayName)
{
    SoloWorkSession s;
    s.id = id;
    s.jobId = jobId;
    s.checklistDisplayName = displayName;
    return s;
}

// Builds one record shaped like the server's session list. Contact id 2 gets one name and any
// other id gets the other, so a row can tell which person a session carries. Every record has a
// 60-minute interval, the same last check-in and is_overdue false.
Json serverSession(std::int64_t id, std::int64_t jobId, const char *displayName, std::int64_t owner,
                   std::int64_t contact, bool active)
{
    // job_title, customer, project_number and owner_name are empty strings because none of these
    // tests reads them; only ids, name, activity, interval and check-in matter to the page.
    return Json{{"id", id}, {"job_id", jobId}, {"job_title", ""}, {"customer", ""}, {"project_number", ""},
                {"checklist_display_name", displayName}, {"owner_user_id", owner}, {"owner_name", ""},
                {"contact_user_id", contact}, {"contact_name", contact == 2 ? "Kari Prosjekt" : "Per Arbeider"},
                {"is_active", active}, {"check_in_interval_minutes", 60},
                {"last_check_in_at", "2025-03-15T09:00:00.000"}, {"is_overdue", false}};
}

// Wraps what the solo-work page receives from the navigator into a QVariant. The base name is
// always the same. The others list holds the names of the job's other solo-work checklists, which
// findChecklistSession uses to decide whether a loose name match may belong to a sibling
// checklist.
QVariant soloArgs(std::int64_t jobId, const QString &displayName, const Json &entry, const QStringList &others = {})
{
    SoloWorkChecklistArgs args;
    args.jobId = jobId;
    args.baseName = QStringLiteral("Alenearbeid");
    args.displayName = displayName;
    args.payload = entry;
    args.otherChecklistNames = others;
    return QVariant::fromValue(args);
}

// A filled-in entry: checks 1 to 3, notes 1 to 3, Kari as follow-up person; more keys on top.
Json filledEntry(const Json &extra = Json::object())
{
    Json entry{{"base_name", "Alenearbeid"}, {"display_name", "Alenearbeid - 1"}, {"check_1", true},
               {"check_2", true},  {"check_3", true}, {"note_1", "Vurdert"}, {"note_2", "Fall"},
               {"note_3", "Ringer hver time"}, {"contact_user_id", 2}, {"contact_user_name", "Kari Prosjekt"}};
    // Extra keys replace keys of the same name, so a caller can null the contact, reopen a check
    // or add session fields without rebuilding the entry. For example, {"check_3": false} turns
    // the third check off and keeps the rest.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        entry[it.key()] = it.value();
    return entry;
}

// The entry the job list hands over for Per's demo session 501 on job 2.
Json sessionEntry()
{
    // Session id 501 on job 2 must agree with the seeded server session 501. Later tests post to
    // /solo-work-sessions/501/check-in and read that record back through serverSessionById.
    return filledEntry(Json{{"session_id", 501}, {"monitoring_active", true}, {"check_in_interval_minutes", 60}});
}

Json resultOf(const QVariant &value)
{
    // The closing and finished signals carry a JsonDocumentValue inside a QVariant; this unwraps
    // it so tests can index the handed-back payload like any Json.
    return value.value<JsonDocumentValue>().value;
}

// Collects the parsed bodies of every POST to one path, in the order the server recorded them.
// Comparing the result with a one-element list therefore checks both that exactly one request went
// out and what it held.
QList<Json> bodiesOf(StandinServer &server, const QString &path)
{
    QList<Json> bodies;
    for (const RecordedRequest &request : server.requestsTo("POST", path))
        bodies.append(request.json());
    return bodies;
}

// Lists the paths of POST requests only, in arrival order. GET lookups are left out, so an empty
// result means nothing on the server was changed, even if the page read the directory or session
// list.
QStringList postedPaths(StandinServer &server)
{
    QStringList paths;
    for (const RecordedRequest &request : server.requests()) {
        if (request.method == "POST")
            paths.append(request.path());
    }
    return paths;
}

// Returns a pointer into the server's live data rather than a copy. Tests can read is_active after
// a request and, through const_cast, write to the record. Returns nullptr when no session has the
// id; callers here dereference it at once, so they pass only ids that exist.
const Json *serverSessionById(StandinServer &server, std::int64_t id)
{
    for (const Json &s : server.data()["solo_work"]["sessions"]) {
        if (s["id"].get<std::int64_t>() == id)
            return &s;
    }
    return nullptr;
}

// A state started on the arguments, once its directory and its session lookup have answered.
struct OpenState
{
    // start runs in the constructor, so the directory and session lookups are already on their way
    // before settle is called.
    OpenState(StandinServer &server, const QVariant &argument) : m_server(server)
    {
        state.start(argument);
    }
    // Waits up to ten seconds until both the directory and the session list have been requested
    // and hydration has finished. Returns false when that never happens or when hydration has
    // begun again during the short pause after it.
    bool settle()
    {
        const bool answered = QTest::qWaitFor(
            [this] {
                return !m_server.requestsTo("GET", QStringLiteral("/users/directory")).isEmpty()
                    && !m_server.requestsTo("GET", QStringLiteral("/solo-work-sessions")).isEmpty()
                    && !state.isHydratingSession();
            },
            10000);
        // The short pause lets slots queued by the last answer run, so the test does not read
        // state that one more queued update is about to change.
        QTest::qWait(20);
        return answered && !state.isHydratingSession();
    }
    SoloWorkChecklistScreenState state;
    // Members are built in declaration order, so state exists before these spies connect to it.
    // Moving the spies above state would connect them to an object not yet built.
    QSignalSpy messages{&state, &SoloWorkChecklistScreenState::message};
    QSignalSpy closing{&state, &SoloWorkChecklistScreenState::closing};

private:
    // Only a reference: the ServerFixture that owns the server must outlive this object, which
    // holds in every test because the fixture is declared first.
    StandinServer &m_server;
};

QString lastMessage(const QSignalSpy &spy)
{
    // Gives the first argument of the last message signal, or an empty string when none was sent.
    // Comparing with QString() therefore asserts that no message appeared.
    return spy.isEmpty() ? QString() : spy.last().at(0).toString();
}

// Opens the solo-work page on its arguments: its state once the session lookup has answered and a
// frame is drawn (nullptr when that does not come).
SoloWorkChecklistScreenState *openSoloPage(PageHarness &harness, const StandinServer &server, const QVariant &args)
{
    // Opens the route by name. The harness then waits for the page whose object name is
    // SoloWorkChecklistScreen before its "checklistState" child is looked up.
    harness.navigator()->openNamed(QStringLiteral("/checklists/solo-work"), args);
    if (!harness.waitForPage(QStringLiteral("SoloWorkChecklistScreen")))
        return nullptr;
    auto *state = harness.currentPage()->findChild<SoloWorkChecklistScreenState *>(QStringLiteral("checklistState"));
    // Waits up to fifteen seconds for the session list request and the end of hydration. Without
    // this, a test could click buttons whose state still reflects the entry alone rather than the
    // server's session.
    const bool looked = state && QTest::qWaitFor(
                                     [&] {
                                         return !server.requestsTo("GET", QStringLiteral("/solo-work-sessions")).isEmpty()
                                             && !state->isHydratingSession();
                                     },
                                     15000);
    // A drawn frame is required as well, so visibility and text queries on items give the values
    // of the rendered page; any missing step yields nullptr, which callers check with QVERIFY.
    return looked && harness.waitForFrame() ? state : nullptr;
}

} // namespace

// Qt test class. Each private slot is one test; a slot ending in _data supplies the rows that
// QFETCH reads in the slot of the same name without the suffix.
class SoloWorkTest : public QObject
{
    Q_OBJECT

private slots:
    // ---- Rules ----------------------------------------------------------------------------------

    void normaliseDisplayName_data()
    {
        // Rows pin down the normalisation: a final dash followed by digits, with blanks around
        // them optional, is cut off, then outer blanks are trimmed and the rest is lowercased. A
        // byte-order mark and non-breaking spaces count as blanks.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("number suffix") << "Alenearbeid - 2" << "alenearbeid";
        QTest::newRow("no blanks") << "alenearbeid-7" << "alenearbeid";
        QTest::newRow("no suffix") << "Alenearbeid" << "alenearbeid";
        QTest::newRow("outer blanks and BOM") << QStringLiteral("\uFEFF Alenearbeid  -  12 ") << "alenearbeid";
        QTest::newRow("non-breaking space") << QStringLiteral("Alenearbeid\u00A0-\u00A03") << "alenearbeid";
        // Only the last suffix goes: "Alenearbeid - 2 - 3" loses " - 3" and keeps "- 2". A digit
        // with no dash, or a dash with no digits, is not a suffix and stays in the name.
        QTest::newRow("only the last suffix") << "Alenearbeid - 2 - 3" << "alenearbeid - 2";
        QTest::newRow("number without dash") << "Alenearbeid 2" << "alenearbeid 2";
        QTest::newRow("dash without number") << "Alenearbeid -x" << "alenearbeid -x";
    }
    void normaliseDisplayName()
    {
        QFETCH(QString, name);
        QFETCH(QString, normalised);
        QCOMPARE(solowork::normaliseChecklistDisplayName(name), normalised);
    }

    // Two checklists of one job never share a session; the loose match serves a lone session.
    void findChecklistSession_data()
    {
        // index is the position of the chosen session in the list, or -1 when none is taken. The
        // call in findChecklistSession always asks for job 5, so sessions of job 4 never count.
        QTest::addColumn<QList<SoloWorkSession>>("sessions");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<qsizetype>("index");
        const QList<SoloWorkSession> two = {session(1, 5, "Alenearbeid - 1"), session(2, 5, "Alenearbeid - 2")};
        const QList<SoloWorkSession> first = {session(1, 5, "Alenearbeid - 1")};
        const QStringList none;
        // An exact match compares names after case and outer blanks are normalised. It wins even
        // when other checklist names are passed, because another checklist cannot own a session
        // already named for this one.
        QTest::newRow("exact name of the second") << two << "Alenearbeid - 2" << none << qsizetype(1);
        QTest::newRow("exact ignores case and blanks") << two << " alenearbeid - 1 " << none << qsizetype(0);
        QTest::newRow("exact although others exist")
            << two << "Alenearbeid - 2" << QStringList{"Alenearbeid - 1"} << qsizetype(1);
        // A loose match compares only the base name with the number suffix removed. With two job-5
        // sessions both reducing to "alenearbeid", no single candidate exists, so nothing is
        // taken.
        QTest::newRow("loose with two candidates") << two << "Alenearbeid - 3" << none << qsizetype(-1);
        // Only session 2 is on job 5, and "alenearbeid-4" reduces to the same base as
        // "Alenearbeid", so index 1 is expected despite the differing number.
        QTest::newRow("loose with one candidate")
            << QList<SoloWorkSession>{session(1, 4, "Alenearbeid - 1"), session(2, 5, "alenearbeid-4")}
            << "Alenearbeid" << none << qsizetype(1);
        // The first checklist owns its session: the second never takes (and ends) it.
        QTest::newRow("loose, another checklist owns it")
            << first << "Alenearbeid - 2" << QStringList{"Alenearbeid - 1"} << qsizetype(-1);
        // The other checklist's name, "alenearbeid - 3 ", shares the base name after
        // normalisation. It could own the lone session, so the loose match is refused even though
        // no name matches exactly.
        QTest::newRow("loose, another checklist could own it")
            << first << "Alenearbeid - 2" << QStringList{"alenearbeid - 3 "} << qsizetype(-1);
        // "Alenearbeid kjeller - 1" has another base name, and the page's own name "Alenearbeid -
        // 2" in the list does not block it, so the lone session at index 0 is taken.
        QTest::newRow("loose, other checklists of another name")
            << first << "Alenearbeid - 2" << QStringList{"Alenearbeid kjeller - 1", "Alenearbeid - 2"} << qsizetype(0);
        // Session 1 matches loosely and comes first, yet session 2 matches exactly, so the exact
        // match is chosen whatever its position.
        QTest::newRow("exact before an earlier loose one")
            << QList<SoloWorkSession>{session(1, 5, "Alenearbeid"), session(2, 5, "Alenearbeid - 1")}
            << "Alenearbeid - 1" << none << qsizetype(1);
        QTest::newRow("other job only") << QList<SoloWorkSession>{session(1, 4, "Alenearbeid - 1")}
                                        << "Alenearbeid - 1" << none << qsizetype(-1);
        QTest::newRow("none") << QList<SoloWorkSession>{} << "Alenearbeid - 1" << none << qsizetype(-1);
    }
    void findChecklistSession()
    {
        QFETCH(QList<SoloWorkSession>, sessions);
        QFETCH(QString, displayName);
        QFETCH(QStringList, others);
        QFETCH(qsizetype, index);
        QCOMPARE(solowork::findChecklistSession(sessions, 5, displayName, others), index);
    }

    void coerceInterval_data()
    {
        // stored holds raw JSON text; an empty array means the key is absent, which is passed on
        // as a null pointer rather than a parsed null.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<qint64>("minutes");
        // Expected minutes show the rule. Non-positive, missing and null values give 60. Positive
        // numbers round up to the next of 60, 120, 180 or 240 and stop at 240. For example, 61
        // becomes 120, 121 becomes 180 and 500 becomes 240.
        QTest::newRow("missing") << QByteArray() << qint64(60);
        QTest::newRow("null") << QByteArray("null") << qint64(60);
        QTest::newRow("zero") << QByteArray("0") << qint64(60);
        QTest::newRow("negative") << QByteArray("-5") << qint64(60);
        QTest::newRow("60") << QByteArray("60") << qint64(60);
        QTest::newRow("61") << QByteArray("61") << qint64(120);
        QTest::newRow("90") << QByteArray("90") << qint64(120);
        QTest::newRow("121") << QByteArray("121") << qint64(180);
        // Numeric text is accepted like a number, so "180" gives 180. A real such as 90.0,
        // non-numeric text and a boolean fall back to 60 instead of being rounded.
        QTest::newRow("180 as text") << QByteArray("\"180\"") << qint64(180);
        QTest::newRow("181") << QByteArray("181") << qint64(240);
        QTest::newRow("500") << QByteArray("500") << qint64(240);
        // This value exceeds the signed 64-bit range and is still expected to give the upper step
        // of 240 rather than wrapping to a negative count and falling back to 60.
        QTest::newRow("huge") << QByteArray("18446744073709551615") << qint64(240);
        QTest::newRow("real") << QByteArray("90.0") << qint64(60);
        QTest::newRow("words") << QByteArray("\"to timer\"") << qint64(60);
        QTest::newRow("flag") << QByteArray("true") << qint64(60);
    }
    void coerceInterval()
    {
        QFETCH(QByteArray, stored);
        QFETCH(qint64, minutes);
        // A default Json is built only so value exists in both branches; when the key is absent
        // the function receives nullptr and never sees it.
        const Json value = stored.isEmpty() ? Json() : json::parse(stored);
        QCOMPARE(solowork::coerceCheckInInterval(stored.isEmpty() ? nullptr : &value), minutes);
    }

    // The overdue rule, and the wait of the timer that turns the status box red on time.
    void overdue_data()
    {
        // Each row gives whether monitoring is active, whether a check-in exists, seconds since
        // it, the interval in minutes, and the expected overdue flag and timer wait.
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("checkedIn");
        QTest::addColumn<qint64>("elapsedSeconds");
        QTest::addColumn<qint64>("interval");
        QTest::addColumn<bool>("overdue");
        QTest::addColumn<qint64>("waitMs"); // -1: no wait
        // The wait is the interval minus the elapsed time. For 60 minutes that is 3,600,000 ms
        // minus 3,540,000 ms after 59 minutes, so 60,000 ms; one second short gives 1000 ms.
        QTest::newRow("59 of 60 minutes") << true << true << qint64(59 * 60) << qint64(60) << false << qint64(60000);
        QTest::newRow("a second short") << true << true << qint64(60 * 60 - 1) << qint64(60) << false << qint64(1000);
        // At exactly the interval the session counts as overdue and no timer is needed, so the
        // wait column is -1.
        QTest::newRow("60 of 60 minutes") << true << true << qint64(60 * 60) << qint64(60) << true << qint64(-1);
        QTest::newRow("119 of 120 minutes") << true << true << qint64(119 * 60) << qint64(120) << false << qint64(60000);
        QTest::newRow("long past") << true << true << qint64(10 * 3600) << qint64(240) << true << qint64(-1);
        // Without an active session or a first check-in nothing can become overdue, however long
        // ago the time is, and no timer is asked for.
        QTest::newRow("never checked in") << true << false << qint64(10 * 3600) << qint64(60) << false << qint64(-1);
        QTest::newRow("not active") << false << true << qint64(10 * 3600) << qint64(60) << false << qint64(-1);
        // A check-in dated far ahead by a wrong clock: a timer cannot wait that long.
        QTest::newRow("check-in a year ahead")
            << true << true << qint64(-366) * 24 * 3600 << qint64(60) << false << qint64(24) * 3600 * 1000;
    }
    void overdue()
    {
        QFETCH(bool, active);
        QFETCH(bool, checkedIn);
        QFETCH(qint64, elapsedSeconds);
        QFETCH(qint64, interval);
        QFETCH(bool, overdue);
        QFETCH(qint64, waitMs);
        // Both times are derived from one fixed local moment, so the result does not depend on the
        // machine clock. Elapsed seconds are turned into microseconds for addMicroseconds.
        const DateTime last = DateTime::local(2025, 3, 15, 10, 0);
        const DateTime now = last.addMicroseconds(elapsedSeconds * 1000 * 1000);
        const std::optional<DateTime> lastCheckIn = checkedIn ? std::optional(last) : std::nullopt;
        QCOMPARE(solowork::isMonitoringOverdue(active, lastCheckIn, interval, now), overdue);
        // value_or(-1) maps "no timer" to the -1 that the rows use for that case.
        QCOMPARE(solowork::millisecondsUntilOverdue(active, lastCheckIn, interval, now).value_or(-1), waitMs);
    }

    void statusTexts()
    {
        // One hour is written in the singular and several hours in the plural. The date format is
        // day.month.year hours:minutes, with the 59 seconds dropped rather than rounded up to the
        // next minute.
        QCOMPARE(solowork::formatCheckInInterval(60), QStringLiteral("1 time"));
        QCOMPARE(solowork::formatCheckInInterval(180), QStringLiteral("3 timer"));
        QCOMPARE(solowork::formatDateTime(std::nullopt), QStringLiteral("Ikke registrert ennå"));
        QCOMPARE(solowork::formatDateTime(DateTime::local(2025, 3, 5, 7, 4, 59)), QStringLiteral("05.03.2025 07:04"));
    }

    void contactSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names");
        // A query of blanks only lists every user in input order. Otherwise matching ignores case
        // and outer blanks, looks anywhere in the name or e-mail, and lets words of the query
        // match across both fields in any order.
        QTest::newRow("empty query lists all") << "  " << QStringList{"Ola Nordmann", "Kari Prosjekt"};
        QTest::newRow("e-mail only") << "kari@" << QStringList{"Kari Prosjekt"};
        QTest::newRow("anywhere, any case") << " NORD " << QStringList{"Ola Nordmann"};
        QTest::newRow("across name and e-mail") << "prosjekt kari" << QStringList{"Kari Prosjekt"};
        QTest::newRow("no match") << "zz" << QStringList{};
    }
    void contactSearch()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, names);
        UserProfile ola;
        ola.id = 1;
        ola.fullName = QStringLiteral("Ola Nordmann");
        ola.email = QStringLiteral("ola@rezed.no");
        UserProfile kari;
        kari.id = 2;
        kari.fullName = QStringLiteral("Kari Prosjekt");
        kari.email = QStringLiteral("kari@rezed.no");
        QStringList found;
        for (const UserProfile &user : solowork::filterContacts({ola, kari}, query))
            found.append(user.fullName);
        QCOMPARE(found, names);

        // The chosen person: by id, else by name.
        QCOMPARE(solowork::resolveSelectedContactUserId({ola, kari}, 2, QString()), std::optional<std::int64_t>(2));
        QCOMPARE(solowork::resolveSelectedContactUserId({ola, kari}, 9, QStringLiteral(" ola nordmann ")),
                 std::optional<std::int64_t>(1));
        QCOMPARE(solowork::resolveSelectedContactUserId({ola, kari}, 9, QStringLiteral(" ")), std::nullopt);
    }

    // ---- Reading and handing back ---------------------------------------------------------------

    // A stored entry read strictly and handed back as a new map; a contact outside the directory
    // is shown from its stored id and name and goes back unchanged.
    void readsEntryAndHandsBackCurrentState()
    {
        // User 3 is the worker throughout these tests, and user 2 is the follow-up person named in
        // the filled entries.
        ServerFixture fx;
        fx.signIn(3);
        // The entry is read strictly. check_2 given as text and check_4 given as 1 are not
        // booleans and read as false. note_3 given as a number becomes the text "5". note_1 is
        // trimmed. The text "true" for monitoring_active reads as false. A null session_id falls
        // back to solo_work_session_id 77. An interval of 90 rounds up to 120.
        const Json entry = json::parse(R"({"base_name":"Alenearbeid","display_name":"Alenearbeid - 1",)"
                                       R"("created_at":"2024-02-11T08:30:00.000","completed":false,"check_1":true,)"
                                       R"("check_2":"true","check_4":1,"note_1":"  a  ","note_3":5,)"
                                       R"("contact_user_id":9,"contact_user_name":"Ukjent Person",)"
                                       R"("session_id":null,"solo_work_session_id":77,"monitoring_active":"true",)"
                                       R"("check_in_interval_minutes":90,"last_check_in_at":"2025-03-15T10:20:30.000Z"})");
        OpenState open(fx.server, soloArgs(6, QStringLiteral("Alenearbeid - 1"), entry));
        QVERIFY(open.settle());
        // Contact 9 is not in the directory, so the page shows the stored name with an empty
        // e-mail part in the parentheses instead of dropping the person.
        QCOMPARE(open.state.shownContactText(), QStringLiteral("Ukjent Person ()"));
        QCOMPARE(open.state.checkInIntervalMinutes(), 120);
        QVERIFY(!open.state.monitoringActive());
        // The directory request carries the job of the arguments as its job_id query, so the
        // offered people belong to job 6.
        QCOMPARE(fx.server.requestsTo("GET", QStringLiteral("/users/directory")).first().target,
                 QByteArray("/users/directory?job_id=6"));

        open.state.closeWithCurrentPayload();
        QCOMPARE(open.closing.size(), 1);
        // The four fixed point texts lead the payload under "points", followed by the current
        // values. base_name, display_name and created_at are not part of what is handed back.
        const QByteArray points = R"(["Er det vurdert om arbeidet kan planlegges eller organiseres slik at alenearbeid unngås?",)"
                                  R"("Er det gjennomført en relevant risikovurdering, og er ABRA gjennomgått før arbeidet starter?",)"
                                  R"("Er reiserute, forventet varighet og plan for oppfølging avklart og kommunisert?",)"
                                  R"("Dersom appen ikke kan benyttes, er alternative kommunikasjonsmidler og eskaleringsrutiner avklart og tilgjengelige?"])";
        // Comparing the compact text also fixes the key order in which the payload is built.
        // last_check_in_at goes back in the same text it was read from, including its trailing Z.
        QCOMPARE(json::compact(resultOf(open.closing.first().at(0))),
                 QByteArray(R"({"points":)" + points + R"(,"completed":false,"contact_user_id":9,)"
                            R"("contact_user_name":"Ukjent Person","session_id":77,"monitoring_active":false,)"
                            R"("check_in_interval_minutes":120,"last_check_in_at":"2025-03-15T10:20:30.000Z",)"
                            R"("check_1":true,"check_2":false,"check_3":false,"check_4":false,)"
                            R"("note_1":"a","note_2":"","note_3":"5","note_4":""})"));
        // Closing twice hands back once.
        open.state.closeWithCurrentPayload();
        QCOMPARE(open.closing.size(), 1);
    }

    // An active session turns red once the interval has passed since the last "Alt bra", also
    // while the page stays open.
    void overdueWhileOpen()
    {
        ServerFixture fx;
        fx.signIn(3);
        // The last check-in lies one second short of the default 60-minute interval, since the
        // entry names no interval. The status should turn overdue about a second after opening,
        // driven by the timer rather than by a reload.
        const DateTime almost = DateTime::nowLocal().addMicroseconds(-(std::int64_t(60) * 60 - 1) * 1000 * 1000);
        OpenState open(fx.server, soloArgs(6, QStringLiteral("Alenearbeid - 1"),
                                           filledEntry(Json{{"session_id", 12}, {"monitoring_active", true},
                                                            {"last_check_in_at", json::toStd(almost.toIso())}})));
        QVERIFY(open.settle());
        QCOMPARE(open.state.statusTitle(), QStringLiteral("Aktiv oppfølging"));
        // What the page shows is what it read at its last change notice.
        QString shown = open.state.statusTitle();
        // Reading the title only inside the change notice makes the test fail if the state turns
        // overdue without telling the page, even though polling the getter would pass.
        connect(&open.state, &SoloWorkChecklistScreenState::changed, this,
                [&] { shown = open.state.statusTitle(); });
        QTRY_COMPARE_WITH_TIMEOUT(shown, QStringLiteral("Aktiv oppfølging - mangler status"), 10000);
    }

    // The back arrow keeps the approval the entry had; "Lagre" never approves.
    void closingKeepsApproval_data()
    {
        // The filled entry with session 12 meets the approval rule. The "Lagre" row still expects
        // completed to come back false, and the back-arrow rows expect whatever the entry held.
        QTest::addColumn<bool>("approved");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("completed");
        QTest::newRow("back on a new entry") << false << false << false;
        QTest::newRow("back on an approved entry") << true << false << true;
        QTest::newRow("Lagre on an approvable entry") << false << true << false;
    }
    void closingKeepsApproval()
    {
        QFETCH(bool, approved);
        QFETCH(bool, save);
        QFETCH(bool, completed);
        ServerFixture fx;
        fx.signIn(3);
        OpenState open(fx.server, soloArgs(6, QStringLiteral("Alenearbeid - 1"),
                                           filledEntry(Json{{"completed", approved}, {"session_id", 12}})));
        QVERIFY(open.settle());
        QCOMPARE(open.state.completed(), approved);
        if (save)
            open.state.saveChecklist(false);
        else
            open.state.closeWithCurrentPayload();
        QCOMPARE(open.closing.size(), 1);
        QCOMPARE(resultOf(open.closing.first().at(0))["completed"].get<bool>(), completed);
        // Neither closing nor saving touches the follow-up on the server, so no POST is expected
        // in any row.
        QVERIFY(postedPaths(fx.server).isEmpty());
    }

    void approvalRule_data()
    {
        // changes are merged into the filled entry. The entry is approvable only with checks 1 to
        // 3 ticked, notes 1 to 3 holding more than blanks, a follow-up person set, and evidence
        // that the follow-up was used: a session id, a check-in time or active monitoring.
        QTest::addColumn<QByteArray>("changes");
        QTest::addColumn<bool>("approvable");
        QTest::newRow("follow-up never used") << QByteArray("{}") << false;
        QTest::newRow("with a session id") << QByteArray(R"({"session_id":4})") << true;
        QTest::newRow("with a check-in only") << QByteArray(R"({"last_check_in_at":"2025-03-15T10:20:30.000"})") << true;
        QTest::newRow("active only") << QByteArray(R"({"monitoring_active":true})") << true;
        QTest::newRow("check 3 open") << QByteArray(R"({"session_id":4,"check_3":false})") << false;
        QTest::newRow("note 2 only blanks") << QByteArray(R"({"session_id":4,"note_2":"  \t"})") << false;
        QTest::newRow("no follow-up person") << QByteArray(R"({"session_id":4,"contact_user_id":null})") << false;
        // Point 4 is optional, so leaving its box unticked and its note empty does not block
        // approval.
        QTest::newRow("point 4 and its note are free")
            << QByteArray(R"({"session_id":4,"check_4":false,"note_4":""})") << true;
    }
    void approvalRule()
    {
        QFETCH(QByteArray, changes);
        QFETCH(bool, approvable);
        // The state is started with no signed-in user and job 0. The approval rule reads only the
        // entry, so canApprove can be checked right after start.
        SoloWorkChecklistScreenState state;
        state.start(soloArgs(0, QStringLiteral("Alenearbeid - 1"), filledEntry(json::parse(changes))));
        QCOMPARE(state.canApprove(), approvable);
        // buildPayload(true) asks for approval, yet completed is true only when the rule holds; a
        // request to approve cannot bypass it.
        QCOMPARE(state.buildPayload(true)["completed"].get<bool>(), approvable);
    }

    // ---- The follow-up against the server ---------------------------------------------------------

    // The page finds the session of its checklist after it opens.
    void hydration_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QByteArray>("sessions");
        QTest::addColumn<qint64>("sessionId");
        // The lone session's name differs in case and lacks the blanks around the dash; it still
        // belongs to the page, which is named "Alenearbeid" without a number.
        const QByteArray one = json::compact(Json::array({serverSession(601, 4, "alenearbeid-1", 3, 2, true)}));
        const QByteArray two = json::compact(Json::array({serverSession(601, 4, "Alenearbeid - 1", 3, 2, true),
                                                          serverSession(602, 4, "Alenearbeid - 2", 3, 1, true)}));
        // sessionId 0 stands for "no session taken". The third checklist matches neither name
        // exactly, and two loose candidates block the loose match.
        QTest::newRow("lone session, name differs by case and suffix") << "Alenearbeid" << one << qint64(601);
        QTest::newRow("second checklist of two") << "Alenearbeid - 2" << two << qint64(602);
        QTest::newRow("third checklist matches neither") << "Alenearbeid - 3" << two << qint64(0);
    }
    void hydration()
    {
        QFETCH(QString, displayName);
        QFETCH(QByteArray, sessions);
        QFETCH(qint64, sessionId);
        ServerFixture fx;
        // The seeded sessions are replaced before sign-in, so the page's opening lookup sees only
        // these records.
        fx.server.data()["solo_work"]["sessions"] = json::parse(sessions);
        fx.signIn(3);
        OpenState open(fx.server, soloArgs(4, displayName, Json::object()));
        QVERIFY(open.settle());
        QCOMPARE(open.state.sessionId().value_or(0), sessionId);
        // Every record here is active, so monitoring follows whether a session was taken at all.
        QCOMPARE(open.state.monitoringActive(), sessionId != 0);
        // Session 602 carries contact 1. The empty entry names no one, so the person's name must
        // come from the server record.
        if (sessionId == 602)
            QCOMPARE(open.state.contactUserName(), QStringLiteral("Per Arbeider"));
    }

    // Activation, "Alt bra" and deactivation of Per's demo checklist on job 4.
    void activationCheckInDeactivation()
    {
        ServerFixture fx;
        fx.signIn(3);
        // The seeded demo entry for job 4 has the follow-up person chosen but the follow-up never
        // used, which is why approval is refused at first.
        const Json demo = fx.server.data()["job_states"]["4"]["selected_checklists"][0];
        OpenState open(fx.server, soloArgs(4, QStringLiteral("Alenearbeid - 1"), demo));
        QVERIFY(open.settle());
        SoloWorkChecklistScreenState &state = open.state;
        QVERIFY(!state.followUpRunning());
        QVERIFY(state.followUpEnabled());
        QVERIFY(!state.checkInEnabled());
        QVERIFY(!state.canApprove());
        QCOMPARE(state.statusTitle(), QStringLiteral("Oppfølging ikke aktivert"));
        // The count is taken before activation, because a successful activation loads the
        // directory once more.
        const qsizetype directoryLoads = fx.server.requestsTo("GET", QStringLiteral("/users/directory")).size();

        await(state.activateMonitoringTask());
        // The activation body names the checklist, the chosen contact, the active flag and the
        // interval the page holds, 120 minutes here, which the status text then renders as two
        // hours.
        QCOMPARE(bodiesOf(fx.server, QStringLiteral("/jobs/4/solo-work-sessions")),
                 QList<Json>{json::parse(R"({"checklist_display_name":"Alenearbeid - 1","contact_user_id":2,)"
                                         R"("is_active":true,"check_in_interval_minutes":120})")});
        QCOMPARE(lastMessage(open.messages), QStringLiteral("Oppfølging aktivert for Kari Prosjekt."));
        QVERIFY(state.followUpRunning());
        QVERIFY(state.sessionId());
        QVERIFY(state.canApprove());
        QVERIFY(state.contactLocked());
        QVERIFY(!state.intervalEnabled());
        QCOMPARE(state.statusTitle(), QStringLiteral("Aktiv oppfølging"));
        QCOMPARE(state.statusRecipient(), QStringLiteral("Mottaker: Kari Prosjekt"));
        QCOMPARE(state.statusInterval(), QStringLiteral("Varsel etter: 2 timer uten bekreftelse."));
        // The directory reload after activation runs asynchronously, so the test waits for the
        // count to grow by exactly one.
        QTRY_COMPARE(fx.server.requestsTo("GET", QStringLiteral("/users/directory")).size(), directoryLoads + 1);
        const std::int64_t id = *state.sessionId();

        // A new choice of person would not reach the running session.
        state.chooseContact(1);
        QCOMPARE(state.contactUserId(), std::optional<std::int64_t>(2));

        // Taking the time before the call lets the test require that the stored check-in was set
        // from the local clock during the call, not left at an older value.
        const DateTime before = DateTime::nowLocal();
        await(state.checkInTask());
        QCOMPARE(fx.server.requestsTo("POST", QStringLiteral("/solo-work-sessions/%1/check-in").arg(id)).size(), 1);
        QCOMPARE(lastMessage(open.messages), QStringLiteral("Status oppdatert: Alt bra."));
        QVERIFY(state.lastCheckInAt() && *state.lastCheckInAt() >= before);

        await(state.deactivateMonitoringTask());
        // Deactivation sends the same checklist and contact with is_active false and no interval.
        // Afterwards the page keeps the session id, so a later activation can reuse the record.
        QCOMPARE(bodiesOf(fx.server, QStringLiteral("/jobs/4/solo-work-sessions/deactivate")),
                 QList<Json>{json::parse(R"({"checklist_display_name":"Alenearbeid - 1","contact_user_id":2,"is_active":false})")});
        QCOMPARE(lastMessage(open.messages), QStringLiteral("Oppfølging deaktivert."));
        QVERIFY(!state.monitoringActive());
        QCOMPARE(state.sessionId(), std::optional<std::int64_t>(id));
        QVERIFY(!(*serverSessionById(fx.server, id))["is_active"].get<bool>());
        // Ended: switched on again for the same checklist.
        QVERIFY(state.followUpEnabled());
        QVERIFY(!state.followUpRunning());
        QVERIFY(state.intervalEnabled());

        // Failures: the server's text for activation; always the fixed text for "Alt bra".
        fx.server.script("POST", QStringLiteral("/jobs/4/solo-work-sessions"),
                         StandinResponse::detail(QStringLiteral("Kontaktpersonen er ikke aktiv."), 422));
        await(state.activateMonitoringTask());
        QCOMPARE(lastMessage(open.messages), QStringLiteral("Kontaktpersonen er ikke aktiv."));
        QVERIFY(!state.monitoringActive());
        QVERIFY(!state.isUpdatingMonitoring());
        await(state.activateMonitoringTask());
        QVERIFY(state.monitoringActive());
        // A check-in failure shows a fixed text whatever the server's detail says. lastCheckInAt
        // keeps its earlier value, so a failed "Alt bra" never hides an overdue status.
        fx.server.script("POST", QStringLiteral("/solo-work-sessions/%1/check-in").arg(id),
                         StandinResponse::detail(QStringLiteral("Økten er ikke aktiv."), 409));
        const std::optional<DateTime> lastCheckIn = state.lastCheckInAt();
        await(state.checkInTask());
        QCOMPARE(lastMessage(open.messages), QStringLiteral("Kunne ikke oppdatere status akkurat nå."));
        QCOMPARE(state.lastCheckInAt(), lastCheckIn);
        QVERIFY(!state.isCheckingIn());
    }

    // "Alt bra" reached the server whatever its 2xx answer holds.
    void checkInAcceptsAnySuccess_data() { addAcceptedAnswerRows(); }
    void checkInAcceptsAnySuccess()
    {
        // Rows come from addAcceptedAnswerRows: a 2xx status with assorted bodies, none of which
        // the page needs to parse to treat the check-in as sent.
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ServerFixture fx;
        fx.signIn(3);
        OpenState open(fx.server, soloArgs(2, QStringLiteral("Alenearbeid - 1"), sessionEntry()));
        QVERIFY(open.settle());
        fx.server.script("POST", QStringLiteral("/solo-work-sessions/501/check-in"), acceptedAnswer(status, body));
        const DateTime before = DateTime::nowLocal();
        await(open.state.checkInTask());
        QCOMPARE(fx.server.requestsTo("POST", QStringLiteral("/solo-work-sessions/501/check-in")).size(), 1);
        QCOMPARE(lastMessage(open.messages), QStringLiteral("Status oppdatert: Alt bra."));
        QVERIFY(open.state.lastCheckInAt() && *open.state.lastCheckInAt() >= before);
    }

    // "Alt bra" on a running follow-up whose id the page never learnt (an entry stored without one,
    // the session not found as the page opened): the session is looked up and checked in, or the
    // user is told why nothing was sent.
    void checkInLooksUpAnUnknownSession_data()
    {
        // server is "listed" when the second lookup finds session 501, "none" when the list is
        // empty, and "failing" when both lookups fail.
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("message");
        QTest::newRow("listed once the opening lookup has failed") << "listed" << "Status oppdatert: Alt bra.";
        QTest::newRow("not listed") << "none" << "Kunne ikke sende Alt bra: fant ikke oppfølgingen på serveren.";
        QTest::newRow("list cannot be read") << "failing" << "Kunne ikke sende Alt bra: Tjenesten er nede.";
    }
    void checkInLooksUpAnUnknownSession()
    {
        QFETCH(QString, server);
        QFETCH(QString, message);
        ServerFixture fx;
        fx.signIn(3);
        // For "none" the server keeps no sessions at all, so the lookup that "Alt bra" makes comes
        // back empty.
        if (server == QLatin1String("none"))
            fx.server.data()["solo_work"]["sessions"] = Json::array();
        // The lookup as the page opens fails; so does the one "Alt bra" makes where the list cannot be read.
        fx.server.script("GET", QStringLiteral("/solo-work-sessions"),
                         StandinResponse::detail(QStringLiteral("Tjenesten er nede."), 503),
                         server == QLatin1String("failing") ? 2 : 1);
        OpenState open(fx.server, soloArgs(2, QStringLiteral("Alenearbeid - 1"),
                                           filledEntry(Json{{"monitoring_active", true}})));
        QVERIFY(open.settle());
        // The entry says monitoring is active but holds no id, and the opening lookup failed. The
        // check-in button is still enabled, so the lookup has to happen at press time.
        QVERIFY(!open.state.sessionId());
        QVERIFY(open.state.checkInEnabled());

        await(open.state.checkInTask());
        QCOMPARE(lastMessage(open.messages), message);
        const bool sent = server == QLatin1String("listed");
        // Only the "listed" row learns id 501, posts one check-in to it and sets a check-in time;
        // the other rows send nothing and keep no id.
        QCOMPARE(fx.server.requestsTo("POST", QStringLiteral("/solo-work-sessions/501/check-in")).size(), sent ? 1 : 0);
        QCOMPARE(open.state.sessionId(), sent ? std::optional<std::int64_t>(501) : std::nullopt);
        QCOMPARE(open.state.lastCheckInAt().has_value(), sent);
        QVERIFY(!open.state.isCheckingIn());
    }

    // A deactivation whose answer names no session ends the follow-up on the page and leaves all it
    // knew of the session as it was: nothing of the request is taken for the session's record (the
    // follow-up person sends the worker's id, which is not the contact).
    void deactivationAnsweredWithoutSession_data()
    {
        QTest::addColumn<qint64>("user");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("worker, 204") << qint64(3) << 204 << QByteArray();
        QTest::newRow("worker, 200 object without id") << qint64(3) << 200 << QByteArray(R"({"ok":true})");
        QTest::newRow("follow-up person, 201 empty") << qint64(2) << 201 << QByteArray();
    }
    void deactivationAnsweredWithoutSession()
    {
        QFETCH(qint64, user);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ServerFixture fx;
        (*const_cast<Json *>(serverSessionById(fx.server, 501)))["check_in_interval_minutes"] = 120;
        fx.signIn(user);
        OpenState open(fx.server, soloArgs(2, QStringLiteral("Alenearbeid - 1"), sessionEntry()));
        QVERIFY(open.settle());
        // Hydration takes the server record's interval of 120 over the entry's 60, which is what
        // the later comparison checks is kept.
        QCOMPARE(open.state.checkInIntervalMinutes(), 120);
        const std::optional<DateTime> lastCheckIn = open.state.lastCheckInAt();
        QVERIFY(lastCheckIn);
        // acceptedAnswer gives a successful status whose body names no session, so the page has
        // nothing from the server to update the session from.
        fx.server.script("POST", QStringLiteral("/jobs/2/solo-work-sessions/deactivate"), acceptedAnswer(status, body));

        await(open.state.deactivateMonitoringTask());
        QCOMPARE(lastMessage(open.messages), QStringLiteral("Oppfølging deaktivert."));
        QVERIFY(!open.state.monitoringActive());
        QCOMPARE(open.state.sessionId(), std::optional<std::int64_t>(501));
        // In the follow-up person's row the request carried the worker's id 3, yet the page's
        // contact stays 2 with its name, proving the request body is not copied back into the
        // state.
        QCOMPARE(open.state.contactUserId(), std::optional<std::int64_t>(2));
        QCOMPARE(open.state.contactUserName(), QStringLiteral("Kari Prosjekt"));
        QCOMPARE(open.state.checkInIntervalMinutes(), 120);
        QCOMPARE(open.state.lastCheckInAt(), lastCheckIn);
    }

    // A directory that fails to reload after the activation leaves no list behind: the search finds
    // no one, and the chosen person is shown from the stored id and name.
    void failedDirectoryReloadEmptiesTheList()
    {
        ServerFixture fx;
        fx.signIn(3);
        OpenState open(fx.server, soloArgs(4, QStringLiteral("Alenearbeid - 1"), filledEntry()));
        QVERIFY(open.settle());
        // While the directory is loaded the contact shows with its e-mail, and an empty search
        // lists people.
        QTRY_COMPARE(open.state.shownContactText(), QStringLiteral("Kari Prosjekt (kari@rezed.no)"));
        QVERIFY(!open.state.searchContacts(QString()).isEmpty());
        const qsizetype directoryLoads = fx.server.requestsTo("GET", QStringLiteral("/users/directory")).size();

        // The scripted 500 hits the directory reload that follows activation; the activation
        // itself succeeds.
        fx.server.script("GET", QStringLiteral("/users/directory"), StandinResponse::detail(QStringLiteral("Feil"), 500));
        await(open.state.activateMonitoringTask());
        QVERIFY(open.state.monitoringActive());
        QTRY_COMPARE(fx.server.requestsTo("GET", QStringLiteral("/users/directory")).size(), directoryLoads + 1);
        // After the failed reload the list is empty, so the person is shown from the stored id and
        // name with nothing in the parentheses, and the search finds no one.
        QTRY_COMPARE(open.state.shownContactText(), QStringLiteral("Kari Prosjekt ()"));
        QVERIFY(open.state.searchContacts(QString()).isEmpty());
        QCOMPARE(open.state.contactUserId(), std::optional<std::int64_t>(2));
    }

    void activationRefused_data()
    {
        QTest::addColumn<QByteArray>("changes");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("text");
        // Without a person the follow-up button stays enabled and pressing it only asks for a
        // person. With check 3 open the button is disabled, and a direct call shows why.
        QTest::newRow("no follow-up person") << QByteArray(R"({"contact_user_id":null})") << true
                                             << "Velg oppfølgingsperson først.";
        QTest::newRow("check 3 open") << QByteArray(R"({"check_3":false})") << false
                                      << "Huk av de tre første punktene før oppfølging av kommunikasjon aktiveres.";
    }
    void activationRefused()
    {
        QFETCH(QByteArray, changes);
        QFETCH(bool, enabled);
        QFETCH(QString, text);
        ServerFixture fx;
        fx.signIn(3);
        OpenState open(fx.server, soloArgs(4, QStringLiteral("Alenearbeid - 1"), filledEntry(json::parse(changes))));
        QVERIFY(open.settle());
        QCOMPARE(open.state.followUpEnabled(), enabled);
        await(open.state.activateMonitoringTask());
        QCOMPARE(lastMessage(open.messages), text);
        // Neither refusal posts an activation.
        QVERIFY(fx.server.requestsTo("POST", QStringLiteral("/jobs/4/solo-work-sessions")).isEmpty());
    }

    // A job held offline: no follow-up at all, and the person cannot be changed.
    void offlineJobRefusesFollowUp()
    {
        // TempHome gives this test its own home folder for the offline job store, so marking job 2
        // offline does not leak into other tests.
        TempHome home;
        ServerFixture fx;
        fx.signIn(1);
        Job job;
        // The job is read from the server's seeded list and marked offline while user 1 is signed
        // in; the worker then signs in and opens the page.
        for (const Json &j : fx.server.data()["jobs"])
            if (j["id"].get<std::int64_t>() == 2)
                job = Job::fromJson(j);
        await(OfflineJobStore().enableOfflineForJob(job));
        fx.signIn(3);
        OpenState open(fx.server, soloArgs(2, QStringLiteral("Alenearbeid - 1"), sessionEntry()));
        QVERIFY(open.settle());
        // Offline mode may become known after hydration, so the test waits for it before checking
        // that every follow-up control is locked.
        QTRY_VERIFY(open.state.isOfflineMode());
        QVERIFY(open.state.contactLocked());
        QVERIFY(!open.state.followUpEnabled());
        QVERIFY(!open.state.checkInEnabled());
        QVERIFY(!open.state.intervalEnabled());
        // Requests are cleared so that postedPaths sees only what the two refused actions might
        // send; the empty result shows both stopped before the network.
        fx.server.clearRequests();
        await(open.state.checkInTask());
        QCOMPARE(lastMessage(open.messages),
                 QStringLiteral("Alt bra-oppdatering er deaktivert når prosjektet er satt i offline-modus."));
        await(open.state.deactivateMonitoringTask());
        QCOMPARE(lastMessage(open.messages),
                 QStringLiteral("Oppfølging av kommunikasjon er deaktivert når prosjektet er satt i offline-modus."));
        QVERIFY(postedPaths(fx.server).isEmpty());
    }

    // The follow-up person ends the session with the worker's id; only the two of them may.
    void followUpPersonDeactivates()
    {
        ServerFixture fx;
        // User 2 is the contact in sessionEntry, so the page opens in the follow-up person's view:
        // no save row, a locked contact and its own deactivate button.
        fx.signIn(2);
        Json entry = sessionEntry();
        OpenState open(fx.server, soloArgs(2, QStringLiteral("Alenearbeid - 1"), entry));
        QVERIFY(open.settle());
        QVERIFY(open.state.isCurrentUserMonitor());
        QVERIFY(!open.state.showsSaveRow());
        QVERIFY(open.state.contactLocked());
        QVERIFY(open.state.monitorDeactivateEnabled());
        // The follow-up person cannot save the worker's checklist, so saveChecklist(false) neither
        // hands anything back nor closes.
        open.state.saveChecklist(false);
        QVERIFY(open.closing.isEmpty());

        await(open.state.deactivateMonitoringTask());
        // The follow-up person's request carries contact_user_id 3, the worker's id, rather than
        // the contact; the server still matches session 501 and ends it.
        QCOMPARE(bodiesOf(fx.server, QStringLiteral("/jobs/2/solo-work-sessions/deactivate")),
                 QList<Json>{json::parse(R"({"checklist_display_name":"Alenearbeid - 1","contact_user_id":3,"is_active":false})")});
        QCOMPARE(lastMessage(open.messages), QStringLiteral("Oppfølging deaktivert."));
        QVERIFY(!(*serverSessionById(fx.server, 501))["is_active"].get<bool>());
        QVERIFY(!open.state.isCurrentUserMonitor());

        // Anyone else is turned away by both ways of ending a session.
        (*const_cast<Json *>(serverSessionById(fx.server, 501)))["is_active"] = true;
        fx.signIn(1);
        // Both routes are expected to throw ApiException with the server's not-found text, and the
        // session stays active, so a third user cannot end it by checklist or by id.
        QCOMPARE(thrownText<ApiException>([] {
                     await(SoloWorkApi().deactivateSessionForJobChecklist(2, QStringLiteral("Alenearbeid - 1"), 3));
                 }),
                 QStringLiteral("Økten ble ikke funnet."));
        QCOMPARE(thrownText<ApiException>([] { await(SoloWorkApi().deactivateSession(501)); }),
                 QStringLiteral("Økten ble ikke funnet."));
        QVERIFY((*serverSessionById(fx.server, 501))["is_active"].get<bool>());
    }

    // "Godkjenn" ends the follow-up first; a session the server does not know under the checklist
    // is ended by its id, or sent as inactive; any failure still approves, with a warning.
    void approvalEndsFollowUp_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("sessionsListed");
        QTest::addColumn<int>("deactivateStatus");
        QTest::addColumn<QString>("deactivateText");
        QTest::addColumn<QStringList>("posts");
        QTest::addColumn<QString>("warning");
        // posts lists the expected POST paths in order. A status of 0 means the deactivation is
        // not scripted and the server's normal answer applies.
        const QString byChecklist = QStringLiteral("/jobs/2/solo-work-sessions/deactivate");
        const QString warning = QStringLiteral("Sjekklisten ble godkjent, men oppfølgingen kunne ikke avsluttes akkurat nå.");
        const QByteArray withSession = json::compact(sessionEntry());
        QTest::newRow("ended by checklist") << withSession << true << 0 << QString()
                                            << QStringList{byChecklist} << QString();
        // When ending by checklist answers 404, the page falls back to ending by the stored id
        // 501. The row expects no warning because the fallback succeeds.
        QTest::newRow("not found: by the stored id")
            << withSession << true << 404 << QStringLiteral("Solo work session Not Found")
            << QStringList{byChecklist, QStringLiteral("/solo-work-sessions/501/deactivate")} << QString();
        // With no id in the entry and no session listed, both fallbacks lack an id, so the page
        // posts a session marked inactive for the checklist.
        QTest::newRow("ikke funnet, no id anywhere: sent as inactive")
            << json::compact(filledEntry(Json{{"monitoring_active", true}, {"session_id", nullptr}})) << false << 404
            << QStringLiteral("Økten ble ikke funnet.")
            << QStringList{byChecklist, QStringLiteral("/jobs/2/solo-work-sessions")} << QString();
        // A 500 is not treated as "not found": no fallback is tried, the approval still goes
        // through, and the warning is shown.
        QTest::newRow("other failure") << withSession << true << 500 << QStringLiteral("Intern feil")
                                       << QStringList{byChecklist} << warning;
    }
    void approvalEndsFollowUp()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, sessionsListed);
        QFETCH(int, deactivateStatus);
        QFETCH(QString, deactivateText);
        QFETCH(QStringList, posts);
        QFETCH(QString, warning);
        ServerFixture fx;
        if (!sessionsListed)
            fx.server.data()["solo_work"]["sessions"] = Json::array();
        fx.signIn(3);
        OpenState open(fx.server, soloArgs(2, QStringLiteral("Alenearbeid - 1"), json::parse(entry)));
        QVERIFY(open.settle());
        QVERIFY(open.state.canApprove());
        if (deactivateStatus)
            fx.server.script("POST", QStringLiteral("/jobs/2/solo-work-sessions/deactivate"),
                             StandinResponse::detail(deactivateText, deactivateStatus));
        // "Godkjenn" first asks for confirmation; nothing is posted until answerApproval(true).
        QSignalSpy asked(&open.state, &SoloWorkChecklistScreenState::approvalConfirmationRequested);
        open.state.saveChecklist(true);
        QCOMPARE(asked.size(), 1);
        open.state.answerApproval(true);
        QTRY_COMPARE(open.closing.size(), 1);
        QCOMPARE(postedPaths(fx.server), posts);
        const Json result = resultOf(open.closing.first().at(0));
        QCOMPARE(result["completed"].get<bool>(), true);
        // monitoring_active comes back true only in the warning row, where the follow-up could not
        // be ended, so the stored entry does not claim a session stopped when it did not.
        QCOMPARE(result["monitoring_active"].get<bool>(), !warning.isEmpty());
        QCOMPARE(lastMessage(open.messages), warning);
        // In the fallback row the last request is the creation. Its body must carry is_active
        // false with the entry's interval of 60, so no running session is made by accident.
        if (posts.last() == QLatin1String("/jobs/2/solo-work-sessions"))
            QCOMPARE(json::compact(fx.server.lastRequest().json()),
                     QByteArray(R"({"checklist_display_name":"Alenearbeid - 1","contact_user_id":2,)"
                                R"("is_active":false,"check_in_interval_minutes":60})"));
    }

    // While approval ends the follow-up nothing closes the page; "Avbryt" sends nothing.
    void closeRefusedWhileApproving()
    {
        ServerFixture fx;
        fx.signIn(3);
        OpenState open(fx.server, soloArgs(2, QStringLiteral("Alenearbeid - 1"), sessionEntry()));
        QVERIFY(open.settle());
        open.state.saveChecklist(true);
        // Answering "Avbryt" sends nothing and keeps the page open.
        open.state.answerApproval(false);
        QVERIFY(postedPaths(fx.server).isEmpty());
        QVERIFY(open.closing.isEmpty());

        // A 300 ms delay keeps the deactivation in flight while the test fires every other action
        // at the page.
        StandinResponse slow = StandinResponse::json(serverSession(501, 2, "Alenearbeid - 1", 3, 2, false));
        slow.delayMs = 300;
        fx.server.script("POST", QStringLiteral("/jobs/2/solo-work-sessions/deactivate"), slow);
        open.state.saveChecklist(true);
        open.state.answerApproval(true);
        QVERIFY(open.state.isApproving());
        QVERIFY(!open.state.closeAllowed());
        QVERIFY(!open.state.followUpEnabled());
        QVERIFY(!open.state.checkInEnabled());
        // Each call below is ignored during approval. Closing, saving and a second approval would
        // hand back before the follow-up ends; a check-in or deactivation would race the ending.
        open.state.checkIn();
        open.state.deactivateMonitoring();
        open.state.closeWithCurrentPayload();
        open.state.saveChecklist(false);
        open.state.saveChecklist(true);
        QVERIFY(open.closing.isEmpty());
        // The page closes once, when the slow deactivation has been answered, with the entry
        // approved; exactly one deactivation went out and no check-in.
        QTRY_COMPARE(open.closing.size(), 1);
        QCOMPARE(resultOf(open.closing.first().at(0))["completed"].get<bool>(), true);
        QCOMPARE(fx.server.requestsTo("POST", QStringLiteral("/jobs/2/solo-work-sessions/deactivate")).size(), 1);
        QVERIFY(fx.server.requestsTo("POST", QStringLiteral("/solo-work-sessions/501/check-in")).isEmpty());
    }

    // "Deaktiver oppfølging" followed at once by the back arrow: the follow-up still ends on the
    // server, whether the page is gone by then or only closing, and the closed page shows nothing.
    void followUpEndsAfterThePageCloses_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("page closing") << false;
        QTest::newRow("page gone") << true;
    }
    void followUpEndsAfterThePageCloses()
    {
        QFETCH(bool, destroyed);
        ServerFixture fx;
        fx.signIn(3);
        auto open = std::make_unique<OpenState>(fx.server, soloArgs(2, QStringLiteral("Alenearbeid - 1"), sessionEntry()));
        QVERIFY(open->settle());
        QVERIFY(open->state.followUpRunning());
        // The session lookup is answered after 300 ms with the server's own list, so deactivation
        // is still looking up when the page closes.
        StandinResponse slow = StandinResponse::json(fx.server.data()["solo_work"]["sessions"]);
        slow.delayMs = 300;
        fx.server.script("GET", QStringLiteral("/solo-work-sessions"), slow);
        // The API's shared mutation notifier is spied on because it outlives the page. Its single
        // signal marks the end of the deactivation even after the state is destroyed.
        QSignalSpy mutations(&SoloWorkApi::sessionMutationNotifier(), &SessionMutationNotifier::valueChanged);

        open->state.deactivateMonitoring();
        open->state.closeWithCurrentPayload();
        QCOMPARE(open->closing.size(), 1);
        // The page hands back before the deactivation finishes, so the payload still says
        // monitoring is active.
        QCOMPARE(resultOf(open->closing.first().at(0))["monitoring_active"].get<bool>(), true);
        // Messages are cleared after closing, so the later check looks only at what the closed
        // page might show.
        open->messages.clear();
        if (destroyed)
            open.reset();

        QTRY_COMPARE(mutations.size(), 1);
        QCOMPARE(bodiesOf(fx.server, QStringLiteral("/jobs/2/solo-work-sessions/deactivate")),
                 QList<Json>{json::parse(R"({"checklist_display_name":"Alenearbeid - 1","contact_user_id":2,"is_active":false})")});
        QVERIFY(!(*serverSessionById(fx.server, 501))["is_active"].get<bool>());
        // A page that is closing but not destroyed neither shows a message nor updates its state.
        // monitoringActive stays true even though the server has ended the session.
        if (!destroyed) {
            QTest::qWait(50);
            QVERIFY(open->messages.isEmpty());
            QVERIFY(open->state.monitoringActive());
        }
    }

    // Closing the window while "Deaktiver oppfølging" (or "Godkjenn", which ends the follow-up)
    // still looks the session up: the window waits, and the deactivating POST reaches the server
    // before the program ends.
    void closingTheWindowStillEndsTheFollowUp_data()
    {
        QTest::addColumn<bool>("approve");
        QTest::newRow("Deaktiver oppfølging") << false;
        QTest::newRow("Godkjenn") << true;
    }
    void closingTheWindowStillEndsTheFollowUp()
    {
        QFETCH(bool, approve);
        ServerFixture fx;
        fx.signIn(3);
        PageHarness harness;
        OpenState open(fx.server, soloArgs(2, QStringLiteral("Alenearbeid - 1"), sessionEntry()));
        QVERIFY(open.settle());
        QVERIFY(open.state.followUpRunning());
        // The delayed lookup keeps the action busy long enough to try closing the window in the
        // middle of it.
        StandinResponse slow = StandinResponse::json(fx.server.data()["solo_work"]["sessions"]);
        slow.delayMs = 300;
        fx.server.script("GET", QStringLiteral("/solo-work-sessions"), slow);
        const QString deactivate = QStringLiteral("/jobs/2/solo-work-sessions/deactivate");
        // Nothing is pending before the action, so whatever keeps the window open afterwards comes
        // from this action.
        QVERIFY(harness.nothingHeld());
        if (approve) {
            open.state.saveChecklist(true);
            open.state.answerApproval(true);
        } else {
            open.state.deactivateMonitoring();
        }
        QElapsedTimer clock;
        clock.start();
        harness.window()->close();
        // Closing is refused while the action is pending: the window stays visible and the
        // deactivating POST has not yet gone out.
        QVERIFY(harness.window()->isVisible());
        QVERIFY(fx.server.requestsTo("POST", deactivate).isEmpty());
        // Closed by the action's end, not by the quit bound.
        const qint64 bound = durations::scaledTimeout(PendingSaves::kQuitBound).count();
        QTRY_VERIFY_WITH_TIMEOUT(!harness.window()->isVisible(), int(bound) + 5000);
        QVERIFY2(clock.elapsed() < bound, qPrintable(QStringLiteral("closed after %1 ms of %2").arg(clock.elapsed()).arg(bound)));
        QCOMPARE(fx.server.requestsTo("POST", deactivate).size(), 1);
        QVERIFY(!(*serverSessionById(fx.server, 501))["is_active"].get<bool>());
    }

    // Several solo-work checklists on one job: each page takes only its own session, and ending
    // or approving one leaves the others' monitoring running.
    void checklistsKeepTheirOwnSessions_data()
    {
        // taken is the session id the page takes, 0 for none. activeAfter lists the ids still
        // active on the server afterwards, in server order.
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QByteArray>("sessions");
        QTest::addColumn<qint64>("taken");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<qint64>>("activeAfter");
        const QByteArray first = json::compact(Json::array({serverSession(601, 4, "Alenearbeid - 1", 3, 2, true)}));
        const QByteArray both = json::compact(Json::array({serverSession(601, 4, "Alenearbeid - 1", 3, 2, true),
                                                           serverSession(602, 4, "Alenearbeid - 2", 3, 2, true)}));
        const QStringList oneAndTwo = {"Alenearbeid - 1", "Alenearbeid - 2"};
        // The second page cannot take the first checklist's session. Its deactivation names its
        // own checklist, so session 601 keeps running.
        QTest::newRow("second page, first monitored, deactivate")
            << "Alenearbeid - 2" << QStringList{"Alenearbeid - 1"} << first << qint64(0) << "deactivate"
            << QList<qint64>{601};
        QTest::newRow("third page, two monitored, deactivate")
            << "Alenearbeid - 3" << oneAndTwo << both << qint64(0) << "deactivate" << QList<qint64>{601, 602};
        // The second page takes session 602 by exact name and ends only that one, even though a
        // third checklist is also named among the others.
        QTest::newRow("second page ends its own")
            << "Alenearbeid - 2" << QStringList{"Alenearbeid - 1", "Alenearbeid - 3"} << both << qint64(602)
            << "deactivate" << QList<qint64>{601};
        QTest::newRow("second page approved")
            << "Alenearbeid - 2" << QStringList{"Alenearbeid - 1"} << both << qint64(602) << "approve"
            << QList<qint64>{601};
        QTest::newRow("first page approved") << "Alenearbeid - 1" << QStringList{"Alenearbeid - 2"} << both
                                             << qint64(601) << "approve" << QList<qint64>{602};
    }
    void checklistsKeepTheirOwnSessions()
    {
        QFETCH(QString, displayName);
        QFETCH(QStringList, others);
        QFETCH(QByteArray, sessions);
        QFETCH(qint64, taken);
        QFETCH(QString, action);
        QFETCH(QList<qint64>, activeAfter);
        ServerFixture fx;
        fx.server.data()["solo_work"]["sessions"] = json::parse(sessions);
        fx.signIn(3);
        Json entry = filledEntry();
        // The entry's display name is set to the page's, so both the payload and the requests name
        // the checklist the row is about.
        entry["display_name"] = json::toStd(displayName);
        OpenState open(fx.server, soloArgs(4, displayName, entry, others));
        QVERIFY(open.settle());
        QCOMPARE(open.state.sessionId().value_or(0), taken);
        QCOMPARE(open.state.monitoringActive(), taken != 0);
        if (action == QLatin1String("approve")) {
            open.state.saveChecklist(true);
            open.state.answerApproval(true);
            QTRY_COMPARE(open.closing.size(), 1);
            const Json result = resultOf(open.closing.first().at(0));
            QVERIFY(result["completed"].get<bool>());
            QVERIFY(!result["monitoring_active"].get<bool>());
        } else {
            await(open.state.deactivateMonitoringTask());
            QVERIFY(!open.state.monitoringActive());
        }
        QList<qint64> active;
        // Active ids are read from the live server data after the action, so a request that ended
        // the wrong session would show up here.
        for (const Json &s : fx.server.data()["solo_work"]["sessions"]) {
            if (s["is_active"].get<bool>())
                active.append(s["id"].get<qint64>());
        }
        QCOMPARE(active, activeAfter);
    }

    // "Godkjenn" while a follow-up request is on its way waits for it, whichever was pressed first:
    // the session ends last and the entry is stored approved with monitoring off.
    void approvalWaitsForFollowUpRequests_data()
    {
        QTest::addColumn<bool>("activationFirst");
        QTest::newRow("activation, then approval") << true;
        QTest::newRow("approval, then activation") << false;
    }
    void approvalWaitsForFollowUpRequests()
    {
        QFETCH(bool, activationFirst);
        ServerFixture fx;
        // An ended session of this checklist: the follow-up has been used and can be switched on again.
        fx.server.data()["solo_work"]["sessions"] =
            Json::array({serverSession(601, 4, "Alenearbeid - 1", 3, 2, false)});
        fx.signIn(3);
        OpenState open(fx.server, soloArgs(4, QStringLiteral("Alenearbeid - 1"), filledEntry(Json{{"session_id", 601}})));
        QVERIFY(open.settle());
        QVERIFY(open.state.canApprove());
        QVERIFY(!open.state.monitoringActive());
        // Every answer is delayed by 300 ms, so the activation and the approval's ending overlap
        // in time unless the page orders them.
        fx.server.setGlobalDelay(300);
        // The server may handle requests in any order: the ending goes out only once nothing else
        // about the follow-up is on its way.
        bool endedWhileBusy = false;
        // The slot runs as each request arrives and records whether a deactivation reached the
        // server while the page still had an activation or check-in pending. The state is the
        // context object, so the connection ends with it.
        connect(&fx.server, &StandinServer::requestReceived, &open.state, [&](const RecordedRequest &request) {
            if (request.path().endsWith(QLatin1String("/deactivate")))
                endedWhileBusy = endedWhileBusy || open.state.isUpdatingMonitoring() || open.state.isCheckingIn();
        });
        if (activationFirst) {
            open.state.activateMonitoring();
            QVERIFY(open.state.isUpdatingMonitoring());
        }
        open.state.saveChecklist(true);
        open.state.answerApproval(true);
        QVERIFY(open.state.isApproving());
        // An activation pressed after the approval has begun is refused: no activation POST
        // appears in that row, and the first POST is the deactivation.
        if (!activationFirst)
            open.state.activateMonitoring();
        QTRY_COMPARE_WITH_TIMEOUT(open.closing.size(), 1, 10000);
        QVERIFY(!endedWhileBusy);
        // The activation, when it went out at all, went before the ending.
        const QStringList posts = postedPaths(fx.server);
        QCOMPARE(posts.count(QStringLiteral("/jobs/4/solo-work-sessions")), activationFirst ? 1 : 0);
        QCOMPARE(posts.first(), activationFirst ? QStringLiteral("/jobs/4/solo-work-sessions")
                                                : QStringLiteral("/jobs/4/solo-work-sessions/deactivate"));
        QVERIFY(!(*serverSessionById(fx.server, 601))["is_active"].get<bool>());
        const Json result = resultOf(open.closing.first().at(0));
        QVERIFY(result["completed"].get<bool>());
        QVERIFY(!result["monitoring_active"].get<bool>());
        // In the first row the activation's own message is the last one, because a successful
        // approval adds none; in the second row no message appears at all.
        QCOMPARE(lastMessage(open.messages), activationFirst ? QStringLiteral("Oppfølging aktivert for Kari Prosjekt.")
                                                             : QString());
    }

    // An approved checklist whose session still runs: both the worker and the follow-up person can
    // end it, and the page stays locked otherwise.
    void lockedChecklistCanEndItsSession_data()
    {
        QTest::addColumn<qint64>("user");
        QTest::addColumn<qint64>("sentContact");
        // sentContact is the contact_user_id the locked button must post: the follow-up person's
        // id when the worker presses it, and the worker's id when the follow-up person does.
        QTest::newRow("worker") << qint64(3) << qint64(2);
        QTest::newRow("follow-up person") << qint64(2) << qint64(3);
    }
    void lockedChecklistCanEndItsSession()
    {
        QFETCH(qint64, user);
        QFETCH(qint64, sentContact);
        ServerFixture fx;
        fx.signIn(user);
        PageHarness harness;
        auto *state = openSoloPage(harness, fx.server,
                                   soloArgs(2, QStringLiteral("Alenearbeid - 1"),
                                            filledEntry(Json{{"session_id", 501}, {"monitoring_active", true},
                                                             {"completed", true}})));
        QVERIFY(state);
        QVERIFY(state->completed());
        // An approved checklist hides the normal follow-up, check-in and monitor buttons; only the
        // locked deactivate button stays, because the session still runs.
        QVERIFY(!harness.isShown(QStringLiteral("followUpButton")));
        QVERIFY(!harness.isShown(QStringLiteral("checkInButton")));
        QVERIFY(!harness.isShown(QStringLiteral("monitorDeactivateButton")));
        QVERIFY(harness.isShown(QStringLiteral("lockedDeactivateButton")));
        QCOMPARE(harness.text(QStringLiteral("lockedDeactivateButton")), QStringLiteral("Deaktiver oppfølging"));
        harness.click(QStringLiteral("lockedDeactivateButton"));
        QTRY_VERIFY(!(*serverSessionById(fx.server, 501))["is_active"].get<bool>());
        QCOMPARE(bodiesOf(fx.server, QStringLiteral("/jobs/2/solo-work-sessions/deactivate")).value(0)["contact_user_id"]
                     .get<qint64>(),
                 sentContact);
        QTRY_VERIFY(!state->monitoringActive());
        QVERIFY(harness.waitForFrame());
        // Once the session has ended, the locked button disappears and the entry stays approved.
        QVERIFY(!harness.isShown(QStringLiteral("lockedDeactivateButton")));
        QVERIFY(state->completed());
    }

    // ---- The page ---------------------------------------------------------------------------------

    // The follow-up person's view: no "Lagre" or "Godkjenn", only "Deaktiver", the person locked.
    void pageForFollowUpPerson()
    {
        ServerFixture fx;
        fx.signIn(2);
        PageHarness harness;
        auto *state = openSoloPage(harness, fx.server, soloArgs(2, QStringLiteral("Alenearbeid - 1"), sessionEntry()));
        QVERIFY(state);
        // Item object names are looked up through the harness. The follow-up person sees neither
        // save nor approve, only the monitor's deactivate button and a locked person field without
        // its clear button.
        QVERIFY(!harness.isShown(QStringLiteral("saveButton")));
        QVERIFY(!harness.isShown(QStringLiteral("approveButton")));
        QVERIFY(!harness.isShown(QStringLiteral("followUpButton")));
        QVERIFY(harness.isShown(QStringLiteral("monitorDeactivateButton")));
        QVERIFY(harness.find(QStringLiteral("contactField"))->property("locked").toBool());
        QVERIFY(!harness.isShown(QStringLiteral("contactFieldClear")));
        QCOMPARE(harness.text(QStringLiteral("statusTitle")), QStringLiteral("Aktiv oppfølging"));

        // The platform's back key hands the state back too, here with the session still running;
        // Backspace in a note edits the note and closes nothing.
        QSignalSpy finished(harness.navigator()->current(), &RouteEntry::finished);
        // The note already holds "Vurdert", seven characters. Typing "ab" and pressing Backspace
        // should leave eight characters ending in "a", showing the key edited the note rather than
        // closing the page.
        harness.typeInto(QStringLiteral("noteField_0Input"), QStringLiteral("ab"));
        QTest::keyClick(harness.window(), Qt::Key_Backspace);
        QTRY_COMPARE(state->note(0).size(), qsizetype(8));
        QVERIFY(state->note(0).contains(u'a') && !state->note(0).contains(QStringLiteral("ab")));
        QVERIFY(finished.isEmpty());
        // The platform's Back bindings may include Backspace; the first binding that is not
        // Backspace is sent, so the back action is tested apart from text editing.
        for (const QKeySequence &back : QKeySequence::keyBindings(QKeySequence::Back)) {
            if (back[0].key() != Qt::Key_Backspace) {
                QTest::keySequence(harness.window(), back);
                break;
            }
        }
        // The page hands back an unapproved entry that still names session 501 as active, since
        // the follow-up person only left the page.
        QTRY_COMPARE(finished.size(), 1);
        const Json result = resultOf(finished.first().at(0));
        QCOMPARE(result["completed"].get<bool>(), false);
        QCOMPARE(result["monitoring_active"].get<bool>(), true);
        QCOMPARE(result["session_id"].get<std::int64_t>(), 501);
    }

    // The worker's page: the person search (never the worker, e-mail matches), the live approval
    // rule, and the back arrow handing the current state to the caller.
    void pageSearchAndBack()
    {
        ServerFixture fx;
        fx.signIn(3);
        PageHarness harness;
        const Json demo = fx.server.data()["job_states"]["4"]["selected_checklists"][0];
        harness.navigator()->openNamed(QStringLiteral("/checklists/solo-work"),
                                       soloArgs(4, QStringLiteral("Alenearbeid - 1"), demo));
        QVERIFY(harness.waitForPage(QStringLiteral("SoloWorkChecklistScreen")));
        RouteEntry *route = harness.navigator()->current();
        QSignalSpy finished(route, &RouteEntry::finished);
        // The demo entry's contact appears once the directory has loaded, and approval stays
        // disabled because the follow-up was never used.
        QTRY_COMPARE(harness.text(QStringLiteral("contactFieldText")), QStringLiteral("Kari Prosjekt (kari@rezed.no)"));
        QCOMPARE(harness.find(QStringLiteral("noteField_0Input"))->property("text").toString(),
                 QStringLiteral("Arbeidet må gjøres i helgen mens boligene står tomme."));
        QVERIFY(harness.isShown(QStringLiteral("saveButton")));
        QVERIFY(!harness.find(QStringLiteral("approveButton"))->isEnabled());

        // Clicking the field opens the search with focus in it. The search items are looked up
        // including hidden items, since they may not be drawn yet.
        harness.click(QStringLiteral("contactField"));
        QTRY_VERIFY(harness.find(QStringLiteral("contactSearchField"), false)
                    && harness.find(QStringLiteral("contactSearchField"), false)->hasActiveFocus());
        harness.typeInto(QStringLiteral("contactSearchField"), QStringLiteral("per"));
        // This query is expected to find no one and show the empty-result notice, because the
        // signed-in worker is never offered as their own follow-up person.
        QTRY_VERIFY(harness.find(QStringLiteral("contactSearchEmpty"), false)->isVisible());
        QQuickItem *search = harness.find(QStringLiteral("contactSearchField"), false);
        // The field is emptied through its property so the next typing starts from an empty text.
        search->setProperty("text", QString());
        harness.typeInto(QStringLiteral("contactSearchField"), QStringLiteral("ola@"));
        // The e-mail prefix matches exactly one person; a second result item must not exist.
        QTRY_VERIFY(harness.find(QStringLiteral("contactResult_0"), false));
        QVERIFY(!harness.find(QStringLiteral("contactResult_1"), false));
        harness.click(QStringLiteral("contactResult_0"));
        QTRY_COMPARE(harness.text(QStringLiteral("contactFieldText")), QStringLiteral("Ola Nordmann (ola@rezed.no)"));
        QTRY_VERIFY(!search->isVisible());

        harness.click(QStringLiteral("soloWorkBack"));
        QTRY_COMPARE(finished.size(), 1);
        const Json result = resultOf(finished.first().at(0));
        // The back arrow hands back the newly chosen person, an unapproved entry and the interval
        // of 120; no POST is made.
        QCOMPARE(result["contact_user_id"].get<std::int64_t>(), 1);
        QCOMPARE(result["contact_user_name"].get<std::string>(), std::string("Ola Nordmann"));
        QCOMPARE(result["completed"].get<bool>(), false);
        QCOMPARE(result["check_in_interval_minutes"].get<std::int64_t>(), 120);
        QVERIFY(postedPaths(fx.server).isEmpty());
    }

    // The job's kept edit waits for the user's choice on the page (it met newer work): the user
    // ticks the last point and writes its note, then chooses. "Send mine likevel" leaves the page
    // open with what it shows, and its way back hands that back. "Forkast mine" closes it with
    // nothing, but only through its guard: an approval ending the follow-up closes it with the
    // approved entry, and a follow-up request on its way is answered first.
    void aChoiceOnThePage_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("busy"); // "", "approval", "activation"
        QTest::newRow("send mine") << false << QString();
        QTest::newRow("drop mine") << true << QString();
        QTest::newRow("drop mine while the approval ends the follow-up") << true << QStringLiteral("approval");
        QTest::newRow("drop mine while an activation is on its way") << true << QStringLiteral("activation");
    }
    void aChoiceOnThePage()
    {
        QFETCH(bool, drop);
        QFETCH(QString, busy);
        // A fresh home folder and a forgotten kept-save state keep earlier tests' kept edits from
        // affecting this one.
        TempHome home;
        KeptSaves::instance().forget();
        ServerFixture fx;
        // Session 601 is active only in the approval row, so only there does approval need to end
        // a running follow-up.
        fx.server.data()["solo_work"]["sessions"] =
            Json::array({serverSession(601, 4, "Alenearbeid - 1", 3, 2, busy == QLatin1String("approval"))});
        fx.signIn(3);
        const QString per = AppFolders::currentAccount();
        // An edit of job 4 is kept for the worker's account and sent soon. The server holds newer
        // work, so sending ends in a conflict that waits for the user's choice.
        keepEditOfJob(fx.server, per, 4);
        KeptSaves::instance().sendSoon(per, 4);
        QTRY_VERIFY(KeptSaves::instance().hasConflict(per, 4));
        // Pending saves are drained before the page opens, so the count checked at the end
        // reflects only the user's choice.
        QTRY_COMPARE(PendingSaves::instance().count(), 0);

        PageHarness harness;
        SoloWorkChecklistScreenState *state = openSoloPage(
            harness, fx.server, soloArgs(4, QStringLiteral("Alenearbeid - 1"), filledEntry(Json{{"session_id", 601}})));
        QVERIFY(state);
        RouteEntry *route = harness.navigator()->current();
        QSignalSpy finished(route, &RouteEntry::finished);
        QTRY_VERIFY(harness.isShown(QStringLiteral("keptConflictCard")));
        // Items are numbered from zero, so checkRow_3 and noteField_3Input are point 4, stored as
        // check_4 and note_4.
        harness.click(QStringLiteral("checkRow_3"));
        harness.typeInto(QStringLiteral("noteField_3Input"), QStringLiteral("Sist sjekket"));
        QTRY_COMPARE(state->note(3), QStringLiteral("Sist sjekket"));
        // The path whose answers are held is the one the busy action posts: the deactivation for
        // approval, the session creation for activation.
        const QString held = busy == QLatin1String("approval") ? QStringLiteral("/jobs/4/solo-work-sessions/deactivate")
                                                                : QStringLiteral("/jobs/4/solo-work-sessions");
        if (!busy.isEmpty()) {
            // Holding answers keeps the action in flight. heldCount 1 confirms it was sent and is
            // waiting when the choice is made.
            fx.server.holdAnswersTo("POST", held);
            if (busy == QLatin1String("approval")) {
                QVERIFY(state->canApprove());
                harness.click(QStringLiteral("approveButton"));
                QTRY_VERIFY(harness.isShown(QStringLiteral("confirmDialogConfirm"), false));
                harness.click(QStringLiteral("confirmDialogConfirm"));
            } else {
                state->activateMonitoring();
            }
            QTRY_COMPARE(fx.server.heldCount(), 1);
        }

        harness.click(drop ? QStringLiteral("keptConflictDropMine") : QStringLiteral("keptConflictSendMine"));
        QTRY_VERIFY(!KeptSaves::instance().waitsForChoice(per, 4));
        QTRY_VERIFY(!harness.isShown(QStringLiteral("keptConflictCard")));
        // Sending, or dropping while an action is in flight, leaves the page open with the typed
        // note still shown.
        if (!drop || !busy.isEmpty()) {
            // The page stays with what it shows.
            QTest::qWait(100);
            QVERIFY(finished.isEmpty());
            QCOMPARE(harness.currentPage()->objectName(), QStringLiteral("SoloWorkChecklistScreen"));
            QCOMPARE(harness.find(QStringLiteral("noteField_3Input"))->property("text").toString(), QStringLiteral("Sist sjekket"));
        }
        if (!busy.isEmpty()) {
            // An empty path stops holding new answers, and releaseHeld sends the held one, letting
            // the approval or activation finish.
            fx.server.holdAnswersTo("POST", QString());
            fx.server.releaseHeld();
        } else if (!drop) {
            harness.click(QStringLiteral("soloWorkBack"));
        }
        QTRY_COMPARE(finished.size(), 1);
        const QVariant handedBack = finished.first().at(0);
        // Dropping hands back nothing, as an invalid QVariant, unless an approval was in flight;
        // then the approved entry with point 4 is handed back.
        if (drop && busy != QLatin1String("approval")) {
            QVERIFY(!handedBack.isValid());
        } else {
            const Json result = resultOf(handedBack);
            QCOMPARE(result["completed"].get<bool>(), busy == QLatin1String("approval"));
            QCOMPARE(result["check_4"].get<bool>(), true);
            QCOMPARE(result["note_4"].get<std::string>(), std::string("Sist sjekket"));
        }
        if (busy == QLatin1String("approval"))
            QVERIFY(!(*serverSessionById(fx.server, 601))["is_active"].get<bool>());
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        // Dropping leaves the server's newer text in the job state, while sending writes the kept
        // text over it.
        QCOMPARE(json::readString(fx.server.data()["job_states"]["4"], "sja_description"),
                 drop ? QStringLiteral("Karis nye tekst") : QStringLiteral("Mine"));
        // After the choice no kept state remains for this job and account.
        QVERIFY(!test::await(KeptSaves::readState(per, 4)));
    }

    // The activation's answer may name no session (no body, a body cut off after the headers, an
    // object without an id): the page looks the session up before it shows the follow-up as
    // running, so "Alt bra" reaches the session the server made. One it cannot find is told, with a
    // way to try again.
    void activationAnsweredWithoutSession_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // cut adds a Content-Length of 400 to a short body, so the connection closes before the
        // promised body arrives.
        QTest::addColumn<bool>("cut");       // the connection closes after the headers
        // listedFrom is the activation count at which the server makes the session: 1 on the first
        // try, 2 only after a retry.
        QTest::addColumn<int>("listedFrom"); // the activation from which the server's list names the session
        const QByteArray noId = R"({"id":null,"job_id":4,"checklist_display_name":"Alenearbeid - 1",)"
                                R"("contact_user_id":2,"contact_name":"","is_active":true})";
        // Every row answers with a success that names no usable session id, so the page has to
        // learn id 77 from the list.
        QTest::newRow("201 empty") << 201 << QByteArray() << false << 1;
        QTest::newRow("201 cut after its headers") << 201 << QByteArray() << true << 1;
        QTest::newRow("200 naming no session") << 200 << QByteArray(R"({"ok":true})") << false << 1;
        QTest::newRow("201 session without id") << 201 << noId << false << 1;
        QTest::newRow("201 empty, listed only after another try") << 201 << QByteArray() << false << 2;
    }
    void activationAnsweredWithoutSession()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, cut);
        QFETCH(int, listedFrom);
        ServerFixture fx;
        fx.signIn(3);
        // The server makes (or, before listedFrom, does not make) the session, and answers without it.
        auto activations = std::make_shared<int>(0);
        fx.server.route("POST", QStringLiteral("/jobs/4/solo-work-sessions"),
                        [=](StandinServer &s, const RecordedRequest &, const auto &) {
                            // Only the activation numbered listedFrom adds session 77; earlier
                            // ones answer success without making anything.
                            if (++*activations == listedFrom) {
                                // Activated now: the activation counts as the first check-in.
                                Json made = serverSession(77, 4, "Alenearbeid - 1", 3, 2, true);
                                // The check-in time is now in UTC, so the new session is not
                                // overdue when the page reads it.
                                made["last_check_in_at"] = json::toStd(QDateTime::currentDateTimeUtc().toString(
                                    QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
                                s.data()["solo_work"]["sessions"].push_back(made);
                            }
                            StandinResponse answer = acceptedAnswer(status, body);
                            if (cut)
                                answer.headers.append({QByteArray("Content-Length"), QByteArray("400")});
                            return answer;
                        });
        PageHarness harness;
        const Json demo = fx.server.data()["job_states"]["4"]["selected_checklists"][0];
        auto *state = openSoloPage(harness, fx.server, soloArgs(4, QStringLiteral("Alenearbeid - 1"), demo));
        QVERIFY(state);
        QVERIFY(!harness.isShown(QStringLiteral("followUpProblem")));

        harness.click(QStringLiteral("followUpButton"));
        if (listedFrom > 1) {
            // The first activation made nothing that can be found. The page shows the problem,
            // does not show the follow-up as active, keeps check-in disabled and holds no id until
            // the retry.
            QTRY_VERIFY(harness.isShown(QStringLiteral("followUpProblem")));
            QCOMPARE(harness.text(QStringLiteral("followUpProblemText")),
                     QStringLiteral("Fant ikke oppfølgingen på serveren etter aktiveringen, så den vises ikke som "
                                    "aktiv. Prøv igjen."));
            QTRY_VERIFY(!state->isUpdatingMonitoring());
            QCOMPARE(harness.text(QStringLiteral("statusTitle")), QStringLiteral("Oppfølging ikke aktivert"));
            QVERIFY(!harness.isEnabled(QStringLiteral("checkInButton")));
            QVERIFY(!state->sessionId());
            harness.click(QStringLiteral("followUpRetryButton"));
        }
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Oppfølging aktivert for Kari Prosjekt."));
        QCOMPARE(harness.text(QStringLiteral("statusTitle")), QStringLiteral("Aktiv oppfølging"));
        QVERIFY(!harness.isShown(QStringLiteral("followUpProblem")));
        QCOMPARE(state->sessionId(), std::optional<std::int64_t>(77));
        // One activation POST is made for each try, so the retry adds exactly one.
        QCOMPARE(fx.server.requestsTo("POST", QStringLiteral("/jobs/4/solo-work-sessions")).size(), listedFrom);

        // The snack bar is dismissed so the later text comes from the check-in, not the
        // activation.
        harness.dismissSnackBar();
        QTRY_VERIFY(harness.isEnabled(QStringLiteral("checkInButton")));
        harness.click(QStringLiteral("checkInButton"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Status oppdatert: Alt bra."));
        // "Alt bra" goes to session 77, the session the server made.
        QCOMPARE(fx.server.requestsTo("POST", QStringLiteral("/solo-work-sessions/77/check-in")).size(), 1);
    }

    // From the job list's solo-work banner and back: the page's answer reaches the job state.
    void jobListStoresWhatThePageHandsBack()
    {
        ServerFixture fx;
        // The entry is stored as saved and not completed, and has a creation time, so the test can
        // check that these survive the round trip through the page.
        Json entry = filledEntry(Json{{"created_at", "2024-02-11T08:30:00.000"}, {"saved", true}, {"completed", false}});
        fx.server.data()["job_states"]["2"] = Json{{"selected_checklists", Json::array({entry})}};
        fx.signIn(3);
        PageHarness harness;
        harness.navigator()->openNamed(QStringLiteral("/jobs"));
        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
        // The banner is created from the job's state, so the test waits until it is shown before
        // clicking it.
        QTRY_VERIFY(findShown(harness.currentPage(), QStringLiteral("soloWorkBanner")));
        harness.clickItem(findShown(harness.currentPage(), QStringLiteral("soloWorkBanner")));
        QVERIFY(harness.waitForPage(QStringLiteral("SoloWorkChecklistScreen"), 15000));
        auto *state = harness.currentPage()->findChild<SoloWorkChecklistScreenState *>(QStringLiteral("checklistState"));
        QVERIFY(state);
        // The test waits for the session lookup to finish before ticking point 4, so hydration
        // cannot overwrite the tick.
        QTRY_VERIFY(!fx.server.requestsTo("GET", QStringLiteral("/solo-work-sessions")).isEmpty() && !state->isHydratingSession());
        QVERIFY(harness.waitForFrame());
        harness.click(QStringLiteral("checkRow_3"));
        QTRY_VERIFY(state->checks().at(3).toBool());

        harness.click(QStringLiteral("soloWorkBack"));
        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
        // Back on the job list, the entry the page handed back is written with one PUT of the job
        // state.
        QTRY_COMPARE(fx.server.requestsTo("PUT", QStringLiteral("/jobs/2/state")).size(), 1);
        const Json stored = fx.server.requestsTo("PUT", QStringLiteral("/jobs/2/state")).first().json();
        const Json saved = stored["selected_checklists"][0];
        // Name, creation time and saved flag come from the stored entry, the tick from the page,
        // and monitoring with session 501 from hydration.
        QCOMPARE(saved["display_name"].get<std::string>(), std::string("Alenearbeid - 1"));
        QCOMPARE(saved["created_at"].get<std::string>(), std::string("2024-02-11T08:30:00.000"));
        QCOMPARE(saved["check_4"].get<bool>(), true);
        QCOMPARE(saved["saved"].get<bool>(), true);
        QCOMPARE(saved["completed"].get<bool>(), false);
        QCOMPARE(saved["monitoring_active"].get<bool>(), true);
        // The session id may be stored under either key; whichever is present must be 501.
        QCOMPARE(json::compact(saved.contains("solo_work_session_id") ? saved["solo_work_session_id"] : saved["session_id"]),
                 QByteArray("501"));
    }

    // The job list's shortcut when the job state cannot be read at first: the page opens with the
    // session alone, and what it hands back changes only the monitoring of the stored entry; its
    // ticks, notes and approval stay.
    void jobListKeepsStoredAnswersAfterAFailedRead()
    {
        ServerFixture fx;
        // The stored entry is approved, has point 4 and its note, and carries a completion time.
        // The page cannot see any of this because the read fails.
        Json entry = filledEntry(Json{{"check_4", true}, {"note_4", "Radio"}, {"completed", true}, {"saved", false},
                                      {"completed_at", "2024-02-11T09:00:00"}});
        fx.server.data()["job_states"]["2"] = Json{{"selected_checklists", Json::array({entry})}};
        // The job-state read fails on every attempt the API makes, so the job list falls back to
        // opening the page with the session alone.
        fx.server.script("GET", QStringLiteral("/jobs/2/state"), StandinResponse::detail(QStringLiteral("Feil"), 500),
                         JobStateApi::kReadAttempts);
        fx.signIn(3);
        PageHarness harness;
        harness.navigator()->openNamed(QStringLiteral("/jobs"));
        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
        QTRY_VERIFY(findShown(harness.currentPage(), QStringLiteral("soloWorkBanner")));
        harness.clickItem(findShown(harness.currentPage(), QStringLiteral("soloWorkBanner")));
        QVERIFY(harness.waitForPage(QStringLiteral("SoloWorkChecklistScreen"), 15000));
        auto *state = harness.currentPage()->findChild<SoloWorkChecklistScreenState *>(QStringLiteral("checklistState"));
        QVERIFY(state);
        QTRY_VERIFY(!state->isHydratingSession());
        // With the stored entry unreadable, the page shows neither approval nor the note of point
        // 4.
        QVERIFY(!state->completed());
        QVERIFY(state->note(3).isEmpty());
        QVERIFY(harness.waitForFrame());

        harness.click(QStringLiteral("soloWorkBack"));
        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
        QTRY_COMPARE(fx.server.requestsTo("PUT", QStringLiteral("/jobs/2/state")).size(), 1);
        const Json saved = fx.server.requestsTo("PUT", QStringLiteral("/jobs/2/state")).first().json()["selected_checklists"][0];
        // The stored answers survive: approval, saved flag, checks and notes keep their stored
        // values, and only monitoring and session 501 come from the page.
        QCOMPARE(saved["completed"].get<bool>(), true);
        QCOMPARE(saved["saved"].get<bool>(), false);
        QCOMPARE(saved["check_1"].get<bool>(), true);
        QCOMPARE(saved["check_4"].get<bool>(), true);
        QCOMPARE(saved["note_1"].get<std::string>(), std::string("Vurdert"));
        QCOMPARE(saved["note_4"].get<std::string>(), std::string("Radio"));
        QCOMPARE(saved["monitoring_active"].get<bool>(), true);
        QCOMPARE(json::compact(saved.contains("solo_work_session_id") ? saved["solo_work_session_id"] : saved["session_id"]),
                 QByteArray("501"));
    }
};

VEK_TEST_MAIN(SoloWorkTest)
#include "tst_solo_work.moc"
