// The job model and the jobs client, the job state document and its server form, and the reading of
// history timestamps.

#include "TestSupport.h"

#include "config/Durations.h"
#include "models/GuestJobInvite.h"
#include "models/Job.h"
#include "models/JobStateModel.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"
#include "services/jobs/JobsApi.h"
#include "time/HistoryTimestamp.h"

#include <QDate>

#include <ctime>
#include <QElapsedTimer>
#include <QGuiApplication>

using namespace vek;
using namespace vek::test;
using namespace std::chrono_literals;

namespace {

// Sentinel that readField returns when a reader throws JsonTypeError, so the data tables can hold
// failures and read values in the same text column.
const QString kTypeError = QStringLiteral("type error");

// One table row per key and JSON kind: the key absent, null, of another kind, and of its own kind.
enum class Kind { Text, Flag, RequiredInt, OptionalInt, Map, List, Time };

// Builds QTest data rows for one reader: each row starts from a copy of base, changes only the key
// under test, and records the compact input, the key name and the text readField should produce.
struct ReaderRows
{
    // Starting document for every row; it must already hold every key the reader requires except
    // the one under test, or rows would fail on an unrelated key instead of the one being varied.
    Json base;

    // `absent` overrides what the absent and null rows expect, and only Kind::Text uses it; a null
    // QString means the empty string "" is expected. For example, selected_sja_work_type passes
    // "\"Arbeid i Høyden\"", so its absent and null rows expect that default.
    void add(const std::string &key, Kind kind, const QString &absent = {})
    {
        const QString name = QString::fromStdString(key);
        // The row name joins the key and the case, giving for example "id absent" or "title
        // number".
        auto row = [&](const char *what, std::optional<Json> value, const QString &expected) {
            Json input = base;
            // Erasing first matters when base already holds the key: the "absent" row for "id" in
            // the Job table must really lack it, while any other row overwrites it.
            input.erase(key);
            if (value)
                input[key] = *value;
            // The input is stored as compact bytes and parsed again by the test function, so each
            // row also exercises json::parse.
            QTest::addRow("%s %s", qPrintable(name), what) << json::compact(input) << name << expected;
        };
        // Each kind lists the JSON values a reader might meet for that key, with the compact JSON
        // text it should write back or kTypeError.
        switch (kind) {
        case Kind::Text:
            row("absent", std::nullopt, absent.isNull() ? QStringLiteral("\"\"") : absent);
            row("null", Json(nullptr), absent.isNull() ? QStringLiteral("\"\"") : absent);
            row("number", Json(5), kTypeError);
            row("text", Json("Båt"), QStringLiteral("\"Båt\""));
            break;
        // A flag accepts only a JSON boolean; the text "true" and the number 1 are both type
        // errors, while absent and null read as false.
        case Kind::Flag:
            row("absent", std::nullopt, QStringLiteral("false"));
            row("null", Json(nullptr), QStringLiteral("false"));
            row("text", Json("true"), kTypeError);
            row("number", Json(1), kTypeError);
            row("boolean", Json(true), QStringLiteral("true"));
            break;
        // A required integer has no default: absent, null, text and even the integral float 7.0
        // are all type errors.
        case Kind::RequiredInt:
            row("absent", std::nullopt, kTypeError);
            row("null", Json(nullptr), kTypeError);
            row("text", Json("7"), kTypeError);
            row("floating", Json(7.0), kTypeError);
            row("integer", Json(7), QStringLiteral("7"));
            break;
        // An optional integer reads absent and null as null, but rejects text and floats just as a
        // required one does.
        case Kind::OptionalInt:
            row("absent", std::nullopt, QStringLiteral("null"));
            row("null", Json(nullptr), QStringLiteral("null"));
            row("text", Json("12"), kTypeError);
            row("floating", Json(12.5), kTypeError);
            row("integer", Json(12), QStringLiteral("12"));
            break;
        // The expected text keeps "b" before "a", so the map comes back in its input key order
        // rather than sorted.
        case Kind::Map:
            row("absent", std::nullopt, QStringLiteral("{}"));
            row("null", Json(nullptr), QStringLiteral("{}"));
            row("list", Json::array(), kTypeError);
            row("text", Json("x"), kTypeError);
            row("object", Json{{"b", 1}, {"a", Json::array({1, nullptr})}}, QStringLiteral("{\"b\":1,\"a\":[1,null]}"));
            break;
        case Kind::List:
            row("absent", std::nullopt, QStringLiteral("[]"));
            row("null", Json(nullptr), QStringLiteral("[]"));
            row("object", Json::object(), kTypeError);
            row("text", Json("x"), kTypeError);
            row("list", Json::array({1, Json{{"x", "y"}}}), QStringLiteral("[1,{\"x\":\"y\"}]"));
            break;
        // Absent, null and unreadable text all fall back to a local time near the present, which
        // inviteField reports as "now". A zoned value is moved to UTC, so 10:00+02:00 becomes
        // 08:00Z, and a value without a zone stays local with no Z.
        case Kind::Time:
            row("absent", std::nullopt, QStringLiteral("\"now\""));
            row("null", Json(nullptr), QStringLiteral("\"now\""));
            row("unreadable", Json("i morgen"), QStringLiteral("\"now\""));
            row("number", Json(5), kTypeError);
            row("with zone", Json("2024-05-01T10:00:00+02:00"), QStringLiteral("\"2024-05-01T08:00:00.000Z\""));
            row("without zone", Json("2024-05-01T10:00:00"), QStringLiteral("\"2024-05-01T10:00:00.000\""));
            break;
        }
    }
};

// The three columns shared by every reader table; ReaderRows::add fills them in this order.
void readerColumns()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
}

// Runs a reader and gives back the key's value as compact JSON, or "type error".
QString readField(const std::function<Json()> &read)
{
    // Only JsonTypeError becomes kTypeError; any other exception escapes and fails the test.
    try {
        return QString::fromUtf8(json::compact(read()));
    } catch (const JsonTypeError &) {
        return kTypeError;
    }
}

