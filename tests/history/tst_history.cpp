// The history page ("/history") and its read-only job view: the rules as tables (options and
// selections, role filter and visibility, order, the last-modified text, error texts, the view's
// open rule and item texts), the page state against the stand-in server (paging, numbered full
// loads, the time cap, scope, restore) and both pages through the real route table.

#include "HistoryJobViewScreenState.h"
#include "HistoryRules.h"
#include "HistoryScreenState.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "TestSupport.h"
#include "DemoData.h"

#include "config/Durations.h"
#include "config/TimeLimit.h"
#include "models/Job.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"
#include "services/auth/AuthSession.h"
#include "services/net/DetachedTask.h"

#include <QDate>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace vek;
using namespace vek::test;
using namespace vek::history;

namespace {

// Checks the history rules as plain functions against tables of rows, then drives
// HistoryScreenState and HistoryJobViewScreenState against a ServerFixture, then opens both pages
// through a PageHarness and reads what the QML shows. The helpers above the class build viewers
// and jobs for the rule tables, serve paged history rows that obey the limit and offset query
// values, and read the recorded requests back so their offsets can be compared as one comma-joined
// text. A HistoryScreenState starts its first load as soon as it is constructed, so every route or
// scripted answer is set up before the state is made. kYear is the current calendar year as text;
// served rows and the demo-role expectations are built from it so they fall in the year the page
// selects by default.
const QString kYear = QString::number(QDate::currentDate().year());

// ---- Rule fixtures --------------------------------------------------------------------------------

Viewer viewerOf(const QString &kind)
{
    // The first flag is the one read as administrator in the selections test; the second is set
    // only for the two leader kinds. Both leaders are in LBU1 and differ only in LPG: no LBU1 job
    // in loadedFixture has the LPG "Automasjon", and the "default waits" row depends on that. Any
    // other kind, such as "none", gets a default Viewer with neither LBU nor LPG.
    if (kind == QLatin1String("admin"))
        return Viewer{true, false, QStringLiteral("LBU1"), QStringLiteral("Elektro")};
    if (kind == QLatin1String("leader"))
        return Viewer{false, true, QStringLiteral("LBU1"), QStringLiteral("Elektro")};
    if (kind == QLatin1String("leaderAutomation"))
        return Viewer{false, true, QStringLiteral("LBU1"), QStringLiteral("Automasjon")};
    if (kind == QLatin1String("worker"))
        return Viewer{false, false, QStringLiteral("LBU2"), QStringLiteral("VVS")};
    return Viewer{}; // a worker whose profile has neither value
}

// Only the id, a "Jobb N" title, LBU, product group and year are filled in. Every other field
// keeps its default, so the rule tests set any further field they need by hand.
Job jobOf(std::int64_t id, const QString &lbu, const QString &lpg, const QString &year)
{
    Job job;
    job.id = id;
    job.title = QStringLiteral("Jobb %1").arg(id);
    job.lbu = lbu;
    job.productGroup = lpg;
    job.year = year;
    return job;
}

// Five loaded jobs over two business units, the first written three ways.
QList<Job> loadedFixture()
{
    // Traced through historyOptions, the LBU values give "LBU1", "lbu1" and "LBU2", because " LBU1
    // " trims to an exact duplicate of "LBU1" while "lbu1" differs in case and stays. The LPG
    // values give Automasjon, Elektro, elektro and VVS, and the years give 2028, 2029 and 2030.
    return {jobOf(1, "LBU1", "Elektro", "2030"), jobOf(2, "lbu1", "VVS", "2029"), jobOf(3, "LBU2", "VVS", "2030"),
            jobOf(4, "LBU2", "Automasjon", "2028"), jobOf(5, " LBU1 ", "elektro", "2030")};
}

// Turns jobs into their id texts in list order, so order and merge results can be compared with
// one QStringList.
QStringList ids(const QList<Job> &jobs)
{
    QStringList out;
    for (const Job &job : jobs)
        out << QString::number(job.id);
    return out;
}

// ---- Server fixtures ------------------------------------------------------------------------------

// An archived job row of this year as the history resource lists it; higher ids are newer.
Json historyRow(std::int64_t id, const QString &title = {})
{
    // The time of day comes from the id: the hour is id / 60 and the minute is id % 60, both
    // padded to two digits, so id 75 gives "T01:15:00". All rows fall on 1 January of kYear, and a
    // higher id is a later time for the ids these tests use.
    const QString modified = QStringLiteral("%1-01-01T%2:%3:00")
                                 .arg(kYear)
                                 .arg(id / 60, 2, 10, QChar('0'))
                                 .arg(id % 60, 2, 10, QChar('0'));
    // Every row is this year's, archived, not shared and in LBU1 / Elektro, so an administrator's
    // default selection shows all of them and the shown count equals the loaded count in the
    // paging test.
    return Json{{"id", id},
             {"title", json::toStd(title.isEmpty() ? QStringLiteral("Jobb %1").arg(id) : title)},
             {"customer", "Kunde AS"},
             {"project_number", json::toStd(QStringLiteral("P-%1").arg(id))},
             {"location", "Bergen"},
             {"scheduled_date", json::toStd(kYear + "-01-01")},
             {"created_by_name", "Ola Nordmann"},
             {"lbu", "LBU1"},
             {"product_group", "Elektro"},
             {"year", json::toStd(kYear)},
             {"last_modified_at", json::toStd(modified)},
             {"is_shared", false},
             {"is_invited", false},
             {"is_archived", true}};
}

Json historyRows(int count)
{
    // The ids run 1 to count in order, oldest first. The page sorts newest first, which is why the
    // paging test expects ids that fall along the list.
    Json rows = Json::array();
    for (int i = 1; i <= count; ++i)
        rows.push_back(historyRow(i));
    return rows;
}

// Serves rows as the history resource does; a server that ignores the offset answers every request
// with its first page.
void serveHistory(StandinServer &server, Json rows, bool honourOffset = true, int delayMs = 0)
{
    // The handler returns rows[offset, offset + limit). With 45 rows and limit 20, offsets 0, 20
    // and 40 get 20, 20 and 5 rows. With honourOffset false the offset is treated as 0, so every
    // request gets rows 1 to 20 again. A missing limit reads as 0 and gives an empty page.
    server.route("GET", "/history/projects",
                 [rows = std::move(rows), honourOffset, delayMs](StandinServer &, const RecordedRequest &request,
                                                                 const QRegularExpressionMatch &) {
                     const qsizetype offset = honourOffset ? request.queryValue("offset").toLongLong() : 0;
                     const qsizetype limit = request.queryValue("limit").toLongLong();
                     Json page = Json::array();
                     for (qsizetype i = offset; i < qsizetype(rows.size()) && i < offset + limit; ++i)
                         page.push_back(rows[size_t(i)]);
                     // The delay applies to every answer from this route, which lets
                     // noOverlappingLoads keep a page in flight while it calls loadMore again.
                     StandinResponse response = StandinResponse::json(page);
                     response.delayMs = delayMs;
                     return response;
                 });
}

QList<RecordedRequest> historyRequests(StandinServer &server)
{
    return server.requestsTo("GET", QStringLiteral("/history/projects"));
}

// The offsets are joined in request order, so "0,20,20,20" means the first page, then three
// requests at offset 20. Each request without an offset adds an empty entry.
QString offsetsOf(StandinServer &server)
{
    QStringList offsets;
    for (const RecordedRequest &request : historyRequests(server))
        offsets << request.queryValue("offset");
    return offsets.join(',');
}

// Waits up to ten seconds and returns false if loading never ends, so callers wrap it in QVERIFY.
bool waitLoaded(const HistoryScreenState &state)
{
    return QTest::qWaitFor([&state] { return !state.isLoading(); }, 10000);
}

// Loads further pages as long as the page says there are more (at most ten).
void pageToTheEnd(HistoryScreenState &state)
{
    // Each loadMoreJobs is awaited before hasMore is read again, so requests go out one after
    // another. The limit of ten stops the loop even if the page keeps reporting more.
    for (int i = 0; i < 10 && state.hasMore(); ++i)
        await(state.loadMoreJobs());
}

// Returns a pointer into the given list, or nullptr when no job has the id. The pointer is only
// good while that list is unchanged.
const Job *findJob(const QList<Job> &jobs, std::int64_t id)
{
    for (const Job &job : jobs) {
        if (job.id == id)
            return &job;
    }
    return nullptr;
}

// The index in shownJobs is also the suffix of the card's object name "historyJobCard_N", or -1
// when the job is not shown.
int rowOf(const HistoryScreenState &state, std::int64_t id)
{
    const QList<Job> &shown = state.shownJobs();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown.at(i).id == id)
            return int(i);
    }
    return -1;
}

// The shown "Hent tilbake" of the job's card, or none.
QQuickItem *restoreButtonOf(PageHarness &harness, const HistoryScreenState &state, std::int64_t id)
{
    // A job that is not shown gives row -1 and so no card. A card that is not laid out gives no
    // button. Callers therefore pass this as a lambda, so the lookup is done again at each use.
    const int row = rowOf(state, id);
    QQuickItem *card = row < 0 ? nullptr : findShown(harness.currentPage(), QStringLiteral("historyJobCard_%1").arg(row));
    return card ? findShown(card, QStringLiteral("historyRestoreButton")) : nullptr;
}

