// The report menu and the risk report: the risk report's own rules (dates, levels, residual risk,
// reflections, signature decoding and fitting) as tables; the menu's site-report access check
// through the route table against the stand-in server, online and for jobs held offline; the risk
// report's sections, its failure and its hand-over to the PDF export.

#include "DemoData.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "ReportScreenState.h"
#include "ReportSignaturePainter.h"
#include "RiskReportRules.h"
#include "RiskReportScreenState.h"
#include "TestSupport.h"

#include "config/Durations.h"
#include "models/Job.h"
#include "services/auth/AuthSession.h"
#include "services/jobs/JobsApi.h"
#include "services/jobs/OfflineJobStore.h"

#include <QSignalSpy>
#include <QTest>

using namespace vek;
using namespace vek::test;
using namespace vek::riskreport;

namespace {

// Parses a C string literal as JSON, so job-state fixtures can be written as raw string literals
// and then placed into the server's data.
Json parsed(const char *text)
{
    return json::parse(QByteArray(text));
}

QString opt(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("<none>");
}

// The local wall time of an instant written with a zone, as the report shows it.
QString localMinutesOf(const char *iso)
{
    // Builds the expected text for a zoned instant from the machine's own time zone, so the abra
    // date row passes in any zone.
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// Sets up the offline pack for job 1 before the menu opens in siteReportAccess. None leaves the
// job online. StoredTrue downloads with the server's default answer. StoredFalse downloads with
// enabled false. NothingStored downloads against a 500, which stores no access value.
enum class Pack { None, StoredTrue, StoredFalse, NothingStored };

} // namespace

// Lets QTest::addColumn<Pack> and QFETCH carry the enum inside a QVariant.
Q_DECLARE_METATYPE(Pack)

class ReportViewTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> m_home;
    // Recreated for each test, so scripted answers, recorded requests and data edits such as
    // job_states["1"] do not carry over between tests.
    std::unique_ptr<ServerFixture> m_fx;

    StandinServer &server() { return m_fx->server; }
    // Only GET /site-report-access is counted. Tests that count clear the recorded requests after
    // any offline download, so the count reflects only what the menu itself sent.
    QList<RecordedRequest> accessRequests() { return server().requestsTo("GET", QStringLiteral("/site-report-access")); }

    // Returns null when no page is current, so callers can check the result with a single QVERIFY.
    static ReportScreenState *menuState(PageHarness &h)
    {
        QQuickItem *page = h.currentPage();
        return page ? page->findChild<ReportScreenState *>() : nullptr;
    }
    // Does not wait for the access check to finish, so callers can still see the loading state
    // while an answer is held back.
    static ReportScreenState *openMenu(PageHarness &h, const QVariant &argument)
    {
        h.navigator()->openNamed(QStringLiteral("/report"), argument);
        if (!h.waitForPage(QStringLiteral("ReportScreen")))
            return nullptr;
        return menuState(h);
    }
    // Returns null if the page never shows, has no state object, or is still loading after 8000
    // ms. A failed load also ends loading, so loadFailureAndNoJob still receives a state here.
    static RiskReportScreenState *openRiskReport(PageHarness &h, const QVariant &argument)
    {
        h.navigator()->openNamed(QStringLiteral("/report/risk"), argument);
        if (!h.waitForPage(QStringLiteral("RiskReportScreen")))
            return nullptr;
        RiskReportScreenState *s = h.currentPage()->findChild<RiskReportScreenState *>();
        if (!s || !QTest::qWaitFor([s] { return !s->loading(); }, 8000))
            return nullptr;
        QTest::qWait(20); // one frame for the layout
        return s;
    }
    // Takes job 1 offline while the server answers the access request with answer.
    void takeOffline(const std::optional<StandinResponse> &answer)
    {
        // With no answer given, nothing is scripted and the server's default reply is used; for
        // user 1 that default grants access.
        if (answer)
            server().script("GET", QStringLiteral("/site-report-access"), *answer);
        // Blocks until the download has finished, so the stored access value can be read on the
        // very next line.
        await(OfflineJobStore().enableOfflineForJob(listedJob(1)));
    }

private slots:
    // Runs the app's timed waits at one hundredth of their length. Tests that hold an answer back
    // use TimeoutScale(1.0) for their own time-outs.
    void initTestCase() { durations::setScale(0.01); }
    // The session is reset before the new home and fixture exist, and user 1 is signed in by
    // default. siteReportAccess signs in again with each row's user.
    void init()
    {
        AuthSession::reset();
        m_home = std::make_unique<TempHome>();
        m_fx = std::make_unique<ServerFixture>();
        m_fx->signIn(1);
    }
    // Tears down in the reverse order of init and ends with the session reset.
    void cleanup()
    {
        m_fx.reset();
        m_home.reset();
        AuthSession::reset();
    }

    // ---- rules ---------------------------------------------------------------------------------