// Maps a JSON key to the matching invite member, so the reader table can compare one field at a
// time. at() throws std::out_of_range for a key missing from the map.
Json inviteField(const GuestJobInvite &invite, const QString &key)
{
    auto time = [](const DateTime &t) -> Json {
        // The distance from the current local time is measured in microseconds, and the 5'000'000
        // limit is a 5-second window.
        const std::int64_t distance = std::llabs(t.microsecondsSinceEpoch() - DateTime::nowLocal().microsecondsSinceEpoch());
        // Only a local time that close to the present counts as the reader's fallback. A UTC
        // value, or a fixed date such as 2024-05-01T10:00:00, is written as ISO text, so real
        // times are never mistaken for "now".
        if (!t.isUtc() && distance < 5'000'000)
            return "now";
        return json::toStd(t.toIso());
    };
    // Every member is converted on each call, whatever key is asked for; job_id is the constant 7
    // rather than a member.
    const std::map<QString, Json> fields = {
        {"id", invite.id}, {"job_id", 7}, {"job_title", json::toStd(invite.jobTitle)},
        {"customer", json::toStd(invite.customer)}, {"project_number", json::toStd(invite.projectNumber)},
        {"invited_by_name", json::toStd(invite.invitedByName)}, {"guest_user_id", invite.guestUserId},
        {"guest_name", json::toStd(invite.guestName)}, {"company", json::toStd(invite.company)},
        {"guest_email", json::toStd(invite.guestEmail)}, {"expires_at", time(invite.expiresAt)},
        {"is_active", invite.isActive}, {"created_at", time(invite.createdAt)}};
    return fields.at(key);
}

// Keeps the list order, so comparing the result checks how fetched jobs are sorted.
QStringList titlesOf(const QList<Job> &jobs)
{
    QStringList titles;
    for (const Job &job : jobs)
        titles << job.title;
    return titles;
}

// A job state with a drawn signature, photos, a site report and a solo-work checklist entry.
Json fullState()
{
    // Holds every value the server form rewrites: a checklist image list with a null, a drawn
    // signature, a site report sign image, and an activity with its own image list and session_id.
    // It also has unknown keys ("extra", "tekst") that must survive.
    Json state = json::parse(R"({"selected_abra_id":12,)"
        R"("abra_item_statuses":{"101":{"status":"ok","updated_at":"2024-05-01T13:45:10.123456"}},)"
        R"("abra_reflections":{"12":"Husk sikring"},)"
        R"("selected_sja_work_type":"Varmearbeider","sja_description":"Sveising på tak",)"
        R"("confirmed_abras":[{"id":12,"title":"Takarbeid","items":[]}],)"
        R"("selected_checklists":[{"base_name":"Alenearbeid","display_name":"Alenearbeid 1","session_id":7,)"
        R"("image_base64":["abc",null]}],)"
        R"("other_risks":[{"task":"Løft","risk_label":"-","levels":{"consequence":"Lav","likelihood":"Høy"}}],)"
        R"("signatures":[{"name":"Åse","verified":true,"signature_data":"",)"
        R"("verified_at":null,"extra":"kept"}],)"
        R"("site_report":{"title":"Rapport","sign_image_base64":"/9j/4AAQ+Zk=","notes":"ø",)"
        R"("activities":[{"title":"Stillas","image_base64":["/9j/4AAQ+Zk=",null],"session_id":3,"tekst":"Bølge"}]}})");
    // Set here: moc misreads escaped quotes inside raw string literals.
    state["signatures"][0]["signature_data"] = "draw:[{\"x\":1.5,\"y\":2},null,{\"x\":3,\"y\":4.25}]";
    // Returned by value, so tests can change their copy freely and still compare against a fresh
    // fullState().
    return state;
}

} // namespace

// Registers StandinResponse with Qt's meta-type system so it can be carried in QTest data, as in
// the QList<StandinResponse> column of listRetry_data.
Q_DECLARE_METATYPE(vek::test::StandinResponse)

class JobsTest : public QObject
{
    Q_OBJECT
private slots:
    // ---- history timestamps -------------------------------------------------------------------

    // The quick local-time conversion behind the sort keys agrees with Qt's wherever it answers,
    // and leaves the days around a change of offset (the missing and the doubled hour) to Qt.
    void localTimesMatchQt_data()
    {
        // Zones are POSIX TZ rule strings. The two daylight-saving zones change offset in
        // different months of the year, and UTC0 never changes.
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("central Europe") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3");
        QTest::newRow("southern hemisphere") << QByteArray("AEST-10AEDT,M10.1.0,M4.1.0/3");
        QTest::newRow("no daylight saving") << QByteArray("UTC0");
    }

    void localTimesMatchQt()
    {
        QFETCH(QByteArray, zone);
        // Both the old value and whether TZ was set at all are kept, because restoring an unset
        // variable needs qunsetenv rather than putting back an empty value.
        const QByteArray old = qgetenv("TZ");
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        // The C library reads TZ only when tzset is called, so the new zone takes effect for both
        // conversions only after the next line.
        qputenv("TZ", zone);
        ::tzset();
        int quick = 0, declined = 0;
        // Every 37 minutes (and some microseconds) through 2023 and 2024, transitions included.
        const std::int64_t start = DateTime::utc(2023, 1, 1).microsecondsSinceEpoch();
        const std::int64_t end = DateTime::utc(2025, 1, 1).microsecondsSinceEpoch();
        // The step of 37 minutes plus 1234 µs keeps drifting against minute and second boundaries.
        // Over the 731 days of 2023 and 2024 it gives about 1,052,640 / 37 ≈ 28,450 samples.
        for (std::int64_t wall = start; wall < end; wall += 37LL * 60 * 1000000 + 1234) {
            // An empty optional means the fast path declined the time; that is counted rather than
            // treated as a mismatch.
            const std::optional<std::int64_t> fast = DateTime::localWallToInstantFast(wall);
            if (!fast) {
                ++declined;
                continue;
            }
            ++quick;
            const std::int64_t reference = DateTime::localWallToInstantWithQt(wall);
            // Every time the fast path does answer, it must equal Qt's result to the microsecond.
            if (*fast != reference)
                QFAIL(qPrintable(QStringLiteral("%1: %2 against %3").arg(wall).arg(*fast).arg(reference)));
        }
        // The zone is put back before the count checks, so those checks leave the process time
        // zone as it was.
        if (hadZone)
            qputenv("TZ", old);
        else
            qunsetenv("TZ");
        ::tzset();
        // With about 28,450 samples, more than 25,000 fast answers means the fast path answered
        // roughly 88% of the time or more.
        QVERIFY(quick > 25000);
        // Fewer than 2000 declines keeps the leftover cases near the offset changes.
        QVERIFY(declined < 2000);
        // Checked both ways: UTC0 must never decline, and each zone with offset changes must
        // decline at least once.
        QCOMPARE(declined == 0, zone == "UTC0");
    }