// Opens the history page through the route table; gives its state once the first load has ended.
HistoryScreenState *openHistory(PageHarness &harness)
{
    // Goes through the named route, so the page is built the way the app builds it. A missing
    // page, a missing state child or a first load that does not end in ten seconds all give
    // nullptr, and callers QVERIFY the result.
    harness.navigator()->openNamed(QStringLiteral("/history"));
    if (!harness.waitForPage(QStringLiteral("HistoryScreen")))
        return nullptr;
    auto *state = harness.currentPage()->findChild<HistoryScreenState *>();
    if (!state || !QTest::qWaitFor([state] { return !state->isLoading(); }, 10000))
        return nullptr;
    QTest::qWait(50); // the list lays out its cards
    return state;
}

// Pushes the read-only view of a job as the list does.
void openView(PageHarness &harness, const Job &job)
{
    // The coroutine lambda captures nothing and takes the navigator and the job by value, so both
    // are copied into the coroutine frame and stay valid after detached returns and the temporary
    // lambda is gone. The push itself is not awaited; waitForPage below waits for the view to
    // appear.
    detached([](Navigator *navigator, Job j) -> QCoro::Task<> {
        co_await navigator->pushPage(QUrl(QStringLiteral("qrc:/VekRezed/Features/Tools/HistoryJobViewScreen.qml")),
                                     QVariant::fromValue(j));
    }(harness.navigator(), job));
    QVERIFY(harness.waitForPage(QStringLiteral("HistoryJobViewScreen")));
}

} // namespace