    void residualRiskLabel_data()
    {
        // A stored label that is not a dash is returned as stored, only trimmed. A stored dash
        // falls back to computing from the two levels, and the key search stops at the first key
        // that is present, so riskLabel after a dashed risk_label is ignored. A null label is
        // skipped, as in the residualRisk row. Levels are trimmed and matched without regard to
        // case (" HØY " with "high"), and can also come from a nested levels object or the risk_
        // twins.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("label");
        QTest::newRow("lav + middels is added, not multiplied") << R"({"consequence":"Lav","likelihood":"Middels"})" << "Middels";
        QTest::newRow("lav + lav") << R"({"consequence":"Lav","likelihood":"Lav"})" << "Lav";
        QTest::newRow("middels + høy") << R"({"consequence":"Middels","likelihood":"Høy"})" << "Høy";
        QTest::newRow("høy + høy") << R"({"consequence":" HØY ","likelihood":"high"})" << "Høy";
        QTest::newRow("unknown word + høy") << R"({"consequence":"Kritisk","likelihood":"Høy"})" << "Middels";
        QTest::newRow("two unknown words") << R"({"consequence":"a","likelihood":"b"})" << "-";
        QTest::newRow("dash on one side") << R"({"consequence":"-","likelihood":"Høy"})" << "-";
        QTest::newRow("nothing stored") << R"({})" << "-";
        QTest::newRow("stored label wins") << R"({"consequence":"Lav","likelihood":"Lav","risk_label":"Middels"})" << "Middels";
        QTest::newRow("stored label kept as stored") << R"({"risk_label":"  ekstrem  "})" << "ekstrem";
        QTest::newRow("stored dash computes") << R"({"consequence":"Lav","likelihood":"Lav","risk_label":"-"})" << "Lav";
        QTest::newRow("stored dash stops at the first present key")
            << R"({"consequence":"Lav","likelihood":"Lav","risk_label":"-","riskLabel":"Høy"})" << "Lav";
        QTest::newRow("null label skipped") << R"({"risk_label":null,"residualRisk":"Høy"})" << "Høy";
        QTest::newRow("levels only") << R"({"levels":{"consequence":"Middels","likelihood":"Middels"}})" << "Middels";
        QTest::newRow("risk_ twins") << R"({"risk_consequence":"Høy","risk_likelihood":"Høy"})" << "Høy";
    }
    // The entry is parsed from UTF-8 because several rows contain ø.
    void residualRiskLabel()
    {
        QFETCH(QString, entry);
        QFETCH(QString, label);
        QCOMPARE(resolveResidualRiskLabel(json::parse(entry.toUtf8())), label);
    }

    void otherRiskLevel_data()
    {
        // The own key is trimmed and wins over its risk_ twin. The twin is used only when the own
        // key is missing or null. An empty or dash own value skips the twin and goes to levels,
        // which is read by the plain key only. A levels value that is not an object gives "-", and
        // a number comes back as its text.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("consequence");
        QTest::newRow("own key") << R"({"consequence":" Lav ","risk_consequence":"Høy"})" << "Lav";
        QTest::newRow("twin when own is missing") << R"({"risk_consequence":"Høy"})" << "Høy";
        QTest::newRow("twin when own is null") << R"({"consequence":null,"risk_consequence":"Høy"})" << "Høy";
        QTest::newRow("empty own: levels, not the twin")
            << R"({"consequence":"","risk_consequence":"Høy","levels":{"consequence":"Middels"}})" << "Middels";
        QTest::newRow("dash own: levels") << R"({"consequence":"-","levels":{"consequence":"Lav"}})" << "Lav";
        QTest::newRow("levels read by the key only") << R"({"levels":{"risk_consequence":"Lav"}})" << "-";
        QTest::newRow("levels not an object") << R"({"levels":"Lav"})" << "-";
        QTest::newRow("a number") << R"({"consequence":3})" << "3";
    }
    void otherRiskLevel()
    {
        QFETCH(QString, entry);
        QFETCH(QString, consequence);
        QCOMPARE(readOtherRiskLevel(json::parse(entry.toUtf8()), QStringLiteral("consequence")), consequence);
    }

    void residualTones_data()
    {
        // From these rows: "Very LOW" still gives Low, and "lav-høy" gives Low because the low
        // word is checked before the high one. A dash falls to Neutral.
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("tone");
        QTest::newRow("Lav") << "Lav" << int(ResidualTone::Low);
        QTest::newRow("low") << "Very LOW" << int(ResidualTone::Low);
        QTest::newRow("Middels") << "Middels" << int(ResidualTone::Medium);
        QTest::newRow("moderat") << "Moderat" << int(ResidualTone::Medium);
        QTest::newRow("Høy reads as hy") << "Høy" << int(ResidualTone::High);
        QTest::newRow("high") << "High" << int(ResidualTone::High);
        QTest::newRow("lav is tested first") << "lav-høy" << int(ResidualTone::Low);
        QTest::newRow("dash") << "-" << int(ResidualTone::Neutral);
    }
    void residualTones()
    {
        QFETCH(QString, label);
        QFETCH(int, tone);
        // The enum is compared as int because the column stores it as int.
        QCOMPARE(int(residualTone(label)), tone);
    }