    void historyTimestamp_data()
    {
        QTest::addColumn<QString>("text");
        // "none" stands for an empty optional, meaning the text is not a history timestamp.
        QTest::addColumn<QString>("expected"); // toIso(), or "none"
        QTest::newRow("empty") << "" << "none";
        QTest::newRow("blanks") << "  \t " << "none";
        QTest::newRow("iso local") << "2024-03-15T10:20:30" << "2024-03-15T10:20:30.000";
        QTest::newRow("iso utc") << "2024-03-15T10:20:30Z" << "2024-03-15T10:20:30.000Z";
        QTest::newRow("iso offset") << "2024-03-15T10:20:30+02:00" << "2024-03-15T08:20:30.000Z";
        // A space is accepted in place of the ISO 'T', and microseconds are kept in full.
        QTest::newRow("iso micros") << "2024-03-15 10:20:30.123456" << "2024-03-15T10:20:30.123456";
        QTest::newRow("iso date, trimmed") << " 2024-03-15\n" << "2024-03-15T00:00:00.000";
        QTest::newRow("dotted date") << "15.03.2024" << "2024-03-15T00:00:00.000";
        QTest::newRow("dotted with minutes") << "15.03.2024 08:05" << "2024-03-15T08:05:00.000";
        QTest::newRow("dotted with seconds, trimmed") << "\u00a015.03.2024 08:05:09 " << "2024-03-15T08:05:09.000";
        // Out-of-range fields are carried forward instead of rejected: month 13 of 2024 becomes
        // January 2025, day 32 of January becomes 1 February, 29 February 2023 becomes 1 March,
        // and hour 24 becomes 00 of the next day.
        QTest::newRow("month 13 rolls over") << "15.13.2024" << "2025-01-15T00:00:00.000";
        QTest::newRow("day 32 rolls over") << "32.01.2024" << "2024-02-01T00:00:00.000";
        QTest::newRow("29 February 2023 rolls over") << "29.02.2023" << "2023-03-01T00:00:00.000";
        QTest::newRow("hour 24 rolls over") << "15.03.2024 24:30" << "2024-03-16T00:30:00.000";
        // The dotted form is strict: the day needs two digits, the year four, the time needs
        // minutes and a space before it, and nothing may follow.
        QTest::newRow("one-digit day") << "1.03.2024" << "none";
        QTest::newRow("two-digit year") << "15.03.24" << "none";
        QTest::newRow("hour without minutes") << "15.03.2024 08" << "none";
        QTest::newRow("T between date and time") << "15.03.2024T08:05" << "none";
        QTest::newRow("slashes") << "15/03/2024" << "none";
        QTest::newRow("trailing text") << "15.03.2024 i dag" << "none";
        QTest::newRow("rubbish") << "snart" << "none";
    }
    void historyTimestamp()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<DateTime> value = tryParseHistoryTimestamp(text);
        QCOMPARE(value ? value->toIso() : QStringLiteral("none"), expected);
    }

    // ---- Job --------------------------------------------------------------------------------------

    void jobReader_data()
    {
        // The base holds "id":1 because id is the only required key, so rows for the other keys
        // can still be read.
        readerColumns();
        ReaderRows rows{Json{{"id", 1}}};
        rows.add("id", Kind::RequiredInt);
        for (const char *key : {"title", "customer", "project_number", "location", "scheduled_date", "created_by_name",
                                "lbu", "product_group", "year", "last_modified_at"})
            rows.add(key, Kind::Text);
        for (const char *key : {"is_shared", "is_invited", "is_archived", "can_edit", "can_delete", "can_share", "can_archive"})
            rows.add(key, Kind::Flag);
        // Added alongside the generated "year number" row with a realistic year value; a numeric
        // year is still a type error, not converted to text.
        QTest::newRow("year as a number") << QByteArray(R"({"id":1,"year":2024})") << "year" << kTypeError;
        // A top-level array is rejected as a whole; the reader does not pick out its first
        // element.
        QTest::newRow("not an object") << QByteArray(R"([{"id":1}])") << "id" << kTypeError;
    }
    void jobReader()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // The value is read back through toJson, so the expected text is what the model writes,
        // not the raw input.
        QCOMPARE(readField([&] { return Job::fromJson(json::parse(input)).toJson()[json::toStd(key)]; }), expected);
    }

    void jobWritesEveryKeyInOrder()
    {
        const QByteArray full = R"({"id":42,"title":"T","customer":"C","project_number":"P","location":"L",)"
                                R"("scheduled_date":"2024-03-15","created_by_name":"N","lbu":"LBU1","product_group":"G",)"
                                R"("year":"2024","last_modified_at":"2024-05-01T10:00:00Z","is_shared":true,)"
                                R"("is_invited":false,"is_archived":true,"can_edit":false,"can_delete":true,)"
                                R"("can_share":false,"can_archive":true})";
        // Keys in another order and an unknown key on the way in; the table order on the way out.
        Json shuffled = Json::object();
        // An unknown key is placed first so that any output that kept it would also start with it.
        shuffled["extra"] = "x";
        const Json parsed = json::parse(full);
        // Inserting the parsed keys from last to first gives an input order different from the
        // table order.
        for (auto it = parsed.rbegin(); it != parsed.rend(); ++it)
            shuffled[it.key()] = it.value();
        // The output drops "extra" and lists the keys in the table order, whatever order they came
        // in.
        QCOMPARE(json::compact(Job::fromJson(shuffled).toJson()), full);
        // A second read of the model's own output gives the same bytes, so reading and writing are
        // stable across round trips.
        QCOMPARE(json::compact(Job::fromJson(Job::fromJson(parsed).toJson()).toJson()), full);
    }

    void subtitleParts_data()
    {
        QTest::addColumn<QString>("projectNumber");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("expected");
        // Parts are joined with " | ", and empty parts are skipped without leaving extra
        // separators; with all three empty the result is "".
        QTest::newRow("all three") << "P-1" << "Bergen" << "Kunde" << "P-1 | Bergen | Kunde";
        QTest::newRow("empty location") << "P-1" << "" << "Kunde" << "P-1 | Kunde";
        QTest::newRow("only customer") << "" << "" << "Kunde" << "Kunde";
        QTest::newRow("none") << "" << "" << "" << "";
    }
    void subtitleParts()
    {
        QFETCH(QString, projectNumber);
        QFETCH(QString, location);
        QFETCH(QString, customer);
        QFETCH(QString, expected);
        Job job;
        job.projectNumber = projectNumber;
        job.location = location;
        job.customer = customer;
        QCOMPARE(job.subtitleParts(), expected);
    }

    // ---- GuestJobInvite -------------------------------------------------------------------------

    void guestInviteReader_data()
    {
        readerColumns();
        // All three required integers are present in the base, so each row fails only on the key
        // it varies.
        ReaderRows rows{Json{{"id", 1}, {"job_id", 7}, {"guest_user_id", 3}}};
        rows.add("id", Kind::RequiredInt);
        rows.add("job_id", Kind::RequiredInt);
        rows.add("guest_user_id", Kind::RequiredInt);
        for (const char *key : {"job_title", "customer", "project_number", "invited_by_name", "guest_name", "company", "guest_email"})
            rows.add(key, Kind::Text);
        rows.add("is_active", Kind::Flag);
        rows.add("expires_at", Kind::Time);
        rows.add("created_at", Kind::Time);
    }
    void guestInviteReader()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // "job_id" is checked but not kept: its readable rows show the base's 7.
        QCOMPARE(readField([&] { return inviteField(GuestJobInvite::fromJson(json::parse(input)), key); }), expected);
    }

    // ---- JobStateModel: reading and writing -------------------------------------------------------

    void jobStateReader_data()
    {
        readerColumns();
        // The state reader requires no key, so an empty object can serve as the base.
        ReaderRows rows{Json::object()};
        rows.add("selected_abra_id", Kind::OptionalInt);
        rows.add("abra_item_statuses", Kind::Map);
        rows.add("abra_reflections", Kind::Map);
        // Unlike sja_description, the work type falls back to "Arbeid i Høyden" instead of "".
        rows.add("selected_sja_work_type", Kind::Text, QStringLiteral("\"Arbeid i Høyden\""));
        rows.add("sja_description", Kind::Text);
        for (const char *key : {"confirmed_abras", "selected_checklists", "other_risks", "signatures"})
            rows.add(key, Kind::List);
        rows.add("site_report", Kind::Map);
    }
    void jobStateReader()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(readField([&] { return JobStateModel::fromJson(json::parse(input)).toJson()[json::toStd(key)]; }), expected);
    }

    void jobStateEmptyAndUnknownKeys()
    {
        const QByteArray empty = R"({"selected_abra_id":null,"abra_item_statuses":{},"abra_reflections":{},)"
                                 R"("selected_sja_work_type":"Arbeid i Høyden","sja_description":"","confirmed_abras":[],)"
                                 R"("selected_checklists":[],"other_risks":[],"signatures":[],"site_report":{}})";
        // Reading an empty object gives every key with its default in the fixed order, the same
        // document empty() writes on the next line.
        QCOMPARE(json::compact(JobStateModel::fromJson(Json::object()).toJson()), empty);
        QCOMPARE(json::compact(JobStateModel::empty().toJson()), empty);

        // An unknown top-level key is dropped; unknown keys inside the values are kept.
        const Json read = JobStateModel::fromJson(json::parse(
            R"({"notes":"x","signatures":[{"name":"A","extra":{"z":1}}]})")).toJson();
        QVERIFY(!read.contains("notes"));
        // The unknown "extra" object inside a signature entry comes back unchanged, nested value
        // included.
        QCOMPARE(json::compact(read["signatures"]), QByteArray(R"([{"name":"A","extra":{"z":1}}])"));
    }

    void jobStateCopyWith()
    {
        const JobStateModel base = JobStateModel::fromJson(fullState());
        const Json signatures = Json::array({Json{{"name", "Ny"}}});
        // Designated initializers name only the fields to replace; every field left out keeps the
        // base model's value.
        const JobStateModel changed = base.copyWith({.signatures = signatures});
        Json expected = fullState();
        expected["signatures"] = signatures;
        // The whole document must equal fullState with only the signatures swapped, so no other
        // field is reset.
        QCOMPARE(json::compact(changed.toJson()), json::compact(expected));

        // No selected ABRA id given keeps the current one; the model called on is left as it was.
        QCOMPARE(changed.copyWith({.sjaDescription = QStringLiteral("Ny")}).selectedAbraId(), std::optional<std::int64_t>(12));
        // A given selectedAbraId replaces the current 12.
        QCOMPARE(base.copyWith({.selectedAbraId = 3}).selectedAbraId(), std::optional<std::int64_t>(3));
        // copyWith is called on a const model and returns a new one; the base still writes out
        // exactly fullState.
        QCOMPARE(json::compact(base.toJson()), json::compact(fullState()));
    }

    // ---- JobStateModel: the server form -------------------------------------------------------------

    void jobStateServerForm()
    {
        const Json plain = fullState();
        const JobStateModel model = JobStateModel::fromJson(plain);
        // Compared with fullState: session_id becomes solo_work_session_id, the checklist image
        // "abc" gets the img_b64: form while its null stays, the drawn signature becomes draw_b64:
        // text, and the report sign image is encoded. The activities list is replaced by one
        // activities_b64 text at the end of the report. Unknown keys such as "extra" stay.
        const QByteArray expected =
            R"({"selected_abra_id":12,)"
            R"("abra_item_statuses":{"101":{"status":"ok","updated_at":"2024-05-01T13:45:10.123456"}},)"
            R"("abra_reflections":{"12":"Husk sikring"},)"
            R"("selected_sja_work_type":"Varmearbeider","sja_description":"Sveising på tak",)"
            R"("confirmed_abras":[{"id":12,"title":"Takarbeid","items":[]}],)"
            R"("selected_checklists":[{"base_name":"Alenearbeid","display_name":"Alenearbeid 1","solo_work_session_id":7,)"
            R"("image_base64":["img_b64:YWJj",null]}],)"
            R"("other_risks":[{"task":"Løft","risk_label":"-","levels":{"consequence":"Lav","likelihood":"Høy"}}],)"
            R"("signatures":[{"name":"Åse","verified":true,)"
            R"("signature_data":"draw_b64:ZHJhdzpbeyJ4IjoxLjUsInkiOjJ9LG51bGwseyJ4IjozLCJ5Ijo0LjI1fV0=",)"
            R"("verified_at":null,"extra":"kept"}],)"
            R"("site_report":{"title":"Rapport","sign_image_base64":"img_b64:LzlqLzRBQVErWms9","notes":"ø",)"
            R"("activities_b64":"W3sidGl0bGUiOiJTdGlsbGFzIiwiaW1hZ2VfYmFzZTY0IjpbIi85ai80QUFRK1prPSIsbnVsbF0sInNvbG9fd29ya19zZXNzaW9uX2lkIjozLCJ0ZWtzdCI6IkLDuGxnZSJ9XQ=="}})";
        QCOMPARE(json::compact(model.toServerJson()), expected);
        // The model's own document is left as it was.
        QCOMPARE(json::compact(model.toJson()), json::compact(plain));
    }

    void signatureData_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("sent");
        // Only a value starting with the exact lowercase "draw:" is rewritten. "strokes:",
        // "Draw:", non-text values and null go out unchanged.
        QTest::newRow("empty drawing") << QByteArray(R"("draw:[]")") << QByteArray(R"("draw_b64:ZHJhdzpbXQ==")");
        QTest::newRow("older strokes form") << QByteArray(R"("strokes:[[1,2]]")") << QByteArray(R"("strokes:[[1,2]]")");
        QTest::newRow("capital prefix") << QByteArray(R"("Draw:[]")") << QByteArray(R"("Draw:[]")");
        QTest::newRow("not a text") << QByteArray(R"([1,2])") << QByteArray(R"([1,2])");
        QTest::newRow("null") << QByteArray("null") << QByteArray("null");
    }
    void signatureData()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, sent);
        // The row's raw JSON text is spliced into the document, so non-text and null values reach
        // the reader as they are.
        const Json state = json::parse(R"({"signatures":[{"signature_data":)" + value + "}]}");
        QCOMPARE(json::compact(JobStateModel::fromJson(state).toServerJson()["signatures"][0]["signature_data"]), sent);
    }

    void imageTransportForm_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("sent");
        // Surrounding blanks are trimmed before encoding.
        QTest::newRow("blanks trimmed away") << "  abc  " << "img_b64:YWJj";
        // A value already in the img_b64: form is recognised despite a leading blank and sent
        // exactly as given, blank included, so it is never encoded twice.
        QTest::newRow("already encoded, kept with its blanks") << " img_b64:YWJj" << " img_b64:YWJj";
        // Values that are empty or only blanks are left as they are rather than encoded.
        QTest::newRow("only blanks") << "   " << "   ";
        QTest::newRow("empty") << "" << "";
        // Text beyond ASCII is encoded as well.
        QTest::newRow("beyond ASCII") << "æ" << "img_b64:w6Y=";
    }
    void imageTransportForm()
    {
        QFETCH(QString, image);
        QFETCH(QString, sent);
        // The same rule is checked twice: directly, and through the site report's
        // sign_image_base64 field on the next lines.
        QCOMPARE(JobStateModel::encodeBase64TransportValue(image), sent);
        const Json report{{"sign_image_base64", json::toStd(image)}};
        QCOMPARE(json::toQString(JobStateModel::sanitizeSiteReportForServer(report)["sign_image_base64"].get<std::string>()), sent);
    }

    void siteReportServerForm_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QByteArray>("sent");
        // The key order shows that "activities" is removed and activities_b64 is added after the
        // remaining keys, so "done" moves ahead of it.
        QTest::newRow("activities keep plain images")
            << QByteArray(R"({"sign_image_base64":"  abc  ","activities":[{"title":"A","image_base64":["abc",null]}],"done":true})")
            << QByteArray(R"({"sign_image_base64":"img_b64:YWJj","done":true,)"
                          R"("activities_b64":"W3sidGl0bGUiOiJBIiwiaW1hZ2VfYmFzZTY0IjpbImFiYyIsbnVsbF19XQ=="})");
        // A report-level image_base64 list has each entry rewritten to the img_b64: form.
        QTest::newRow("no activities")
            << QByteArray(R"({"title":"R","image_base64":["abc"]})")
            << QByteArray(R"({"title":"R","image_base64":["img_b64:YWJj"]})");
        // When activities is not a list it stays under its own key and is not encoded, but its
        // session_id is still renamed.
        QTest::newRow("activities not a list")
            << QByteArray(R"({"activities":{"session_id":1}})")
            << QByteArray(R"({"activities":{"solo_work_session_id":1}})");
        // An empty list is still replaced by activities_b64 text.
        QTest::newRow("empty activities")
            << QByteArray(R"({"activities":[]})")
            << QByteArray(R"({"activities_b64":"W10="})");
    }
    void siteReportServerForm()
    {
        QFETCH(QByteArray, report);
        QFETCH(QByteArray, sent);
        QCOMPARE(json::compact(JobStateModel::sanitizeSiteReportForServer(json::parse(report))), sent);
    }

    void jobStateRoundTripThroughServer()
    {
        ServerFixture fx;
        fx.signIn(1);
        const JobStateModel model = JobStateModel::fromJson(fullState());
        ApiClient api;

        // An empty optional would mean the PUT was not accepted, which the next line rules out.
        const std::optional<Json> answer = await(api.putJsonAccepted(QStringLiteral("/jobs/1/state"), model.toServerJson()));
        QVERIFY(answer);
        // The request body is exactly the compact server form, so the client sends it without
        // changes of its own.
        QCOMPARE(fx.server.lastRequest().body, json::compact(model.toServerJson()));
        // The server answers in the plain form: read back through the model, it equals fullState,
        // not the transport form.
        QCOMPARE(json::compact(JobStateModel::fromJson(*answer).toJson()), json::compact(fullState()));

        // A later GET returns the same plain document, so the state was stored rather than only
        // echoed.
        const Json stored = await(api.getObject(QStringLiteral("/jobs/1/state")));
        QCOMPARE(json::compact(stored), json::compact(fullState()));

        // A job without a saved state answers the empty one; an unknown job is refused.
        QCOMPARE(json::compact(await(api.getObject(QStringLiteral("/jobs/2/state")))),
                 json::compact(JobStateModel::empty().toJson()));
        // An unknown job turns into an ApiException carrying the server's message.
        QCOMPARE(thrownText<ApiException>([&] { await(api.getObject(QStringLiteral("/jobs/999/state"))); }),
                 QStringLiteral("Fant ikke jobben."));
    }

    // ---- JobsApi: list reads --------------------------------------------------------------------

    void listKeepsReadableRowsInOrder()
    {
        ServerFixture fx;
        fx.signIn(1);
        // Rows that cannot be read are dropped one by one: no id, a numeric year, and the
        // non-object entries "tekst", 5 and null. The whole list does not fail.
        const Json rows = json::parse(R"([
            {"title":"uten id"},
            {"id":20,"title":"år som tall","year":2024},
            "tekst", 5, null,
            {"id":1,"title":"gamma","last_modified_at":"2024-05-01T10:00:00"},
            {"id":2,"title":"alfa","last_modified_at":"2024-05-01T10:00:00"},
            {"id":3,"title":"Beta","last_modified_at":"2024-05-01T10:00:00"},
            {"id":4,"title":"Dato","last_modified_at":"","scheduled_date":"15.03.2024"},
            {"id":5,"title":"Ingen dato","last_modified_at":"snart","scheduled_date":""},
            {"id":6,"title":"Sommer","last_modified_at":"2024-07-01T00:00:00Z"},
            {"id":7,"title":"Gammel","scheduled_date":"1971-01-01"},
            {"id":8,"title":"etter","last_modified_at":"2024-03-15T00:00:01"},
            {"id":9,"title":"før","last_modified_at":"2024-03-14T23:59:59"},
            {"id":10,"title":"Samme dag","last_modified_at":"2024-03-15T00:00:00"}
        ])");
        fx.server.script("GET", "/jobs", StandinResponse::json(rows));
        const QList<Job> jobs = await(JobsApi().fetchJobs());
        // Newest first by last_modified_at, falling back to scheduled_date when that is empty or
        // missing; equal times sort by title ignoring case. Dato (15.03.2024 → 00:00:00) ties with
        // Samme dag and comes first. Gammel has only its 1971 date, and Ingen dato, with nothing
        // readable, comes last.
        QCOMPARE(titlesOf(jobs), (QStringList{"Sommer", "alfa", "Beta", "gamma", "etter", "Dato", "Samme dag", "før",
                                              "Gammel", "Ingen dato"}));
        // Dropping unreadable rows does not count as a failure, so the list is fetched only once.
        QCOMPARE(fx.server.requests().size(), 1);
    }

    void listRetry_data()
    {
        QTest::addColumn<QList<StandinResponse>>("answers");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QString>("outcome");
        const StandinResponse ok = StandinResponse::json(Json::array({Json{{"id", 1}, {"title", "A"}}}));
        // A 404 becomes "Serverfeil (404).", which is retryable. The second failure is reported,
        // so the list makes at most two attempts.
        QTest::newRow("404 twice") << QList{StandinResponse::empty(404), StandinResponse::empty(404)} << 2
                                   << "Serverfeil (404).";
        QTest::newRow("500 then the list") << QList{StandinResponse::empty(500), ok} << 2 << "1 job";
        // A 401 with no body is retried like any other status error, unlike the 401 with a detail
        // text below.
        QTest::newRow("401 without detail") << QList{StandinResponse::empty(401), ok} << 2 << "1 job";
        // The HTTP stack itself may send a GET once more on a connection closed without an answer, so
        // the server's count is not the number of attempts here (-1): the wait between them shows.
        QTest::newRow("connection lost") << QList<StandinResponse>(6, StandinResponse::dropped()) << -1
                                         << "Kunne ikke kontakte serveren.";
        // A server detail naming a 5xx status is retried even in capitals, so the match ignores
        // case.
        QTest::newRow("server text naming a 5xx status, any case")
            << QList{StandinResponse::detail("SERVERFEIL (502) i mellomleddet", 502), ok} << 2 << "1 job";
        // Any other detail text is reported as it stands after a single attempt.
        QTest::newRow("other server text") << QList{StandinResponse::detail("Not authenticated", 401), ok} << 1
                                           << "Not authenticated";
        // A JSON object where a list is expected is an unexpected-answer error and is not retried.
        QTest::newRow("not a list") << QList{StandinResponse::json(Json::object()), ok} << 1
                                    << "Uventet svar fra serveren.";
        StandinResponse slow = ok;
        slow.delayMs = 2500; // past 180 s (1.8 s at the scale of this test)
        // The time-out message is not one of the retryable texts (see retryableTexts), so only one
        // attempt is made.
        QTest::newRow("time-out") << QList{slow, ok} << 1 << "Serveren bruker for lang tid. Prøv igjen om et lite øyeblikk.";
    }
    void listRetry()
    {
        QFETCH(QList<StandinResponse>, answers);
        QFETCH(int, attempts);
        QFETCH(QString, outcome);
        // Scales every wait and timeout in this test by 0.01; the 180-second limit becomes 1.8 s,
        // and the 1.2-second retry wait about 12 ms.
        TimeoutScale shortTimeouts(0.01);
        ServerFixture fx;
        fx.signIn(1);
        for (const StandinResponse &answer : answers)
            fx.server.script("GET", "/jobs", answer);
        QElapsedTimer clock;
        QList<qint64> arrivals;
        // Records when each request reaches the server, in nanoseconds since clock.start(), to
        // measure the pause between attempts.
        connect(&fx.server, &StandinServer::requestReceived, this, [&] { arrivals << clock.nsecsElapsed(); });
        clock.start();
        // Collects the waits the client asks for, before scaling, so they can be compared with
        // kListRetryWait.
        WaitRecorder recorder;

        QString got;
        // A success and a failure are both turned into one text, so a single column can describe
        // either outcome.
        try {
            got = QStringLiteral("%1 job").arg(await(JobsApi().fetchJobs()).size());
        } catch (const ApiException &error) {
            got = error.message();
        }
        QCOMPARE(got, outcome);
        // -1 skips the count check, because the HTTP stack may resend on dropped connections.
        if (attempts > 0)
            QCOMPARE(fx.server.requestsTo("GET", "/jobs").size(), attempts);
        if (attempts != 1) {
            // One wait of 1.2 s between the attempts, shortened like every wait in the tests; a busy
            // machine only makes the gap longer.
            QCOMPARE(recorder.waits, QList<qint64>{JobsApi::kListRetryWait.count()});
            // The largest gap between arrivals, in milliseconds, is used; with dropped connections
            // a resend may arrive quickly, but the retry pause still shows as the longest gap.
            qint64 gap = 0;
            for (qsizetype i = 1; i < arrivals.size(); ++i)
                gap = std::max(gap, (arrivals.at(i) - arrivals.at(i - 1)) / 1'000'000);
            const qint64 wait = durations::scaled(JobsApi::kListRetryWait).count();
            // The gap must reach at least the scaled wait, about 12 ms here; the 5000 ms ceiling
            // leaves room for a slow machine while still catching a wait that was never scaled.
            QVERIFY2(gap >= wait && gap < wait + 5000, qPrintable(QString::number(gap)));
        } else {
            // A single attempt must not have asked for any wait.
            QCOMPARE(recorder.waits, QList<qint64>());
        }
    }

    void retryableTexts_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("retryable");
        QTest::newRow("connection") << "Kunne ikke kontakte serveren." << true;
        // Status errors from 400 to 599 are retryable, while 302 is not.
        QTest::newRow("400") << "Serverfeil (400)." << true;
        QTest::newRow("599") << "Serverfeil (599)." << true;
        QTest::newRow("302") << "Serverfeil (302)." << false;
        QTest::newRow("time-out") << "Serveren bruker for lang tid. Prøv igjen om et lite øyeblikk." << false;
        QTest::newRow("invalid answer") << "Serveren returnerte et ugyldig svar." << false;
        // The match ignores case and a missing final full stop.
        QTest::newRow("capitals") << "KUNNE IKKE KONTAKTE SERVEREN" << true;
    }
    void retryableTexts()
    {
        QFETCH(QString, message);
        QFETCH(bool, retryable);
        QCOMPARE(JobsApi::isRetryableListError(message), retryable);
    }

    void listTargets_data()
    {
        QTest::addColumn<bool>("history");
        QTest::addColumn<bool>("includeAll");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("target");
        // Own jobs use /jobs with no query; include_all=true is added only when asked for.
        QTest::newRow("own jobs") << false << false << 0 << QByteArray("/jobs");
        QTest::newRow("all jobs") << false << true << 0 << QByteArray("/jobs?include_all=true");
        // History pages use /history/projects with a page size of 20 and the given offset, with
        // include_all placed before limit.
        QTest::newRow("history page") << true << false << 40 << QByteArray("/history/projects?limit=20&offset=40");
        QTest::newRow("all history page") << true << true << 40
                                          << QByteArray("/history/projects?include_all=true&limit=20&offset=40");
    }
    void listTargets()
    {
        QFETCH(bool, history);
        QFETCH(bool, includeAll);
        QFETCH(int, offset);
        QFETCH(QByteArray, target);
        ServerFixture fx;
        fx.signIn(1);
        const JobsApi api;
        const QList<Job> jobs = history ? await(api.fetchHistoryPage(includeAll, offset)).jobs : await(api.fetchJobs(includeAll));
        // Only the request target is checked here; the jobs read back do not matter.
        Q_UNUSED(jobs);
        QCOMPARE(fx.server.lastRequest().target, target);
    }

    // ---- JobsApi: single requests -----------------------------------------------------------------

    void jobLifecycle()
    {
        ServerFixture fx;
        fx.signIn(1);
        const JobsApi api;

        // createJob takes title, customer, project number and location, and sends them under those
        // four keys in that order.
        const Job created = await(api.createJob("Ny jobb", "Kunde AS", "P-9", "Ny jobb"));
        QCOMPARE(fx.server.lastRequest().body,
                 QByteArray(R"({"title":"Ny jobb","customer":"Kunde AS","project_number":"P-9","location":"Ny jobb"})"));
        // The server fills in today's date and the signed-in user's name; neither is sent.
        QCOMPARE(created.scheduledDate, QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(created.createdByName, QStringLiteral("Ola Nordmann"));
        QVERIFY(created.canEdit);
        // The new job has the latest change and comes first.
        QCOMPARE(await(api.fetchJobs()).value(0).id, created.id);

        // The update sends no location, yet the subtitle still shows "Ny jobb", so the stored
        // location is kept.
        const Job updated = await(api.updateJob(created.id, "Nytt navn", "Kunde 2", "P-10"));
        QCOMPARE(fx.server.lastRequest().method, QByteArray("PUT"));
        QCOMPARE(fx.server.lastRequest().target, QStringLiteral("/jobs/%1").arg(created.id).toUtf8());
        QCOMPARE(fx.server.lastRequest().body, QByteArray(R"({"title":"Nytt navn","customer":"Kunde 2","project_number":"P-10"})"));
        QCOMPARE(updated.subtitleParts(), QStringLiteral("P-10 | Ny jobb | Kunde 2"));

        const Job archived = await(api.archiveJob(created.id));
        QCOMPARE(fx.server.lastRequest().target, QStringLiteral("/jobs/%1/archive").arg(created.id).toUtf8());
        // The archive request has the empty object as its body.
        QCOMPARE(fx.server.lastRequest().body, QByteArray("{}"));
        QVERIFY(archived.isArchived);
        // An archived job leaves the ordinary job list and appears in the history page instead.
        QVERIFY(!titlesOf(await(api.fetchJobs())).contains("Nytt navn"));
        QVERIFY(titlesOf(await(api.fetchHistoryPage(false, 0)).jobs).contains("Nytt navn"));

        const Job restored = await(api.unarchiveJob(created.id));
        QCOMPARE(fx.server.lastRequest().target, QStringLiteral("/jobs/%1/restore").arg(created.id).toUtf8());
        QVERIFY(!restored.isArchived);

        // Sharing with user 2, who then sees the job as shared and leaves it.
        QList<std::int64_t> shareable;
        for (const UserProfile &user : await(api.fetchShareableUsers(created.id)))
            shareable << user.id;
        // For the owner, users 2 and 3 can be chosen for sharing.
        QCOMPARE(shareable, (QList<std::int64_t>{2, 3}));
        await(api.shareJob(created.id, 2));
        QCOMPARE(fx.server.lastRequest().body, QByteArray(R"({"user_id":2})"));
        // Signing in again changes the user for the same client; the const JobsApi is reused
        // unchanged.
        fx.signIn(2);
        const QList<Job> seenByTwo = await(api.fetchJobs());
        const auto shared = std::find_if(seenByTwo.begin(), seenByTwo.end(), [&](const Job &j) { return j.id == created.id; });
        QVERIFY(shared != seenByTwo.end());
        QVERIFY(shared->isShared);
        // A user the job was shared with sees it flagged as shared, but may not delete it.
        QVERIFY(!shared->canDelete);
        await(api.leaveSharedJob(created.id));
        QCOMPARE(fx.server.lastRequest().method, QByteArray("DELETE"));
        QCOMPARE(fx.server.lastRequest().target, QStringLiteral("/jobs/%1/share/me").arg(created.id).toUtf8());
        // Leaving the job removes it from that user's list.
        QVERIFY(!titlesOf(await(api.fetchJobs())).contains("Nytt navn"));

        fx.signIn(1);
        await(api.deleteJob(created.id));
        QCOMPARE(fx.server.lastRequest().target, QStringLiteral("/jobs/%1").arg(created.id).toUtf8());
        // After deletion, an update of the same id gives the server's not-found message as an
        // ApiException.
        QCOMPARE(thrownText<ApiException>([&] { await(api.updateJob(created.id, "x", "y", "z")); }),
                 QStringLiteral("Fant ikke jobben."));
    }

    void singleRequestsFailOnce()
    {
        ServerFixture fx;
        fx.signIn(1);
        const JobsApi api;
        // The script holds two 503 answers, but only one POST arrives, so single requests are not
        // retried the way the list is.
        fx.server.script("POST", "/jobs", StandinResponse::empty(503), 2);
        QCOMPARE(thrownText<ApiException>([&] { await(api.createJob("A", "B", "C", "A")); }),
                 QStringLiteral("Serverfeil (503)."));
        QCOMPARE(fx.server.requestsTo("POST", "/jobs").size(), 1);

        // An answer that the job reader cannot read is a type error, not a server error.
        fx.server.script("PUT", "/jobs/1", StandinResponse::json(Json{{"id", 1}, {"year", 2024}}));
        // The reader's JsonTypeError reaches the caller as it is, not wrapped in an ApiException.
        QVERIFY(thrownText<JsonTypeError>([&] { await(api.updateJob(1, "A", "B", "C")); }).startsWith("type error"));
    }

    void shareableUsersRows()
    {
        ServerFixture fx;
        fx.signIn(1);
        const JobsApi api;
        const Json user{{"id", 5}, {"full_name", "Eva"}};
        fx.server.script("GET", "/jobs/1/shareable-users",
                         StandinResponse::json(Json::array({user, "tekst", 3, nullptr, Json{{"id", 6}}})));
        QCOMPARE(await(api.fetchShareableUsers(1)).size(), 2);
        fx.server.script("GET", "/jobs/1/shareable-users", StandinResponse::json(Json::array({user, Json{{"full_name", "uten id"}}})));
        // A user object without an id makes the whole list fail with a type error, unlike the job
        // list, which drops such rows.
        QVERIFY(thrownText<JsonTypeError>([&] { await(api.fetchShareableUsers(1)); }).startsWith("type error"));
    }

    void guestInviteSettings_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("expected");
        // A missing or null "enabled" reads as true; only an explicit false turns invites off.
        QTest::newRow("empty object") << QByteArray("{}") << "true";
        QTest::newRow("null") << QByteArray(R"({"enabled":null})") << "true";
        QTest::newRow("off") << QByteArray(R"({"enabled":false})") << "false";
        QTest::newRow("on") << QByteArray(R"({"enabled":true})") << "true";
        // The text "false" is not converted to a boolean; it is a type error.
        QTest::newRow("text") << QByteArray(R"({"enabled":"false"})") << kTypeError;
    }
    void guestInviteSettings()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, expected);
        ServerFixture fx;
        fx.signIn(1);
        // The answer is sent as raw bytes with a JSON content type, so exactly the row's text
        // reaches the reader.
        fx.server.script("GET", "/guest-invite-settings", StandinResponse::raw(answer, 200, "application/json"));
        QCOMPARE(readField([&] { return Json(await(JobsApi().fetchGuestInviteSettings())); }), expected);
    }

    void inviteGuest()
    {
        ServerFixture fx;
        fx.signIn(1);
        const JobsApi api;
        // Taken before the request, so the server's own time is a little later than this.
        const DateTime before = DateTime::nowUtc();
        const std::optional<GuestJobInvite> answer = await(api.inviteGuest(1, "Gry Gjest", "Firma AS", "gry@firma.no", 14));
        QVERIFY(answer);
        const GuestJobInvite &invite = *answer;
        QCOMPARE(fx.server.lastRequest().target, QByteArray("/jobs/1/invite-guest"));
        QCOMPARE(fx.server.lastRequest().body,
                 QByteArray(R"({"name":"Gry Gjest","company":"Firma AS","email":"gry@firma.no","duration_days":14})"));
        QCOMPARE(invite.guestEmail, QStringLiteral("gry@firma.no"));
        QCOMPARE(invite.jobTitle, QStringLiteral("Nytt trafo-anlegg"));
        QCOMPARE(invite.invitedByName, QStringLiteral("Ola Nordmann"));
        QVERIFY(invite.isActive);
        QVERIFY(invite.expiresAt.isUtc());
        // Integer division by the number of microseconds in a day (86,400,000,000) drops any part
        // day: an expiry of 14 days plus a few milliseconds after `before` still gives 14.
        const std::int64_t days = (invite.expiresAt.microsecondsSinceEpoch() - before.microsecondsSinceEpoch()) / 86'400'000'000LL;
        QCOMPARE(days, std::int64_t(14)); // 14 days from the server's own time, a moment after `before`
        // The guest now sees the job as invited.
        fx.signIn(invite.guestUserId);
        const QList<Job> guestJobs = await(api.fetchJobs());
        // The guest sees job 1 marked as invited and cannot edit it.
        QVERIFY(std::any_of(guestJobs.begin(), guestJobs.end(), [](const Job &j) { return j.id == 1 && j.isInvited && !j.canEdit; }));
    }
};

// Entry point for the JobsTest class; the moc include after it brings in the meta-object code that
// a Q_OBJECT class defined in a .cpp file needs.
VEK_TEST_MAIN(JobsTest)
#include "tst_jobs.moc"