// QtTest runs each private slot as a test function, feeding it one row at a time from the slot of
// the same name with the suffix _data.
class TestHistory : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function, so a user signed in by one test is not still signed in for
    // the next.
    void cleanup() { AuthSession::reset(); }

    // ---- Rules: options and selections ----------------------------------------------------------

    void options_data()
    {
        // historyOptions puts the given all-label first, then the trimmed, non-blank values with
        // exact duplicates dropped, sorted on their lower-case form by character code.
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("trimmed, blanks dropped") << QStringList{" VVS ", "", "  ", "Elektro"}
                                                 << QStringList{"Alle", "Elektro", "VVS"};
        // "VVS " trims to "VVS", so all three values are the same and one remains.
        QTest::newRow("exact duplicates once") << QStringList{"VVS", "VVS ", "VVS"} << QStringList{"Alle", "VVS"};
        // Only exact matches are merged after trimming, so "elektro" and "Elektro" both stay. They
        // sort next to each other because the sort key is lower case.
        QTest::newRow("case variants both stay") << QStringList{"elektro", "VVS", "Elektro"}
                                                 << QStringList{"Alle", "elektro", "Elektro", "VVS"};
        // Lower-cased, the values are a, b, c, å and ø. By code point å (U+00E5) comes before ø
        // (U+00F8), so "Å" comes before "Ø" and "C" keeps its place after "b".
        QTest::newRow("sorted by lower case, by character code") << QStringList{"b", "C", "a", "Ø", "Å"}
                                              << QStringList{"Alle", "a", "b", "C", "Å", "Ø"};
        // Even with no values, the all-label is offered.
        QTest::newRow("nothing") << QStringList{} << QStringList{"Alle"};
    }
    void options()
    {
        QFETCH(QStringList, values);
        QFETCH(QStringList, expected);
        QCOMPARE(historyOptions(values, QStringLiteral("Alle")), expected);
    }

    // Each row runs correctSelections on loadedFixture with 2030 as the current year. It checks
    // the three option lists and the selections after they are corrected. The last column is the
    // flag that records that a leader's own LPG has already been put in once.
    void selections_data()
    {
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<QStringList>("start"); // LBU, LPG, year selected before the build
        QTest::addColumn<bool>("defaultApplied");
        QTest::addColumn<QStringList>("lbuOptions");
        QTest::addColumn<QStringList>("lpgOptions");
        QTest::addColumn<QStringList>("yearOptions");
        QTest::addColumn<QStringList>("expected"); // LBU, LPG, year after the build
        QTest::addColumn<bool>("appliedAfter");

        // Years are not narrowed by the admin's LBU choice in these rows: every admin row expects
        // all three years.
        const QStringList allYears{"Alle år", "2028", "2029", "2030"};
        QTest::newRow("admin sees every LBU and LPG")
            << "admin" << QStringList{"Alle LBU", "Alle LPG", "2030"} << false
            << QStringList{"Alle LBU", "LBU1", "lbu1", "LBU2"}
            << QStringList{"Alle LPG", "Automasjon", "Elektro", "elektro", "VVS"} << allYears
            << QStringList{"Alle LBU", "Alle LPG", "2030"} << false;
        // LBU2 jobs are 3 and 4, so the LPG options shrink to Automasjon and VVS. "Elektro" is no
        // longer offered and falls back to "Alle LPG", while the LBU list stays whole.
        QTest::newRow("admin LBU narrows LPG, lost LPG falls back")
            << "admin" << QStringList{"LBU2", "Elektro", "2030"} << false
            << QStringList{"Alle LBU", "LBU1", "lbu1", "LBU2"} << QStringList{"Alle LPG", "Automasjon", "VVS"}
            << allYears << QStringList{"LBU2", "Alle LPG", "2030"} << false;
        // "LBU1" matches jobs 1, 2 and 5 ("LBU1", "lbu1", " LBU1 "), so their LPGs Elektro, VVS
        // and elektro are offered and the chosen "elektro" stays.
        QTest::newRow("admin LBU matches without case and blanks")
            << "admin" << QStringList{"LBU1", "elektro", "Alle år"} << false
            << QStringList{"Alle LBU", "LBU1", "lbu1", "LBU2"} << QStringList{"Alle LPG", "Elektro", "elektro", "VVS"}
            << allYears << QStringList{"LBU1", "elektro", "Alle år"} << false;
        // LBU9 matches no job. The LBU falls back to "Alle LBU", but the expected LPG options are
        // only "Alle LPG", so the LPG was reduced by the LBU9 choice. The LPG then falls back too,
        // and the year 2029 is kept.
        QTest::newRow("admin LBU no longer offered")
            << "admin" << QStringList{"LBU9", "VVS", "2029"} << false << QStringList{"Alle LBU", "LBU1", "lbu1", "LBU2"}
            << QStringList{"Alle LPG"} << allYears << QStringList{"Alle LBU", "Alle LPG", "2029"} << false;
        // The leader's base is the LBU1 jobs 1, 2 and 5, so only LBU1 is offered and the years are
        // 2029 and 2030. His LPG "Elektro" is among the options, so it is selected and the flag
        // turns true.
        QTest::newRow("leader gets own LBU and, once, own LPG")
            << "leader" << QStringList{"Alle LBU", "Alle LPG", "2030"} << false << QStringList{"LBU1"}
            << QStringList{"Alle LPG", "Elektro", "elektro", "VVS"} << QStringList{"Alle år", "2029", "2030"}
            << QStringList{"LBU1", "Elektro", "2030"} << true;
        // With the flag already true, the leader's own LPG is not forced again, so his "Alle LPG"
        // stays.
        QTest::newRow("leader's later choice stays")
            << "leader" << QStringList{"LBU1", "Alle LPG", "2030"} << true << QStringList{"LBU1"}
            << QStringList{"Alle LPG", "Elektro", "elektro", "VVS"} << QStringList{"Alle år", "2029", "2030"}
            << QStringList{"LBU1", "Alle LPG", "2030"} << true;
        // No LBU1 job has "Automasjon", so the default cannot be applied. The LPG stays "Alle LPG"
        // and the flag stays false, so the default can still be applied on a later pass.
        QTest::newRow("leader's LPG not loaded yet: default waits")
            << "leaderAutomation" << QStringList{"Alle LBU", "Alle LPG", "2030"} << false << QStringList{"LBU1"}
            << QStringList{"Alle LPG", "Elektro", "elektro", "VVS"} << QStringList{"Alle år", "2029", "2030"}
            << QStringList{"LBU1", "Alle LPG", "2030"} << false;
        // The worker's base is only job 3 (LBU2 and VVS), so each list holds just his values and
        // the year 2030. His selections are set to his profile, and the leader flag is not
        // touched.
        QTest::newRow("worker fixed to the profile")
            << "worker" << QStringList{"Alle LBU", "Alle LPG", "2030"} << false << QStringList{"LBU2"}
            << QStringList{"VVS"} << QStringList{"Alle år", "2030"} << QStringList{"LBU2", "VVS", "2030"} << false;
        // A viewer with neither value passes the role filter for every job, which is why all years
        // are offered. The LBU and LPG lists hold only the "Ingen ... satt" labels, and those
        // become the selections.
        QTest::newRow("worker without LBU and LPG")
            << "none" << QStringList{"Alle LBU", "Alle LPG", "2030"} << false << QStringList{"Ingen LBU satt"}
            << QStringList{"Ingen LPG satt"} << allYears << QStringList{"Ingen LBU satt", "Ingen LPG satt", "2030"}
            << false;
        // 2020 is in no job and is not the current year, so the year falls back to the current
        // year passed in, 2030.
        QTest::newRow("year not offered falls back to this year")
            << "admin" << QStringList{"Alle LBU", "Alle LPG", "2020"} << false
            << QStringList{"Alle LBU", "LBU1", "lbu1", "LBU2"}
            << QStringList{"Alle LPG", "Automasjon", "Elektro", "elektro", "VVS"} << allYears
            << QStringList{"Alle LBU", "Alle LPG", "2030"} << false;
    }
    void selections()
    {
        QFETCH(QString, viewer);
        QFETCH(QStringList, start);
        QFETCH(bool, defaultApplied);
        QFETCH(QStringList, lbuOptions);
        QFETCH(QStringList, lpgOptions);
        QFETCH(QStringList, yearOptions);
        QFETCH(QStringList, expected);
        QFETCH(bool, appliedAfter);

        const Viewer who = viewerOf(viewer);
        const QList<Job> loaded = loadedFixture();
        QList<Job> base;
        // The base is built the way the page builds it: administrators keep every loaded job, and
        // everyone else keeps only the jobs that pass the role filter.
        for (const Job &job : loaded) {
            if (who.administrator || passesRoleFilter(job, who))
                base << job;
        }
        Selections selections{start.at(0), start.at(1), start.at(2), defaultApplied};
        // correctSelections changes selections in place and returns the option lists, so both are
        // checked after the call.
        const Options options = correctSelections(loaded, base, who, QStringLiteral("2030"), selections);
        QCOMPARE(options.lbu, lbuOptions);
        QCOMPARE(options.lpg, lpgOptions);
        QCOMPARE(options.years, yearOptions);
        QCOMPARE((QStringList{selections.lbu, selections.lpg, selections.year}), expected);
        QCOMPARE(selections.leaderLpgDefaultApplied, appliedAfter);
    }

    // The current year is offered even when no loaded job has it.
    void currentYearAlwaysOffered()
    {
        // 2031 is in no loaded job, yet it is offered after 2030 because it is the current year
        // passed in, and the selection of it is kept.
        Selections selections{allLbuLabel(), allLpgLabel(), QStringLiteral("2031"), false};
        const QList<Job> loaded = loadedFixture();
        const Options options = correctSelections(loaded, loaded, viewerOf("admin"), QStringLiteral("2031"), selections);
        QCOMPARE(options.years, (QStringList{"Alle år", "2028", "2029", "2030", "2031"}));
        QCOMPARE(selections.year, QStringLiteral("2031"));
    }

    // ---- Rules: role filter and visibility --------------------------------------------------------

    void roleFilter_data()
    {
        // A leader is matched on LBU only, and a worker on both LBU and LPG. The job's values are
        // trimmed and compared without case, so " lbu1" and "vvs" match the profile.
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<QString>("lbu");
        QTest::addColumn<QString>("lpg");
        QTest::addColumn<bool>("passes");
        QTest::newRow("leader, own LBU, other LPG") << "leader" << " lbu1" << "VVS" << true;
        QTest::newRow("leader, other LBU") << "leader" << "LBU2" << "Elektro" << false;
        QTest::newRow("worker, own LBU and LPG in other case") << "worker" << "lbu2 " << "vvs" << true;
        QTest::newRow("worker, own LBU, other LPG") << "worker" << "LBU2" << "Elektro" << false;
        QTest::newRow("worker, other LBU") << "worker" << "LBU1" << "VVS" << false;
        // A viewer whose profile has neither value lets every job through.
        QTest::newRow("profile without values") << "none" << "LBU9" << "Noe" << true;
    }
    void roleFilter()
    {
        QFETCH(QString, viewer);
        QFETCH(QString, lbu);
        QFETCH(QString, lpg);
        QFETCH(bool, passes);
        QCOMPARE(passesRoleFilter(jobOf(1, lbu, lpg, "2030"), viewerOf(viewer)), passes);
    }

    // The fourth job entry holds flags: "shared", "invited" or both, split by a space. includeAll
    // is the "Alle prosjekter" scope. The selections use the labels "Alle LBU", "Alle LPG" and
    // "Alle år" for no narrowing.
    void visibility_data()
    {
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<bool>("includeAll");
        QTest::addColumn<QStringList>("selected"); // LBU, LPG, year
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("job"); // LBU, LPG, year, "shared"/"invited" flags
        QTest::addColumn<bool>("shown");

        const QStringList all{"Alle LBU", "Alle LPG", "Alle år"};
        const QStringList plain{"LBU1", "Elektro", "2030", ""};
        // In the default scope a shared job is hidden unless the viewer is also invited to it.
        QTest::newRow("mine: shared, not invited, hidden") << "leader" << false << all << "" << QStringList{"LBU1", "Elektro", "2030", "shared"} << false;
        QTest::newRow("mine: shared and invited") << "leader" << false << all << "" << QStringList{"LBU1", "Elektro", "2030", "shared invited"} << true;
        QTest::newRow("all projects: shared shown") << "leader" << true << all << "" << QStringList{"LBU1", "Elektro", "2030", "shared"} << true;
        // includeAll has no effect for a worker, so a shared job he is not invited to stays
        // hidden.
        QTest::newRow("worker cannot widen the scope") << "worker" << true << all << "" << QStringList{"LBU1", "Elektro", "2030", "shared"} << false;
        QTest::newRow("LBU ignores case and blanks") << "admin" << false << QStringList{"LBU1", "Alle LPG", "Alle år"} << "" << QStringList{" lbu1", "Elektro", "2030", ""} << true;
        QTest::newRow("other LBU") << "admin" << false << QStringList{"LBU2", "Alle LPG", "Alle år"} << "" << plain << false;
        // The "Ingen LBU satt" and "Ingen LPG satt" labels do not narrow, so a job with any LBU
        // and LPG passes.
        QTest::newRow("no LBU set does not narrow") << "none" << false << QStringList{"Ingen LBU satt", "Ingen LPG satt", "Alle år"} << "" << QStringList{"LBU7", "Noe", "2030", ""} << true;
        // Unlike the role filter, the LPG selection is compared with case kept, so "elektro" does
        // not match "Elektro". It is compared after trimming, as the next row shows.
        QTest::newRow("LPG keeps case") << "admin" << false << QStringList{"Alle LBU", "Elektro", "Alle år"} << "" << QStringList{"LBU1", "elektro", "2030", ""} << false;
        QTest::newRow("LPG trimmed") << "admin" << false << QStringList{"Alle LBU", "Elektro", "Alle år"} << "" << QStringList{"LBU1", " Elektro ", "2030", ""} << true;
        QTest::newRow("year trimmed") << "admin" << false << QStringList{"Alle LBU", "Alle LPG", "2030"} << "" << QStringList{"LBU1", "Elektro", " 2030 ", ""} << true;
        QTest::newRow("other year") << "admin" << false << QStringList{"Alle LBU", "Alle LPG", "2029"} << "" << plain << false;
        // Search is not case-sensitive over location, customer, creator and product group. The
        // term is trimmed first, so "  Ola " matches the creator.
        QTest::newRow("search: location in capitals") << "admin" << false << all << "bergen" << plain << true;
        QTest::newRow("search: customer with a capital") << "admin" << false << all << "nordkraft" << plain << true;
        QTest::newRow("search: creator, trimmed") << "admin" << false << all << "  Ola " << plain << true;
        QTest::newRow("search: product group") << "admin" << false << all << "elek" << plain << true;
        // "03-15" is in the scheduled date "2030-03-15", yet the job is hidden, so that field is
        // not searched.
        QTest::newRow("search: scheduled date is not searched") << "admin" << false << all << "03-15" << plain << false;
        QTest::newRow("search: no hit") << "admin" << false << all << "tunnel" << plain << false;
        // A term of blanks only trims to nothing and hides nothing.
        QTest::newRow("search of blanks only") << "admin" << false << all << "   " << plain << true;
    }
    void visibility()
    {
        QFETCH(QString, viewer);
        QFETCH(bool, includeAll);
        QFETCH(QStringList, selected);
        QFETCH(QString, search);
        QFETCH(QStringList, job);
        QFETCH(bool, shown);
        // Only LBU, LPG, year and the two flags vary between rows; the other fields are fixed so
        // that the search rows have known texts. contains() means "shared invited" sets both
        // flags.
        Job subject = jobOf(1, job.at(0), job.at(1), job.at(2));
        subject.title = QStringLiteral("Nytt trafo-anlegg");
        subject.customer = QStringLiteral("Nordkraft AS");
        subject.projectNumber = QStringLiteral("P-1001");
        subject.location = QStringLiteral("BERGEN");
        subject.createdByName = QStringLiteral("Ola Nordmann");
        subject.scheduledDate = QStringLiteral("2030-03-15");
        subject.isShared = job.at(3).contains("shared");
        subject.isInvited = job.at(3).contains("invited");
        const Selections selections{selected.at(0), selected.at(1), selected.at(2), false};
        QCOMPARE(isVisible(subject, viewerOf(viewer), includeAll, selections, searchTerm(search)), shown);
    }

    // ---- Rules: order, merge and times ------------------------------------------------------------

    void order_data()
    {
        // The last-modified time decides the order, newest first. Equal times go by higher id. A
        // last-modified text that cannot be read falls back to the scheduled date, and jobs with
        // neither come last.
        QTest::addColumn<QStringList>("jobs"); // "id|last modified|scheduled date"
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("newest first") << QStringList{"1|2024-01-01T10:00:00|", "2|2024-06-01T10:00:00|", "3|2023-12-31T10:00:00|"}
                                      << QStringList{"2", "1", "3"};
        QTest::newRow("same time: higher id first") << QStringList{"4|2024-03-05T14:30:00|", "9|2024-03-05T14:30:00|", "6|2024-03-05T14:30:00|"}
                                                    << QStringList{"9", "6", "4"};
        // "05.03.2024 14:30" and "2024-03-05T14:30:00" read as the same moment, so id 7 beats id 3
        // on the id alone. Id 5, one second earlier, comes last.
        QTest::newRow("day-first and ISO texts are the same time") << QStringList{"7|05.03.2024 14:30|", "3|2024-03-05T14:30:00|", "5|2024-03-05T14:29:59|"}
                                                                    << QStringList{"7", "3", "5"};
        // 15:30 at +02:00 is 13:30 UTC, which is earlier than 14:00Z, so job 2 comes first even
        // though its clock text is smaller.
        QTest::newRow("zones compare as instants") << QStringList{"1|2024-03-05T15:30:00+02:00|", "2|2024-03-05T14:00:00Z|"}
                                                   << QStringList{"2", "1"};
        // "i går" and the empty text do not read as times, so jobs 2 and 3 use 2024-06-01 and
        // 2024-04-01. That puts 2 before job 1 (2024-05-01) and 3 after it.
        QTest::newRow("scheduled date when last change does not read") << QStringList{"1|2024-05-01T08:00:00|", "2|i går|2024-06-01", "3||2024-04-01"}
                                                                        << QStringList{"2", "1", "3"};
        // Job 1 from 1990 still comes before both undated jobs. Between those two, the higher id 9
        // comes before 8.
        QTest::newRow("undated jobs last") << QStringList{"8|tull|", "1|1990-01-01T00:00:00|", "9||"}
                                           << QStringList{"1", "9", "8"};
    }
    void order()
    {
        QFETCH(QStringList, jobs);
        QFETCH(QStringList, expected);
        QList<Job> list;
        for (const QString &spec : jobs) {
            const QStringList parts = spec.split('|');
            // The LBU, LPG and year are fixed because sorting is only meant to depend on the id
            // and the two time texts. A missing scheduled part after the last bar is an empty
            // string.
            Job job = jobOf(parts.at(0).toLongLong(), "LBU1", "Elektro", "2024");
            job.lastModifiedAt = parts.at(1);
            job.scheduledDate = parts.at(2);
            list << job;
        }
        sortHistory(list);
        QCOMPARE(ids(list), expected);
    }

    // A later copy of a held job takes the held one's place; only new ids count as new.
    void merge()
    {
        // Held are 1, 2 and 3; the incoming jobs are 4, a newer 2 and 4 again. The result keeps
        // the held order, puts the newer 2 in its old place and appends 4 once. added is 1,
        // because the repeated 4 and the replaced 2 are not counted. It starts at -1 so the test
        // can see that it was written.
        Job newer = jobOf(2, "LBU1", "Elektro", "2030");
        newer.title = QStringLiteral("Ny kopi");
        int added = -1;
        const QList<Job> merged = mergeById({jobOf(1, "", "", ""), jobOf(2, "", "", ""), jobOf(3, "", "", "")},
                                            {jobOf(4, "", "", ""), newer, jobOf(4, "", "", "")}, &added);
        QCOMPARE(ids(merged), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(merged.at(1).title, QStringLiteral("Ny kopi"));
        QCOMPARE(added, 1);
    }

    void lastModified_data()
    {
        // The shown form is dd.MM.yyyy HH:mm. Texts that do not read as a time are returned
        // trimmed and otherwise unchanged.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // The UTC case is worked out at run time from the machine's own time zone, so the row
        // holds wherever the test runs.
        const QString utcInLocal = QDateTime(QDate(2024, 3, 5), QTime(13, 30), Qt::UTC).toLocalTime().toString("dd.MM.yyyy HH:mm");
        QTest::newRow("UTC to local time") << "2024-03-05T13:30:00Z" << utcInLocal;
        // Milliseconds are dropped. A time with no zone is taken as local and shown as written.
        QTest::newRow("local ISO") << "2024-03-05T14:30:00.123" << "05.03.2024 14:30";
        QTest::newRow("compact ISO") << "20240305T0905" << "05.03.2024 09:05";
        // A date on its own is trimmed first and shown at midnight.
        QTest::newRow("date only") << " 2024-03-05 " << "05.03.2024 00:00";
        QTest::newRow("day-first text unchanged") << " 05.03.2024 14:30 " << "05.03.2024 14:30";
        QTest::newRow("other text unchanged") << "i går" << "i går";
        QTest::newRow("blank") << "   " << "";
    }
    void lastModified()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(formatHistoryLastModified(stored), shown);
    }

    void errorTexts_data()
    {
        // Kind 0 throws GuardTimeout, the page's own time cap. Kind 1 throws ApiException with the
        // message. Kind 2 throws a std::runtime_error whose message is never shown.
        QTest::addColumn<int>("kind"); // 0 time cap, 1 ApiException, 2 other
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        const QString expired = sessionExpiredText();
        QTest::newRow("time cap") << 0 << "" << timeoutText();
        // A request that timed out on its own shows the same text as the page's cap, so the user
        // sees one timeout message.
        QTest::newRow("the request's own time-out is the page's") << 1 << ApiClient::timeoutText() << timeoutText();
        QTest::newRow("status 401") << 1 << "Serverfeil (401)." << expired;
        // Session expiry is recognised from a 401 status text or from any of these phrases,
        // ignoring case.
        QTest::newRow("not authenticated, any case") << 1 << "NOT Authenticated" << expired;
        QTest::newRow("unauthorized") << 1 << "Unauthorized" << expired;
        QTest::newRow("could not validate") << 1 << "Kunne ikke validere legitimasjon" << expired;
        // Any other server text is shown trimmed. A text of blanks only falls back to
        // tryAgainText.
        QTest::newRow("server text, trimmed") << 1 << "  Fant ikke historikk. " << "Fant ikke historikk.";
        QTest::newRow("empty server text") << 1 << "  " << tryAgainText();
        QTest::newRow("other failure") << 2 << "boom" << tryAgainText();
    }
    void errorTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        // historyErrorMessage takes a std::exception_ptr, so each kind is thrown into one here
        // rather than passed as an object.
        std::exception_ptr error;
        if (kind == 0)
            error = std::make_exception_ptr(GuardTimeout());
        else if (kind == 1)
            error = std::make_exception_ptr(ApiException(message));
        else
            error = std::make_exception_ptr(std::runtime_error(message.toStdString()));
        QCOMPARE(historyErrorMessage(error), expected);
    }

    // ---- Rules: the read-only view ----------------------------------------------------------------

    void openRule_data()
    {
        // admin -1 means no user is signed in, 0 leaves the profile's admin value unset, and any
        // higher value is stored as it is. The row names treat 1 and 2 as administrators and 3 as
        // a leader.
        QTest::addColumn<int>("admin"); // -1: no user signed in
        QTest::addColumn<QString>("division");
        QTest::addColumn<QString>("jobLbu");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("administrator, shared") << 1 << "LBU9" << "LBU1" << true << true;
        QTest::newRow("administrator 2, shared") << 2 << "" << "" << true << true;
        // A job that is not shared may be opened by anyone, even with no user signed in.
        QTest::newRow("worker, not shared") << 0 << "LBU9" << "LBU1" << false << true;
        QTest::newRow("worker, shared") << 0 << "LBU1" << "LBU1" << true << false;
        // For admin value 3 a shared job opens only when the division matches the job's LBU,
        // trimmed and ignoring case. Two empty values do not count as a match.
        QTest::newRow("leader, shared, own division in other case") << 3 << " lbu1 " << "LBU1" << true << true;
        QTest::newRow("leader, shared, other division") << 3 << "LBU2" << "LBU1" << true << false;
        QTest::newRow("leader, shared, both empty") << 3 << "  " << "" << true << false;
        QTest::newRow("nobody signed in, not shared") << -1 << "" << "" << false << true;
        QTest::newRow("nobody signed in, shared") << -1 << "" << "" << true << false;
    }
    void openRule()
    {
        QFETCH(int, admin);
        QFETCH(QString, division);
        QFETCH(QString, jobLbu);
        QFETCH(bool, shared);
        QFETCH(bool, allowed);
        std::optional<UserProfile> user;
        // The profile is made only for signed-in rows. The admin value is set only above zero, so
        // rows with 0 keep the profile's default.
        if (admin >= 0) {
            user.emplace();
            user->division = division;
            if (admin > 0)
                user->admin = admin;
        }
        Job job = jobOf(1, jobLbu, "Elektro", "2024");
        job.isShared = shared;
        QCOMPARE(mayOpenHistoryJob(job, user), allowed);
    }

    // Each row parses a JSON array and runs one of the four text functions on it. Entries that are
    // not objects, and blank strings, give no text. A null or missing name gives "Uten navn", and
    // numbers and booleans are shown as their JSON text.
    void itemTexts_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QStringList>("expected");
        // Seven entries give five texts: null and {} each give "Uten navn", while the blank title
        // and the bare string "tekst" are dropped. 42 and 3.5 are shown as written.
        QTest::newRow("ABRAs") << "abras"
                               << QByteArray(R"([{"title":"Arbeid i høyden"},{"title":null},{},{"title":42},{"title":"  "},"tekst",{"title":3.5}])")
                               << QStringList{"Arbeid i høyden", "Uten navn", "Uten navn", "42", "3.5"};
        // A blank display_name falls back to base_name, and a null one falls back to type. In the
        // last entry "7" comes from title, not from name. The bare string entry is dropped.
        QTest::newRow("checklists") << "checklists"
                                    << QByteArray(R"([{"display_name":"  ","base_name":"Varme arbeider"},{},"Stop Take 5",{"display_name":null,"type":"hot_work"},{"title":7,"name":"x"}])")
                                    << QStringList{"Varme arbeider", "Uten navn", "hot_work", "7"};
        // Task and risk are joined with " | " when both are present. The entry with a blank task
        // and a null risk is dropped, " Sveis " is trimmed, and the number 5 is dropped.
        QTest::newRow("other risks") << "risks"
                                     << QByteArray(R"([{"risk":"Fall"},{"task":"Løft","risk":"Klem"},{"task":"  ","risk":null},{"task":" Sveis "},5])")
                                     << QStringList{"Fall", "Løft | Klem", "Sveis"};
        // Six entries give five texts. The boolean name is shown as "true".
        QTest::newRow("signatures") << "signatures"
                                    << QByteArray(R"([{"name":"","signer_name":"Ola"},{"signer_name":"Ola"},{"name":null},{},{"name":"Kari"},{"name":true}])")
                                    << QStringList{"Ola", "Uten navn", "Uten navn", "Kari", "true"};
        // A value that is not an array gives no texts at all.
        QTest::newRow("not a list") << "abras" << QByteArray(R"({"title":"x"})") << QStringList{};
    }
    void itemTexts()
    {
        QFETCH(QString, list);
        QFETCH(QByteArray, items);
        QFETCH(QStringList, expected);
        const Json value = Json::parse(items.toStdString());
        QStringList texts;
        if (list == QLatin1String("abras"))
            texts = abraTexts(value);
        else if (list == QLatin1String("checklists"))
            texts = checklistTexts(value);
        else if (list == QLatin1String("risks"))
            texts = otherRiskTexts(value);
        else
            texts = signatureTexts(value);
        QCOMPARE(texts, expected);
    }

    void viewSubtitleKeepsSeparators()
    {
        // The project number and LPG are left empty. Their slots stay between the " | "
        // separators, so each of the two lines always has three parts.
        Job job = jobOf(1, "LBU1", "", "2024");
        job.customer = QStringLiteral("Kunde AS");
        job.location = QStringLiteral("Bergen");
        QCOMPARE(jobViewSubtitle(job), QStringLiteral("Kunde AS |  | Bergen\nLBU1 |  | 2024"));
    }

    // ---- Page state against the stand-in server --------------------------------------------------

    void paging_data()
    {
        // Pages hold 20 rows. A page counts as full by the raw number of rows in it, and the next
        // offset is that raw count, not the number of jobs that could be read.
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("honourOffset");
        QTest::addColumn<int>("badRow"); // index of an unreadable row, -1 for none
        QTest::addColumn<QString>("offsets");
        QTest::addColumn<int>("loaded");
        // 19 rows are fewer than a page, so no second request is made.
        QTest::newRow("19 rows: one page") << 19 << true << -1 << "0" << 19;
        // A full first page of exactly 20 rows forces a second request, which comes back empty and
        // ends the paging.
        QTest::newRow("20 rows, then an empty page") << 20 << true << -1 << "0,20" << 20;
        QTest::newRow("three pages") << 45 << true << -1 << "0,20,40" << 45;
        // The first page holds 20 rows, one of which cannot be read, so 19 jobs are kept. It still
        // counts as full, so the next request uses offset 20 and adds the last 5, giving 24.
        QTest::newRow("unreadable row in a full page") << 25 << true << 4 << "0,20" << 24;
        // The second answer repeats rows 1 to 20 and adds no new id. Paging stops after that, with
        // 20 jobs loaded, rather than asking again.
        QTest::newRow("server ignores the offset") << 30 << false << -1 << "0,20" << 20;
    }
    void paging()
    {
        QFETCH(int, rows);
        QFETCH(bool, honourOffset);
        QFETCH(int, badRow);
        QFETCH(QString, offsets);
        QFETCH(int, loaded);
        ServerFixture fx;
        // User 1 is the administrator in the demo roles, so the role filter hides none of the
        // served rows.
        fx.signIn(1);
        Json data = historyRows(rows);
        if (badRow >= 0)
            data[size_t(badRow)]["id"] = "ikke et tall";
        // The route is in place before the state is constructed, because construction sends the
        // first request.
        serveHistory(fx.server, data, honourOffset);
        HistoryScreenState state;
        QVERIFY(waitLoaded(state));
        pageToTheEnd(state);
        QVERIFY(!state.hasMore());
        QCOMPARE(offsetsOf(fx.server), offsets);
        QCOMPARE(state.loadedJobs().size(), loaded);
        QCOMPARE(state.shownJobs().size(), loaded);
        QCOMPARE(state.hitCountText(), QStringLiteral("%1 treff").arg(loaded));
        // Newest first across the pages.
        for (qsizetype i = 1; i < state.shownJobs().size(); ++i)
            QVERIFY(state.shownJobs().at(i - 1).id > state.shownJobs().at(i).id);
    }

    // A further page that repeats a held job replaces it instead of adding a second card.
    void pageRepeatsAHeldJob()
    {
        ServerFixture fx;
        fx.signIn(1);
        Json rows = historyRows(24);
        // Index 21 held id 22. It now repeats id 3 under a new title, so the second page brings
        // 21, 3, 23 and 24. Id 3 replaces the held copy, id 22 is never seen, and 23 distinct jobs
        // remain.
        rows[21] = historyRow(3, QStringLiteral("Ny kopi"));
        serveHistory(fx.server, rows);
        HistoryScreenState state;
        QVERIFY(waitLoaded(state));
        pageToTheEnd(state);
        QCOMPARE(state.shownJobs().size(), 23);
        QCOMPARE(findJob(state.shownJobs(), 3)->title, QStringLiteral("Ny kopi"));
    }

    // A further page is asked for only once at a time and never during a full load.
    void noOverlappingLoads()
    {
        ServerFixture fx;
        fx.signIn(1);
        // 60 rows with each answer delayed 200 ms, so a loadMore can still be in flight when the
        // next loadMore call is made.
        serveHistory(fx.server, historyRows(60), true, 200);
        HistoryScreenState state;
        // Called during the first full load, this must send nothing; the offsets then show only
        // one further page.
        state.loadMore(); // the first page is still on its way
        QVERIFY(waitLoaded(state));
        // The second of these two calls comes while the first is in flight and must add no
        // request, which leaves "0,20".
        state.loadMore();
        state.loadMore();
        QTRY_VERIFY(!state.loadingMore());
        QCOMPARE(offsetsOf(fx.server), QStringLiteral("0,20"));
    }

    // A refresh while a full load or a further page is on its way drops the older answer.
    void refreshDuringALoad()
    {
        ServerFixture fx;
        fx.signIn(1);
        // The scripted slow answer goes to the next request to this path, the one the constructor
        // sends. The reload just below is answered by the route with 20 rows right away.
        fx.server.script("GET", "/history/projects", [] {
            StandinResponse slow = StandinResponse::json(Json::array({historyRow(99, "Gammelt svar")}));
            slow.delayMs = 400;
            return slow;
        }());
        serveHistory(fx.server, historyRows(30));
        HistoryScreenState state;
        state.reload();
        QVERIFY(waitLoaded(state));
        // The slow answer arrives about 400 ms after the first request. Waiting 600 ms makes sure
        // it has come, so its absence from the list shows it was dropped.
        QTest::qWait(600); // the first answer has come and gone
        QVERIFY(!findJob(state.loadedJobs(), 99));
        QCOMPARE(state.loadedJobs().size(), 20);

        // A further page started before a refresh is dropped too.
        fx.server.script("GET", "/history/projects", [] {
            StandinResponse slow = StandinResponse::json(Json::array({historyRow(98, "Sen side")}));
            slow.delayMs = 400;
            return slow;
        }());
        state.loadMore();
        QVERIFY(state.loadingMore());
        state.reload();
        QVERIFY(waitLoaded(state));
        QTest::qWait(600);
        QVERIFY(!findJob(state.loadedJobs(), 98));
        QVERIFY(!state.loadingMore());
        QCOMPARE(state.loadedJobs().size(), 20);
        // The new full load took 20 of the 30 route rows, so there is still more to fetch. The
        // dropped page neither added jobs nor ended the paging.
        QVERIFY(state.hasMore());
    }

    void firstPageFails_data()
    {
        // StandinResponse::detail answers with the given status and detail text, as the restore
        // rows also show.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("shown");
        // A 401 with "Not authenticated" shows the session text rather than the server's own
        // words.
        QTest::newRow("expired session") << 401 << "Not authenticated" << sessionExpiredText();
        // Any other failure text from the server is shown to the user as it stands.
        QTest::newRow("server text") << 403 << "Ingen tilgang til historikken." << "Ingen tilgang til historikken.";
    }
    void firstPageFails()
    {
        QFETCH(int, status);
        QFETCH(QString, detail);
        QFETCH(QString, shown);
        ServerFixture fx;
        fx.signIn(1);
        fx.server.script("GET", "/history/projects", StandinResponse::detail(detail, status));
        HistoryScreenState state;
        QVERIFY(waitLoaded(state));
        QCOMPARE(state.status(), QStringLiteral("error"));
        QCOMPARE(state.errorText(), shown);
        QVERIFY(state.loadedJobs().isEmpty());
    }

    // The whole call, the client's second attempt included, is capped; the late answer is dropped.
    void timeCapCoversTheRetry()
    {
        // TimeoutScale shortens all limits so the test finishes in seconds. The 503 arrives after
        // 1 s and the client tries once more. The 1.8 s cap then ends the load during the second
        // attempt's 5 s delay, so two requests are recorded and the page shows timeoutText.
        TimeoutScale scale(0.01); // the cap is 1.8 s, each attempt's own time-out as long
        ServerFixture fx;
        fx.signIn(1);
        StandinResponse failing = StandinResponse::raw("{}", 503, "application/json"); // worth a second attempt
        failing.delayMs = 1000;
        fx.server.script("GET", "/history/projects", failing);
        StandinResponse late = StandinResponse::json(historyRows(3));
        late.delayMs = 5000;
        fx.server.script("GET", "/history/projects", late);
        HistoryScreenState state;
        QVERIFY(QTest::qWaitFor([&] { return !state.isLoading(); }, 10000));
        QCOMPARE(historyRequests(fx.server).size(), 2);
        QCOMPARE(state.errorText(), timeoutText());
        // The list is still empty 1.5 s after the cap, although the second attempt was still
        // waiting for its answer.
        QTest::qWait(1500);
        QVERIFY(state.loadedJobs().isEmpty());
    }

    // A server that never answers: the page's own limit is what the user is told of, not the
    // request's time-out, which runs out at the same moment.
    void silentServerShowsThePageLimit()
    {
        TimeoutScale scale(0.01);
        ServerFixture fx;
        fx.signIn(1);
        StandinResponse silent = StandinResponse::json(historyRows(3));
        silent.delayMs = 6000;
        // The count -1 gives every request this answer. Its 6 s delay outlasts both the page's cap
        // and the request's own time-out, and the comment above has both run out at the same
        // moment.
        fx.server.script("GET", "/history/projects", silent, -1);
        HistoryScreenState state;
        QVERIFY(QTest::qWaitFor([&] { return !state.isLoading(); }, 10000));
        QCOMPARE(state.errorText(), timeoutText());
    }

    // A failed further page keeps the list and offers "Prøv igjen", which asks for the same page.
    void furtherPageFails()
    {
        // 25 rows, so the first page leaves 5 rows for a second page.
        ServerFixture fx;
        fx.signIn(1);
        serveHistory(fx.server, historyRows(25));
        HistoryScreenState state;
        QVERIFY(waitLoaded(state));
        // The snackBarShown signal carries the message first and the action label second.
        QSignalSpy snacks(&state, &HistoryScreenState::snackBarShown);
        // Both attempts of the client fail.
        fx.server.script("GET", "/history/projects", StandinResponse::raw("{}", 500, "application/json"), 2);
        await(state.loadMoreJobs());
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), QStringLiteral("Kunne ikke laste flere prosjekter akkurat nå."));
        QCOMPARE(snacks.at(0).at(1).toString(), QStringLiteral("Prøv igjen"));
        QCOMPARE(state.loadedJobs().size(), 20);
        QVERIFY(state.hasMore());
        QVERIFY(!state.loadingMore());
        // The retry uses offset 20 again and gets the last 5 rows. The recorded offsets are the
        // first page, two failed attempts and this retry.
        await(state.loadMoreJobs());
        QCOMPARE(state.loadedJobs().size(), 25);
        QCOMPARE(offsetsOf(fx.server), QStringLiteral("0,20,20,20"));
    }

    // "Alle prosjekter" goes to the server only for leaders and administrators; the chip already
    // chosen starts nothing.
    void scope()
    {
        ServerFixture fx;
        // User 2 is the leader in the demo roles, so the scope chips are offered.
        fx.signIn(2);
        HistoryScreenState state;
        QVERIFY(waitLoaded(state));
        QVERIFY(state.showsScopeChips());
        state.setProjectScope(true);
        QVERIFY(waitLoaded(state));
        // Choosing the scope already set sends no request. Only three requests are recorded: the
        // first load, "true", and the switch back.
        state.setProjectScope(true);
        state.setProjectScope(false);
        QVERIFY(waitLoaded(state));
        QStringList scopes;
        for (const RecordedRequest &request : historyRequests(fx.server))
            scopes << request.queryValue("include_all");
        // An absent include_all reads as empty here, so the default scope sends no include_all at
        // all.
        QCOMPARE(scopes, (QStringList{"", "true", ""}));

        fx.server.clearRequests();
        // The same server is reused, and clearRequests above means only the worker's requests are
        // left.
        fx.signIn(3);
        HistoryScreenState worker;
        QVERIFY(waitLoaded(worker));
        QVERIFY(!worker.showsScopeChips());
        worker.setProjectScope(true);
        QVERIFY(waitLoaded(worker));
        // A worker's scope change never reaches the server: his last request carries only limit
        // and offset.
        QCOMPARE(historyRequests(fx.server).last().target, QByteArray("/history/projects?limit=20&offset=0"));
    }

    // The demo data as each role sees it by default.
    void rolesOnDemoData_data()
    {
        // No route is added in this test, so the history answers come from the fixture's own data.
        // Users 1, 2 and 3 are the administrator, the leader and the worker.
        QTest::addColumn<int>("user");
        QTest::addColumn<QStringList>("fields"); // LBU, LPG, year selected; LBU, LPG enabled
        QTest::newRow("administrator") << 1 << QStringList{"Alle LBU", "Alle LPG", kYear, "true", "true"};
        // The leader's LBU is fixed and his own LPG is selected, but he may still change the LPG.
        QTest::newRow("leader") << 2 << QStringList{"LBU1", "Elektro", kYear, "false", "true"};
        QTest::newRow("worker") << 3 << QStringList{"LBU2", "VVS", kYear, "false", "false"};
    }
    void rolesOnDemoData()
    {
        QFETCH(int, user);
        QFETCH(QStringList, fields);
        ServerFixture fx;
        fx.signIn(user);
        HistoryScreenState state;
        QVERIFY(waitLoaded(state));
        pageToTheEnd(state);
        // The enabled flags are written as "true"/"false" text so all five values can be compared
        // in one list.
        QCOMPARE((QStringList{state.selectedLbu(), state.selectedLpg(), state.selectedYear(),
                              state.lbuEnabled() ? "true" : "false", state.lpgEnabled() ? "true" : "false"}),
                 fields);
        QVERIFY(state.shownJobs().size() > 0);
        for (const Job &job : state.shownJobs()) {
            QCOMPARE(job.year, kYear);
            if (user != 1)
                QCOMPARE(job.lbu.trimmed().toUpper(), state.selectedLbu());
            // The worker's job shared with him without an invitation stays out.
            QVERIFY(!job.isShared || job.isInvited);
        }
        // Widening to all years must still leave jobs to show.
        state.selectYear(allYearsLabel());
        QVERIFY(state.shownJobs().size() > 0);
    }

    void restore_data()
    {
        // Status 0 leaves the fixture's own restore answer in place. Any other status scripts that
        // answer with the given body.
        QTest::addColumn<int>("status"); // 0: the stand-in's own answer
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("restored") << 0 << QByteArray() << "Rehabilitering kai er hentet tilbake fra arkivet." << true;
        // A success status whose body is not a job still counts as restored, so the same snack bar
        // shows and a reload follows.
        QTest::newRow("2xx without a job") << 200 << QByteArray("ok") << "Rehabilitering kai er hentet tilbake fra arkivet." << true;
        QTest::newRow("refused") << 403 << QByteArray(R"({"detail":"Du har ikke tilgang til denne jobben."})")
                                 << "Du har ikke tilgang til denne jobben." << false;
        // A failure with no detail shows the generic status text.
        QTest::newRow("server error") << 500 << QByteArray("{}") << "Serverfeil (500)." << false;
    }
    void restore()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, snack);
        QFETCH(bool, reloads);
        ServerFixture fx;
        fx.signIn(1);
        if (status != 0)
            fx.server.script("POST", "/jobs/3/restore", StandinResponse::raw(body, status, "application/json"));
        HistoryScreenState state;
        QVERIFY(waitLoaded(state));
        pageToTheEnd(state);
        // Job 3 is looked up only after widening to all years.
        state.selectYear(allYearsLabel());
        const int row = rowOf(state, 3);
        QVERIFY(row >= 0);
        // prepareRestore takes the job's row in shownJobs and returns the confirmation text.
        // confirmRestore then acts on that prepared job.
        QCOMPARE(state.prepareRestore(row),
                 QStringLiteral("Prosjektet \"Rehabilitering kai\" blir flyttet ut av arkivet og tilbake til aktive oppdrag."));
        QSignalSpy snacks(&state, &HistoryScreenState::snackBarShown);
        const qsizetype loadsBefore = historyRequests(fx.server).size();
        state.confirmRestore();
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), snack);
        QCOMPARE(fx.server.requestsTo("POST", "/jobs/3/restore").size(), 1);
        // The restore is sent as a POST with an empty JSON object as its body.
        QCOMPARE(fx.server.requestsTo("POST", "/jobs/3/restore").at(0).body, QByteArray("{}"));
        if (reloads) {
            QTRY_VERIFY(historyRequests(fx.server).size() > loadsBefore);
            QVERIFY(waitLoaded(state));
        } else {
            // After a failed restore, no history request follows within 100 ms and job 3 stays in
            // the list.
            QTest::qWait(100);
            QCOMPARE(historyRequests(fx.server).size(), loadsBefore);
            QVERIFY(findJob(state.loadedJobs(), 3));
        }
        // Job 3 is gone only for the fixture's own answer. With the scripted 2xx the page reloads,
        // but the served data still holds job 3, so it is still listed.
        QCOMPARE(findJob(state.loadedJobs(), 3) == nullptr, status == 0);
    }

    // ---- The read-only view's state ---------------------------------------------------------------

    void viewSections_data()
    {
        // The scripted 503 answers go to the view's state requests before any answer from the
        // fixture itself. The four sections are compared as texts joined with ";".
        QTest::addColumn<qint64>("jobId");
        QTest::addColumn<int>("failures"); // scripted 503 answers before the real one
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("sections"); // ABRAs, checklists, risks, signatures, each joined by ";"
        QTest::newRow("finished job") << qint64(3) << 0 << "ready"
                                      << QStringList{"Arbeid i høyden;Arbeid nær vann",
                                                     "Stop Take 5 - 1;Varmearbeider - sveising av rekkverk",
                                                     "Sveising på kaikant | Fall i sjøen;Glatt underlag ved frost",
                                                     "Kari Prosjekt;Per Arbeider"};
        // A job with no saved state still ends "ready", with every section empty.
        QTest::newRow("no saved state") << qint64(2) << 0 << "ready" << QStringList{"", "", "", ""};
        QTest::newRow("second attempt succeeds") << qint64(2) << 1 << "ready" << QStringList{"", "", "", ""};
        // Three failures use up every attempt, so the view ends "failed" with empty sections.
        QTest::newRow("every attempt fails") << qint64(3) << 3 << "failed" << QStringList{"", "", "", ""};
    }
    void viewSections()
    {
        QFETCH(qint64, jobId);
        QFETCH(int, failures);
        QFETCH(QString, status);
        QFETCH(QStringList, sections);
        ServerFixture fx;
        fx.signIn(1);
        if (failures > 0)
            fx.server.script("GET", QStringLiteral("/history/jobs/%1/state").arg(jobId),
                             StandinResponse::raw("{}", 503, "application/json"), failures);
        // Setting the job starts the state request; only the id is set, since the view needs
        // nothing else to load.
        HistoryJobViewScreenState view;
        Job job;
        job.id = jobId;
        view.setJob(QVariant::fromValue(job));
        QTRY_VERIFY(view.status() != QLatin1String("loading"));
        QCOMPARE(view.status(), status);
        QCOMPARE((QStringList{view.abras().join(';'), view.checklists().join(';'), view.otherRisks().join(';'),
                              view.signatures().join(';')}),
                 sections);
        // The view makes at most three attempts: one failure gives two requests, and three
        // failures give three, not four.
        QCOMPARE(fx.server.requestsTo("GET", QStringLiteral("/history/jobs/%1/state").arg(jobId)).size(),
                 qMin(failures + 1, 3));
    }
    // ---- The pages through the route table ------------------------------------------------------

    // The list opens the read-only view of a card's job; "Åpne oppdrag" opens the job's page, and
    // the way back finds the list as it was.
    void pageOpensTheJobView()
    {
        ServerFixture fx;
        // The administrator may open every job, so the view offers "Åpne oppdrag".
        fx.signIn(1);
        PageHarness harness;
        HistoryScreenState *state = openHistory(harness);
        QVERIFY(state);
        QCOMPARE(harness.text("historyHitCount"), state->hitCountText());
        const Job first = state->shownJobs().first();
        QCOMPARE(harness.text("historyJobTitle"), first.title);
        harness.click("historyJobCard_0");
        QVERIFY(harness.waitForPage("HistoryJobViewScreen"));
        // The view receives the card's job as its route argument.
        QCOMPARE(harness.navigator()->current()->argument().value<Job>().id, first.id);
        auto *view = harness.currentPage()->findChild<HistoryJobViewScreenState *>();
        QTRY_COMPARE(view->status(), QStringLiteral("ready"));
        QVERIFY(harness.isShown("historyViewOpenButton"));
        QCOMPARE(harness.text("historyViewClosing"), QStringLiteral("Du kan åpne oppdraget for dette prosjektet."));
        QVERIFY(!harness.isShown("utilityBottomBar"));
        harness.click("historyViewOpenButton");
        QVERIFY(harness.waitForPage("JobDetailScreen"));
        QCOMPARE(harness.navigator()->current()->name(), QStringLiteral("/job-detail"));
        QCOMPARE(harness.navigator()->current()->argument().value<Job>().id, first.id);
        harness.navigator()->pop();
        QVERIFY(harness.waitForPage("HistoryJobViewScreen"));
        harness.click("utilityBackButton");
        QVERIFY(harness.waitForPage("HistoryScreen"));
        // Back on the list, the same state object is found and only one history request was ever
        // made, so the list was kept and not loaded again.
        QCOMPARE(harness.currentPage()->findChild<HistoryScreenState *>(), state);
        QCOMPARE(historyRequests(fx.server).size(), 1);
    }

    // A worker sees a shared job read only; a failed load says so and keeps the way back.
    void viewReadOnlyAndFailed()
    {
        ServerFixture fx;
        // Worker 3 may not open a shared job, so the view shows the read-only text and no open
        // button.
        fx.signIn(3);
        PageHarness harness;
        harness.navigator()->openNamed("/history");
        QVERIFY(harness.waitForPage("HistoryScreen"));
        Job shared = demoJob(fx.server, 3);
        shared.isShared = true;
        openView(harness, shared);
        QTRY_COMPARE(harness.text("historyViewClosing"),
                     QStringLiteral("Denne visningen er kun lesemodus. Endringer må gjøres fra eierens egen jobb."));
        QVERIFY(!harness.isShown("historyViewOpenButton"));
        QTRY_VERIFY(harness.isShown("historyViewAbras"));

        // Three 500 answers cover every attempt of the second view, so it ends in the failed card.
        fx.server.script("GET", "/history/jobs/3/state", StandinResponse::raw("{}", 500, "application/json"), 3);
        openView(harness, shared);
        QTRY_VERIFY(harness.isShown("historyViewFailed"));
        QCOMPARE(findItem(harness.find("historyViewFailed"), "utilityCardSubtitle")->property("text").toString(),
                 QStringLiteral("Innholdet kunne ikke hentes akkurat nå."));
        // Two views were pushed, so going back from the failed one lands on the first view, not on
        // the list.
        harness.click("utilityBackButton");
        QVERIFY(harness.waitForPage("HistoryJobViewScreen"));
    }

    // Pages load as the list nears its end: by scrolling, and by themselves when a filter leaves
    // the list short.
    void pagingFollowsTheList()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        // The window size is fixed so that the first page's cards more than fill the list, and no
        // further page is asked for by itself.
        harness.window()->resize(900, 800);
        HistoryScreenState *state = openHistory(harness);
        QVERIFY(state);
        QTest::qWait(300);
        QCOMPARE(offsetsOf(fx.server), QStringLiteral("0"));
        QQuickItem *list = harness.find("utilityList");
        QVERIFY(list);
        // Scrolling to the bottom (content height minus the visible height) is what asks for the
        // next page.
        list->setProperty("contentY", list->property("contentHeight").toReal() - list->height());
        QTRY_COMPARE(offsetsOf(fx.server), QStringLiteral("0,20"));
        QTRY_VERIFY(!state->hasMore());
        QVERIFY(harness.waitForFrame());
        QVERIFY(list->property("contentY").toReal() > 0); // the new cards came below, the view stayed

        // A fresh page: a search that matches nothing of the first page fetches the rest.
        fx.server.clearRequests();
        // replaceNamed builds a new page and state, and clearRequests above leaves only this
        // page's requests.
        harness.navigator()->replaceNamed("/history");
        QVERIFY(harness.waitForPage("HistoryScreen"));
        state = harness.currentPage()->findChild<HistoryScreenState *>();
        QTRY_VERIFY(!state->isLoading());
        // A search that matches nothing leaves the list short, so the page fetches the next page
        // by itself. The empty card shows, and the filter card stays so the search can be changed.
        harness.typeInto("historySearchField", "finnes ikke");
        QTRY_COMPARE(offsetsOf(fx.server), QStringLiteral("0,20"));
        QTRY_VERIFY(harness.isShown("historyEmptyCard"));
        QVERIFY(harness.isShown("historyFilterCard"));
    }

    // A failed further page leaves a snack bar with "Prøv igjen" that stays until it is used.
    void retrySnackBar()
    {
        // The shown-duration scale is set to 1 so snack bars stay their real length. The scope
        // guard puts the old scale back even if a check fails.
        const double shown = durations::shownScale();
        durations::setShownScale(1.0);
        const auto restore = qScopeGuard([shown] { durations::setShownScale(shown); });
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        HistoryScreenState *state = openHistory(harness);
        QVERIFY(state);
        // Both attempts of the first further page fail. The search typed next triggers that page.
        fx.server.script("GET", "/history/projects", StandinResponse::raw("{}", 500, "application/json"), 2);
        harness.typeInto("historySearchField", "finnes ikke");
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Kunne ikke laste flere prosjekter akkurat nå."));
        // The snack bar is still up after 4.5 s, so a snack bar with an action waits until it is
        // used.
        QTest::qWait(4500); // longer than a plain snack bar stays (at the program's own length, below)
        QCOMPARE(harness.snackBarText(), QStringLiteral("Kunne ikke laste flere prosjekter akkurat nå."));
        QCOMPARE(harness.text("snackBarAction"), QStringLiteral("Prøv igjen"));
        harness.click("snackBarAction");
        QTRY_COMPARE(state->loadedJobs().size(), 25);
        // Using the action loads the last rows and clears the snack bar. The offsets are the first
        // page, two failed attempts and the retry.
        QTRY_COMPARE(harness.snackBarText(), QString());
        QCOMPARE(offsetsOf(fx.server), QStringLiteral("0,20,20,20"));
    }

    // Restoring asks first; a page closed before the answer shows nothing and loads nothing.
    void restoreWithThePageClosed()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        HistoryScreenState *state = openHistory(harness);
        QVERIFY(state);
        // Job 3 only shows once all years are selected.
        state->selectYear(allYearsLabel());
        QTRY_VERIFY(rowOf(*state, 3) >= 0);
        harness.tap([&] { return restoreButtonOf(harness, *state, 3); });
        QObject *dialog = harness.currentPage()->findChild<QObject *>("historyRestoreDialog");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Hent tilbake prosjekt?"));
        QCOMPARE(dialog->property("message").toString(),
                 QStringLiteral("Prosjektet \"Rehabilitering kai\" blir flyttet ut av arkivet og tilbake til aktive oppdrag."));
        StandinResponse slow = StandinResponse::json(Json{{"id", 3}});
        // A held answer is kept back until releaseHeld, so the page can be closed while the
        // restore is still waiting.
        slow.held = true; // kept back until the page is gone, however slow the machine
        fx.server.script("POST", "/jobs/3/restore", slow);
        // The QPointer becomes null when the state is destroyed with its page. That shows the page
        // is really gone before the answer is let out.
        QPointer<HistoryScreenState> guard(state);
        const qsizetype loads = historyRequests(fx.server).size();
        harness.click("confirmDialogConfirm");
        QTRY_COMPARE(fx.server.requestsTo("POST", "/jobs/3/restore").size(), 1);
        QTRY_COMPARE(fx.server.heldCount(), 1);
        harness.navigator()->pop();
        QTRY_VERIFY(!harness.currentPage() || harness.currentPage()->objectName() != QLatin1String("HistoryScreen"));
        QTRY_VERIFY(!guard);
        fx.server.releaseHeld();
        // The restore's end (its answer in, its hold gone): what follows checks that it showed and loaded nothing.
        QTRY_VERIFY(harness.nothingHeld());
        QTest::qWait(900);
        QCOMPARE(harness.snackBarText(), QString());
        QCOMPARE(historyRequests(fx.server).size(), loads);
    }

    // While a restore runs its card's "Hent tilbake" waits, and a second confirmation sends
    // nothing: the server gets one restore; the card offers it again only after a failure.
    void restoreOncePerTap_data()
    {
        // Each row holds back the restore answer while a second confirmation is tried. After the
        // answer, the button is checked again.
        QTest::addColumn<bool>("fails");
        QTest::newRow("restored") << false;
        QTest::newRow("refused") << true;
    }
    void restoreOncePerTap()
    {
        QFETCH(bool, fails);
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        HistoryScreenState *state = openHistory(harness);
        QVERIFY(state);
        state->selectYear(allYearsLabel());
        QTRY_VERIFY(rowOf(*state, 3) >= 0);
        const auto restoreButton = [&] { return restoreButtonOf(harness, *state, 3); };
        QObject *dialog = harness.currentPage()->findChild<QObject *>("historyRestoreDialog");
        QVERIFY(dialog);
        // A 409 with a detail is the failing answer, and a job body the succeeding one.
        StandinResponse slow = fails ? StandinResponse::detail(QStringLiteral("Prosjektet kan ikke hentes tilbake."), 409)
                                     : StandinResponse::json(Json{{"id", 3}});
        slow.held = true; // kept back until the second confirmation is in, however slow the machine
        fx.server.script("POST", "/jobs/3/restore", slow);
        harness.tap(restoreButton);
        QTRY_VERIFY(dialog->property("opened").toBool());
        harness.click("confirmDialogConfirm");
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // While the restore runs, the card's button is disabled and reads "Henter tilbake...".
        QTRY_VERIFY(restoreButton() && !restoreButton()->isEnabled());
        QCOMPARE(restoreButton()->property("text").toString(), QStringLiteral("Henter tilbake..."));
        // A confirmation that reaches the page anyway sends nothing either.
        state->prepareRestore(rowOf(*state, 3));
        state->confirmRestore();
        QTRY_COMPARE(fx.server.heldCount(), 1);
        fx.server.releaseHeld();
        QTRY_COMPARE(harness.snackBarText(), fails ? QStringLiteral("Prosjektet kan ikke hentes tilbake.")
                                                   : QStringLiteral("Rehabilitering kai er hentet tilbake fra arkivet."));
        QCOMPARE(fx.server.requestsTo("POST", "/jobs/3/restore").size(), 1);
        if (fails)
            QTRY_VERIFY(restoreButton() && restoreButton()->isEnabled());
    }

    // A choice in a field narrows the list; the field keeps following the page's selection.
    void fieldsFollowTheSelection()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        HistoryScreenState *state = openHistory(harness);
        QVERIFY(state);
        // The count under the default year is kept, to check that choosing all years shows more.
        const qsizetype thisYear = state->shownJobs().size();
        harness.click("historyYearField");
        QTRY_VERIFY(harness.isShown("historyYearFieldOption_0", false));
        // Option 0 of the year field is the all-years label.
        harness.click("historyYearFieldOption_0");
        QTRY_COMPARE(state->selectedYear(), allYearsLabel());
        QVERIFY(state->shownJobs().size() > thisYear);
        QCOMPARE(harness.find("historyYearField")->property("displayText").toString(), allYearsLabel());
        // A selection made on the state is shown by the field: its display text and index follow
        // the state's year options.
        state->selectYear(kYear);
        QTRY_COMPARE(harness.find("historyYearField")->property("displayText").toString(), kYear);
        QCOMPARE(harness.find("historyYearField")->property("currentIndex").toInt(),
                 int(state->yearOptions().indexOf(kYear)));
        // The administrator may change the LBU, so the field is enabled.
        QVERIFY(harness.isEnabled("historyLbuField"));
    }

    void pageShowsTheLoadError()
    {
        ServerFixture fx;
        fx.signIn(1);
        // The first load fails with 401. openHistory still returns the state, because loading has
        // ended.
        fx.server.script("GET", "/history/projects", StandinResponse::detail("Not authenticated", 401));
        PageHarness harness;
        QVERIFY(openHistory(harness));
        QVERIFY(harness.isShown("historyErrorCard"));
        QCOMPARE(findItem(harness.find("historyErrorCard"), "utilityCardSubtitle")->property("text").toString(),
                 sessionExpiredText());
        // On a failed first load only the error card is shown, and the filter card is hidden.
        QVERIFY(!harness.isShown("historyFilterCard"));
    }
};

// TestHistory is declared with Q_OBJECT in this source file, so its moc output is included right
// after it.
VEK_TEST_MAIN(TestHistory)
#include "tst_history.moc"