    void dateFormatters_data()
    {
        // The abra formatter converts a zoned instant to local time. The job formatter keeps only
        // the written date, so "2026-03-15T23:30:00Z" shows 15.03.2026 even where the local date
        // is already the next day. Both formatters return no value for blank input and return
        // other text trimmed.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        QTest::newRow("abra: local time") << "abra" << "2024-04-18T10:12:00.000" << "18.04.2024 10:12";
        QTest::newRow("abra: a zone is turned into local time")
            << "abra" << "2024-04-18T22:05:00Z" << localMinutesOf("2024-04-18T22:05:00Z");
        QTest::newRow("abra: blank") << "abra" << "  " << "<none>";
        QTest::newRow("abra: other text trimmed") << "abra" << " i går " << "i går";
        QTest::newRow("job: date") << "job" << "2026-03-15" << "15.03.2026";
        QTest::newRow("job: no conversion to local time") << "job" << "2026-03-15T23:30:00Z" << "15.03.2026";
        QTest::newRow("job: blank") << "job" << "" << "<none>";
        QTest::newRow("job: other text trimmed") << "job" << " uke 12 " << "uke 12";
    }
    void dateFormatters()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, shown);
        QCOMPARE(opt(kind == QLatin1String("abra") ? formatAbraOkAt(input) : formatJobDate(input)), shown);
    }

    void checklistDate_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("scheduled");
        QTest::addColumn<QString>("shown");
        QTest::newRow("completed_at") << R"({"completed_at":"2024-04-18T09:48:12.000","created_at":"2024-01-01"})" << "2026-03-15" << "18.04.2024 09:48";
        QTest::newRow("null skipped") << R"({"completed_at":null,"savedAt":"2024-04-18T11:00:00"})" << "" << "18.04.2024 11:00";
        QTest::newRow("last key") << R"({"createdAt":"2024-04-18T07:01:00"})" << "" << "18.04.2024 07:01";
        QTest::newRow("empty value stops the search: the job's date")
            << R"({"completed_at":"","saved_at":"2024-04-18T11:00:00"})" << "2026-03-15" << "15.03.2026";
        QTest::newRow("other text as it is") << R"({"updated_at":" i dag "})" << "" << "i dag";
        QTest::newRow("no date, no job date") << R"({})" << "" << "<none>";
        QTest::newRow("no date, job date text") << R"({})" << "snart" << "snart";
    }
    void checklistDate()
    {
        QFETCH(QString, entry);
        QFETCH(QString, scheduled);
        QFETCH(QString, shown);
        QCOMPARE(opt(checklistRowDate(json::parse(entry.toUtf8()), scheduled)), shown);
    }

    void reflections_data()
    {
        // Entries win over reflection_text once any entry has non-blank text. Elements that are
        // not objects, such as the 5, are skipped. Entry text is trimmed, and the time is
        // formatted like the abra time. Entries with blank text are dropped even when they carry a
        // time. Without usable entries, the trimmed reflection_text is shown alone with no time.
        // Blank text gives no reflections.
        QTest::addColumn<QString>("abra");
        QTest::addColumn<QStringList>("shown"); // text|time
        QTest::newRow("entries win over the text")
            << R"({"reflection_text":"T","reflection_entries":[{"text":" A ","created_at":"2024-04-18T10:12:00"},5,{"text":"B"}]})"
            << QStringList{"A|18.04.2024 10:12", "B|"};
        QTest::newRow("blank entries: the text")
            << R"({"reflection_text":" T ","reflection_entries":[{"text":"  "},{"created_at":"2024-04-18T10:12:00"}]})"
            << QStringList{"T|"};
        QTest::newRow("nothing") << R"({"reflection_text":" "})" << QStringList{};
    }
    void reflections()
    {
        QFETCH(QString, abra);
        QFETCH(QStringList, shown);
        QStringList got;
        for (const Reflection &r : confirmedAbraReflections(json::parse(abra.toUtf8())))
            got << r.text + "|" + r.time.value_or(QString());
        QCOMPARE(got, shown);
    }

    void decoding_data()
    {
        // Only a case-sensitive "draw:" prefix followed by a JSON array decodes. null is a pen
        // lift, and an object with numeric x and y is a point. An object missing a coordinate, or
        // with a null one, is also a lift, checked before the type of the other coordinate. Any
        // other element, or a coordinate that is not a number, empties the whole result, as do a
        // non-array, broken JSON or a typed name.
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("entries"); // "p" for a point, "-" for a pen lift
        QTest::newRow("points and lifts") << R"(draw:[{"x":1,"y":2},null,{"x":3.5,"y":4},{"x":5}])" << "p-p-";
        QTest::newRow("empty list") << "draw:[]" << "";
        QTest::newRow("only lifts") << "draw:[null,null]" << "--";
        QTest::newRow("element of another kind") << R"(draw:[{"x":1,"y":2},5])" << "";
        QTest::newRow("coordinate not a number") << R"(draw:[{"x":"1","y":2}])" << "";
        QTest::newRow("missing coordinate lifts the pen before any kind check") << R"(draw:[{"x":1,"y":2},{"y":"a"}])" << "p-";
        QTest::newRow("null coordinate lifts the pen") << R"(draw:[{"x":null,"y":2},{"x":1,"y":2}])" << "-p";
        QTest::newRow("not a list") << R"(draw:{"x":1})" << "";
        QTest::newRow("not JSON") << "draw:[{" << "";
        QTest::newRow("typed name") << "Ola Nordmann" << "";
        QTest::newRow("prefix is case-sensitive") << R"(DRAW:[{"x":1,"y":2}])" << "";
    }
    void decoding()
    {
        QFETCH(QString, signature);
        QFETCH(QString, entries);
        QString got;
        for (const SignatureEntry &e : decodePoints(signature))
            got += e ? u'p' : u'-';
        QCOMPARE(got, entries);
    }

    // Tall case: the bounds are 10 by 100 in a 300 by 120 box. A 12-unit margin leaves a height of
    // 96, so the scale is 0.96 and the width becomes 9.6, centred on 150: x runs from 145.2 to
    // 154.8 and y from 12 to 108. Wide case: 100 by 10 in 224 by 120 gives 200/100 = 2, so the
    // height becomes 20, centred on 60 (50 to 70), and x runs from 12 to 212.
    void fitting()
    {
        // A tall narrow drawing is scaled by the height and centred across.
        const QList<SignatureEntry> tall{QPointF(10, 0), QPointF(20, 100)};
        QList<QLineF> lines = signatureLines(tall, QSizeF(300, 120));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].p1(), QPointF(150 - 4.8, 12));
        QCOMPARE(lines[0].p2(), QPointF(150 + 4.8, 108));
        // A wide one by the width, centred down.
        lines = signatureLines({QPointF(0, 0), QPointF(100, 10)}, QSizeF(224, 120));
        QCOMPARE(lines[0].p1(), QPointF(12, 50));
        QCOMPARE(lines[0].p2(), QPointF(212, 70));
        // Pen lifts break the line; a point between two lifts draws nothing.
        lines = signatureLines({QPointF(0, 0), QPointF(10, 0), std::nullopt, QPointF(5, 5), std::nullopt,
                                QPointF(0, 10), QPointF(10, 10)},
                               QSizeF(200, 120));
        // Two segments result: (0,0)-(10,0) and (0,10)-(10,10). The lone (5,5) between two lifts
        // draws nothing.
        QCOMPARE(lines.size(), 2);
        QVERIFY(signatureLines({std::nullopt, QPointF(5, 5), std::nullopt}, QSizeF(200, 120)).isEmpty());
        QVERIFY(signatureLines({}, QSizeF(200, 120)).isEmpty());
    }

    // ---- report menu ---------------------------------------------------------------------------

    void siteReportAccess_data()
    {
        // Offline rows send no request and take the card from the stored value. With nothing
        // stored, user 1 still gets the card but user 4 does not, and user 4 never gets it even
        // when true is stored. Online, only status 200 with a boolean true shows the card: 201,
        // 500, a non-boolean enabled or a non-JSON body all hide it. An unreachable server or a
        // missing token records no request and hides the card.
        QTest::addColumn<Pack>("pack");
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("status");    // 0: no scripted answer
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("session"); // "", "unreachable", "no token"
        QTest::addColumn<bool>("card");
        QTest::addColumn<int>("requests");

        QTest::newRow("offline, stored true") << Pack::StoredTrue << 1 << 0 << QByteArray() << "" << true << 0;
        QTest::newRow("offline, stored true, server unreachable") << Pack::StoredTrue << 1 << 0 << QByteArray() << "unreachable" << true << 0;
        QTest::newRow("offline, stored false") << Pack::StoredFalse << 1 << 0 << QByteArray() << "" << false << 0;
        QTest::newRow("offline, nothing stored") << Pack::NothingStored << 1 << 0 << QByteArray() << "" << true << 0;
        QTest::newRow("offline, nothing stored, guest") << Pack::NothingStored << 4 << 0 << QByteArray() << "" << false << 0;
        QTest::newRow("offline, guest") << Pack::StoredTrue << 4 << 0 << QByteArray() << "" << false << 0;
        QTest::newRow("enabled true") << Pack::None << 1 << 200 << QByteArray(R"({"enabled":true})") << "" << true << 1;
        QTest::newRow("enabled false") << Pack::None << 1 << 200 << QByteArray(R"({"enabled":false})") << "" << false << 1;
        QTest::newRow("enabled missing") << Pack::None << 1 << 200 << QByteArray("{}") << "" << false << 1;
        QTest::newRow("enabled null") << Pack::None << 1 << 200 << QByteArray(R"({"enabled":null})") << "" << false << 1;
        QTest::newRow("enabled 1") << Pack::None << 1 << 200 << QByteArray(R"({"enabled":1})") << "" << false << 1;
        QTest::newRow("not JSON") << Pack::None << 1 << 200 << QByteArray("<html>") << "" << false << 1;
        QTest::newRow("guest, enabled true") << Pack::None << 4 << 200 << QByteArray(R"({"enabled":true})") << "" << false << 1;
        QTest::newRow("status 500") << Pack::None << 1 << 500 << QByteArray(R"({"enabled":true})") << "" << false << 1;
        QTest::newRow("status 201") << Pack::None << 1 << 201 << QByteArray(R"({"enabled":true})") << "" << false << 1;
        QTest::newRow("server unreachable") << Pack::None << 1 << 0 << QByteArray() << "unreachable" << false << 0;
        QTest::newRow("no token") << Pack::None << 1 << 0 << QByteArray() << "no token" << false << 0;
    }
    void siteReportAccess()
    {
        QFETCH(Pack, pack);
        QFETCH(int, user);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, session);
        QFETCH(bool, card);
        QFETCH(int, requests);

        const Job job = listedJob(1);
        // The pack is downloaded while user 1 is still signed in from init, so the stored value is
        // user 1's answer; the row's user signs in only afterwards.
        switch (pack) {
        case Pack::None:
            break;
        case Pack::StoredTrue:
            takeOffline(std::nullopt); // the demo rule grants user 1 access
            break;
        case Pack::StoredFalse:
            takeOffline(StandinResponse::json(Json{{"enabled", false}}));
            break;
        case Pack::NothingStored:
            takeOffline(StandinResponse::json(Json{{"detail", "feil"}}, 500));
            break;
        }
        m_fx->signIn(user);
        // status 0 leaves the access route unscripted; offline rows are expected to send no
        // request anyway.
        if (status)
            server().script("GET", QStringLiteral("/site-report-access"), StandinResponse::raw(body, status, "application/json"));
        // unusedBaseUrl points the session away from the server, so no request reaches it and none
        // is recorded.
        if (session == QLatin1String("unreachable"))
            AuthSession::setBaseUrl(StandinServer::unusedBaseUrl());
        else if (session == QLatin1String("no token"))
            AuthSession::setToken(std::nullopt);
        // Drops the requests made by the offline download, so the count covers only the menu's own
        // check.
        server().clearRequests();

        PageHarness h;
        ReportScreenState *s = openMenu(h, QVariant::fromValue(job));
        QVERIFY(s);
        // The card checks run only after the check ends, plus one 20 ms frame for the layout.
        QTRY_VERIFY_WITH_TIMEOUT(!s->loading(), 8000);
        QTest::qWait(20);
        QCOMPARE(h.isShown(QStringLiteral("siteReportCard")), card);
        QVERIFY(h.isShown(QStringLiteral("riskReportCard")));
        QVERIFY(!h.isShown(QStringLiteral("accessProgress")));
        QCOMPARE(accessRequests().size(), qsizetype(requests));
        QCOMPARE(h.text(QStringLiteral("headingLine")), QStringLiteral("Nytt trafo-anlegg | Nordkraft AS | P-1001"));
        // The date pill shows the job's scheduledDate unchanged.
        QCOMPARE(h.text(QStringLiteral("datePill")), job.scheduledDate);
    }

    // A download stores the server's answer with the pack; a failed request stores nothing and
    // keeps what an earlier download stored.
    void downloadStoresSiteReportAccess_data()
    {
        // The sequence: nothing stored; a first download with the row's answer; a download with
        // the server's default, which stores true for user 1; then the row's answer again. The 500
        // and the non-boolean rows keep the true stored by the earlier download. Disabling offline
        // removes the stored value.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("first");      // after a first download with this answer
        QTest::addColumn<QString>("redownload"); // after one that follows a download storing true
        QTest::newRow("true") << 200 << QByteArray(R"({"enabled":true})") << "true" << "true";
        QTest::newRow("false") << 200 << QByteArray(R"({"enabled":false})") << "false" << "false";
        QTest::newRow("not a boolean") << 200 << QByteArray(R"({"enabled":1})") << "<none>" << "true";
        QTest::newRow("status 500") << 500 << QByteArray("{}") << "<none>" << "true";
    }
    void downloadStoresSiteReportAccess()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, first);
        QFETCH(QString, redownload);
        const auto read = [] {
            const std::optional<bool> value = await(OfflineJobStore().readSiteReportAccess(1));
            return value ? QString::fromLatin1(*value ? "true" : "false") : QStringLiteral("<none>");
        };
        QCOMPARE(read(), QStringLiteral("<none>"));
        takeOffline(StandinResponse::raw(body, status, "application/json"));
        QCOMPARE(read(), first);
        takeOffline(std::nullopt);
        QCOMPARE(read(), QStringLiteral("true"));
        takeOffline(StandinResponse::raw(body, status, "application/json"));
        QCOMPARE(read(), redownload);
        // The job stays available offline after being enabled three times.
        QVERIFY(await(OfflineJobStore().isOfflineAvailable(1)));
        await(OfflineJobStore().disableOfflineForJob(1));
        QCOMPARE(read(), QStringLiteral("<none>"));
    }

    void withoutJob()
    {
        // A null QVariant means no job. The access check still runs once, the heading is hidden
        // and the date pill is empty.
        PageHarness h;
        ReportScreenState *s = openMenu(h, QVariant());
        QVERIFY(s);
        QTRY_VERIFY_WITH_TIMEOUT(!s->loading(), 8000);
        QCOMPARE(accessRequests().size(), 1); // no job: the server is asked
        QVERIFY(!h.isShown(QStringLiteral("headingLine")));
        QCOMPARE(h.text(QStringLiteral("datePill")), QString());
        QTest::qWait(20);
        h.click(QStringLiteral("siteReportCard"));
        QVERIFY(h.waitForPage(QStringLiteral("SiteReportScreen")));
        // Both cards pass their missing job on as an invalid argument.
        QVERIFY(!h.navigator()->current()->argument().isValid());
        h.navigator()->pop();
        QVERIFY(h.waitForPage(QStringLiteral("ReportScreen")));
        h.click(QStringLiteral("riskReportCard"));
        QVERIFY(h.waitForPage(QStringLiteral("RiskReportScreen")));
        QVERIFY(!h.navigator()->current()->argument().isValid());
        QVERIFY(h.isShown(QStringLiteral("noJobText")));
        // Back on the menu the check does not run again.
        h.click(QStringLiteral("backButton"));
        QVERIFY(h.waitForPage(QStringLiteral("ReportScreen")));
        // Still exactly one request after coming back, so the check is not repeated on return.
        QCOMPARE(accessRequests().size(), 1);
    }

    void riskReportOpensWhileTheCheckRuns()
    {
        // The held answer must stay pending while the menu is left and reopened, so real time-outs
        // are used for this test.
        const TimeoutScale unhurried(1.0); // the answer kept back stays far inside the time-out
        StandinResponse slow = StandinResponse::json(Json{{"enabled", true}});
        slow.held = true;
        server().script("GET", QStringLiteral("/site-report-access"), slow);
        const Job job = listedJob(1);
        PageHarness h;
        ReportScreenState *s = openMenu(h, QVariant::fromValue(job));
        QVERIFY(s);
        // While the check runs, the progress shows and the site card stays hidden, but the risk
        // card already opens the report for the same job.
        QVERIFY(s->loading());
        QVERIFY(h.isShown(QStringLiteral("accessProgress")));
        QVERIFY(!h.isShown(QStringLiteral("siteReportCard")));
        h.click(QStringLiteral("riskReportCard"));
        QVERIFY(h.waitForPage(QStringLiteral("RiskReportScreen")));
        QCOMPARE(h.navigator()->current()->argument().value<Job>().id, job.id);
        h.navigator()->pop();
        QVERIFY(h.waitForPage(QStringLiteral("ReportScreen")));
        // Still loading after the pop, with exactly one held request, so the original check is not
        // restarted; releasing it then sets showSiteReport.
        QVERIFY(s->loading());
        QTRY_COMPARE(server().heldCount(), 1);
        server().releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(s->showSiteReport(), 8000);
    }

    void closedWhileTheCheckWaits()
    {
        // Same held answer as above, but here the menu is closed before the answer comes.
        const TimeoutScale unhurried(1.0);
        StandinResponse slow = StandinResponse::json(Json{{"enabled", true}});
        slow.held = true;
        server().script("GET", QStringLiteral("/site-report-access"), slow);
        PageHarness h;
        QPointer<ReportScreenState> s = openMenu(h, QVariant::fromValue(listedJob(1)));
        QVERIFY(s);
        QVERIFY(s->loading());
        // Popping the menu returns to the login page beneath it; the QPointer turns null once the
        // menu's state object is destroyed.
        h.navigator()->pop();
        QVERIFY(h.waitForPage(QStringLiteral("LoginScreen")));
        QTRY_VERIFY_WITH_TIMEOUT(s.isNull(), 8000);
        // The answer arrives after the page is gone and is dropped.
        QTRY_COMPARE_WITH_TIMEOUT(accessRequests().size(), 1, 8000);
        QTRY_COMPARE(server().heldCount(), 1);
        server().releaseHeld();
        // Leaves time for a late answer to act; the route staying /login shows that the release
        // causes no navigation.
        QTest::qWait(900);
        QCOMPARE(h.navigator()->current()->name(), QStringLiteral("/login"));
    }

    // ---- risk report ---------------------------------------------------------------------------

    void demoJobSections()
    {
        // Demo job 1 gives one abra, two other risks, one completed checklist and two drawn
        // signatures.
        const Job job = listedJob(1);
        PageHarness h;
        RiskReportScreenState *s = openRiskReport(h, QVariant::fromValue(job));
        QVERIFY(s);
        QVERIFY(s->loaded());
        QVERIFY(h.isShown(QStringLiteral("reportBody")));
        QCOMPARE(h.text(QStringLiteral("jobTitle")), QStringLiteral("Nytt trafo-anlegg"));
        QCOMPARE(h.text(QStringLiteral("jobLine")), QStringLiteral("Nytt trafo-anlegg | Nordkraft AS | P-1001"));
        QCOMPARE(h.text(QStringLiteral("datePill")), job.scheduledDate);

        QCOMPARE(s->abras().size(), 1);
        const QVariantMap abra = s->abras().first().toMap();
        QCOMPARE(abra.value("title").toString(), QStringLiteral("Arbeid i høyden"));
        QCOMPARE(abra.value("confirmedText").toString(), QStringLiteral("18.04.2024 10:12"));
        QCOMPARE(h.text(QStringLiteral("reflectionText")), QStringLiteral("Refleksjon: Sele og forankring kontrollert før start."));

        QCOMPARE(s->otherRisks().size(), 2);
        const QVariantMap first = s->otherRisks().at(0).toMap();
        QCOMPARE(first.value("heading").toString(), QStringLiteral("Andre risiko 1"));
        QCOMPARE(first.value("levels").toString(), QStringLiteral("Konsekvens: Høy | Sannsynlighet: Lav"));
        // The first risk keeps its stored residual label; tones are reported as lower-case words.
        QCOMPARE(first.value("residual").toString(), QStringLiteral("Middels")); // stored
        QCOMPARE(first.value("tone").toString(), QStringLiteral("medium"));
        QCOMPARE(s->otherRisks().at(1).toMap().value("tone").toString(), QStringLiteral("high"));

        QCOMPARE(s->checklists().size(), 1); // only the completed one
        QCOMPARE(s->checklists().first().toMap().value("name").toString(), QStringLiteral("Stop Take 5 - 1"));
        QCOMPARE(s->checklists().first().toMap().value("date").toString(), QStringLiteral("18.04.2024 09:48"));

        // Both signatures are drawn, not shown as text.
        for (const QString &box : {QStringLiteral("signatureBox0"), QStringLiteral("signatureBox1")}) {
            QQuickItem *item = h.find(box);
            QVERIFY(item);
            auto *painter = qobject_cast<ReportSignaturePainter *>(findItem(item, QStringLiteral("signaturePainter")));
            QVERIFY(painter);
            QVERIFY(painter->isVisible());
            // Its lines fit the width the page's layout gives it, which a busy machine may not
            // have laid out yet.
            QTRY_VERIFY(painter->lineCount() > 10);
            QVERIFY(!findItem(item, QStringLiteral("signatureText"))->isVisible());
        }
        QVERIFY(h.isShown(QStringLiteral("generatePdfButton")));
    }

    void edgeCaseSections()
    {
        // Replaces job 1's state with malformed and edge-case entries. Non-object abras and risks
        // are skipped. Only a boolean true marks a checklist as completed, so "true" as a string
        // does not count. Signatures cover an empty drawing, a typed name, a lone point and
        // missing data.
        server().data()["job_states"]["1"] = parsed(R"({
            "confirmed_abras": [
                {"reflection_text": "Tekst", "reflection_entries": [{"text": "En"}, {"text": "To", "created_at": "2024-04-18T10:12:00"}]},
                "not an object",
                {"title": "B", "confirmed_at": " ", "reflection_text": "Bare tekst", "reflection_entries": [{"text": " "}]}
            ],
            "other_risks": [7, {"task": "", "levels": {"consequence": "Lav", "likelihood": "Middels"}}],
            "selected_checklists": [
                {"display_name": "Tekst-sann", "completed": "true"},
                {"display_name": "Uten dato", "completed": true, "completed_at": "", "saved_at": "2024-04-18T11:00:00"},
                {"completed": true}
            ],
            "signatures": [
                {"name": "Tom liste", "signature_data": "draw:[]"},
                {"name": "Skrevet", "signature_data": "Kari Nordmann"},
                {"signature_data": "lone point, set below"},
                {"name": "Mangler"}
            ]
        })");
        // Gives signature 2 a point between two pen lifts: it decodes to entries, but they make no
        // lines.
        server().data()["job_states"]["1"]["signatures"][2]["signature_data"] =
            "draw:" + Json::array({nullptr, Json{{"x", 5}, {"y", 5}}, nullptr}).dump();
        Job job = listedJob(1);
        // Without a scheduled date, the pill is empty and the empty completed_at has no job date
        // to fall back to.
        job.scheduledDate = QString();
        PageHarness h;
        RiskReportScreenState *s = openRiskReport(h, QVariant::fromValue(job));
        QVERIFY(s);
        QVERIFY(s->loaded());
        QCOMPARE(h.text(QStringLiteral("datePill")), QString());

        QCOMPARE(s->abras().size(), 2);
        const QVariantMap a = s->abras().at(0).toMap();
        // An abra without a title is headed "ABRA"; the first abra's two entries win over its
        // text.
        QCOMPARE(a.value("title").toString(), QStringLiteral("ABRA"));
        QCOMPARE(a.value("reflections").toList().size(), 2);
        const QVariantMap b = s->abras().at(1).toMap();
        QCOMPARE(b.value("confirmedText").toString(), QString());
        QCOMPARE(b.value("reflections").toList().first().toMap().value("text").toString(), QStringLiteral("Bare tekst"));

        QCOMPARE(s->otherRisks().size(), 1);
        const QVariantMap risk = s->otherRisks().first().toMap();
        QCOMPARE(risk.value("heading").toString(), QStringLiteral("Andre risiko 1"));
        // The residual label is computed from levels here, because no label is stored.
        QCOMPARE(risk.value("task").toString(), QString()); // stored empty: nothing after the label
        QCOMPARE(risk.value("risk").toString(), QStringLiteral("-")); // missing
        QCOMPARE(risk.value("residual").toString(), QStringLiteral("Middels"));

        QCOMPARE(s->checklists().size(), 2);
        QCOMPARE(s->checklists().at(0).toMap().value("name").toString(), QStringLiteral("Uten dato"));
        QCOMPARE(s->checklists().at(0).toMap().value("date").toString(), QString()); // no job date either
        // A checklist without a display name shows "Sjekkliste".
        QCOMPARE(s->checklists().at(1).toMap().value("name").toString(), QStringLiteral("Sjekkliste"));

        // Reports which of the painter or the text is visible in a box, together with the line
        // count or the text.
        const auto shown = [&h](int index) {
            QQuickItem *box = h.find(QStringLiteral("signatureBox%1").arg(index));
            auto *painter = qobject_cast<ReportSignaturePainter *>(findItem(box, QStringLiteral("signaturePainter")));
            QQuickItem *text = findItem(box, QStringLiteral("signatureText"));
            return painter->isVisible() ? QStringLiteral("drawn:%1").arg(painter->lineCount())
                                        : QStringLiteral("text:") + text->property("text").toString();
        };
        // "draw:[]" decodes to nothing, so the raw string is shown as text; a missing
        // signature_data shows "-"; the lone point is drawn with 0 lines.
        QCOMPARE(shown(0), QStringLiteral("text:draw:[]"));
        QCOMPARE(shown(1), QStringLiteral("text:Kari Nordmann"));
        QCOMPARE(shown(2), QStringLiteral("drawn:0"));
        QCOMPARE(shown(3), QStringLiteral("text:-"));
    }

    void emptyState()
    {
        // An empty object gives every section its empty message.
        server().data()["job_states"]["1"] = Json::object();
        PageHarness h;
        RiskReportScreenState *s = openRiskReport(h, QVariant::fromValue(listedJob(1)));
        QVERIFY(s);
        QVERIFY(s->loaded());
        QVERIFY(h.isShown(QStringLiteral("abraEmpty")));
        const QStringList texts{"Ingen andre risikoer registrert.", "Ingen sjekklister fullført ennå.",
                                "Ingen signaturer registrert ennå."};
        for (const QString &section : {QStringLiteral("otherRiskSection"), QStringLiteral("checklistSection"),
                                       QStringLiteral("signatureSection")}) {
            bool found = false;
            // Walks every item of the section looking for a visible text equal to one of the three
            // messages. Any of the three counts in any section, so the test does not pin which
            // message belongs to which section.
            const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
                if (item->isVisible() && texts.contains(item->property("text").toString()))
                    found = true;
                for (QQuickItem *child : item->childItems())
                    walk(child);
            };
            walk(h.find(section));
            QVERIFY2(found, qPrintable(section));
        }
    }

    void loadFailureAndNoJob()
    {
        // Job 1's state request answers 500.
        server().script("GET", QStringLiteral("/jobs/1/state"), StandinResponse::detail(QStringLiteral("feil"), 500), -1);
        PageHarness h;
        RiskReportScreenState *s = openRiskReport(h, QVariant::fromValue(listedJob(1)));
        QVERIFY(s);
        QVERIFY(s->loadFailed());
        QVERIFY(h.isShown(QStringLiteral("loadFailedText")));
        QCOMPARE(h.text(QStringLiteral("loadFailedText")), QStringLiteral("Kunne ikke laste risikorapporten."));
        QVERIFY(!h.isShown(QStringLiteral("reportBody")));
        h.click(QStringLiteral("backButton"));
        // The back button leaves a failed report for the login page beneath it.
        QVERIFY(h.waitForPage(QStringLiteral("LoginScreen")));

        // A string argument is not a Job, so the no-job text shows with neither the body nor the
        // progress.
        s = openRiskReport(h, QVariant::fromValue(QStringLiteral("no job")));
        QVERIFY(s);
        QVERIFY(h.isShown(QStringLiteral("noJobText")));
        QVERIFY(!h.isShown(QStringLiteral("reportBody")));
        QVERIFY(!h.isShown(QStringLiteral("loadProgress")));
    }

    void generatePdfHandsOver()
    {
        PageHarness h;
        QVERIFY(openRiskReport(h, QVariant::fromValue(listedJob(1))));
        h.click(QStringLiteral("generatePdfButton"));
        QObject *dialog = nullptr;
        // The dialog is looked up on every try, because it may not exist until the click has been
        // handled.
        QTRY_VERIFY((dialog = h.currentPage()->findChild<QObject *>(QStringLiteral("generateRiskReportDialog")))
                    && dialog->property("opened").toBool());
        // The PDF step opens a dialog on the same page: the route stays /report/risk and no snack
        // bar message appears.
        QCOMPARE(h.navigator()->current()->name(), QStringLiteral("/report/risk"));
        QCOMPARE(h.snackBarText(), QString());
    }
};

VEK_TEST_MAIN(ReportViewTest)
#include "tst_report_view.moc"
