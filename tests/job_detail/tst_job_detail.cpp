// The job detail page (lit cards, header, bottom bar, delete and archive), its share and guest
// dialogs, and the new/edit job form, against the stand-in server and through the route table.

#include "AccessibilityProbe.h"
#include "DemoData.h"
#include "JobDetailScreenState.h"
#include "Navigator.h"
#include "NewJobScreenState.h"
#include "OfflineHeaderStateBus.h"
#include "PageHarness.h"
#include "ShareJobState.h"
#include "TestSupport.h"

#include "config/Durations.h"

#include "models/Job.h"
#include "models/JobStateModel.h"
#include "services/auth/AuthSession.h"
#include "services/jobs/JobsApi.h"
#include "services/jobs/OfflineJobStore.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

using namespace vek;
using namespace vek::test;

namespace {

// Looks up a user in the test server's own data by id and builds the profile from that JSON, so a
// check can compare against what the server holds. An unknown id gives a default-built profile.
UserProfile demoUser(StandinServer &server, std::int64_t id)
{
    for (const Json &user : server.data()["users"]) {
        if (user["id"].get<std::int64_t>() == id)
            return UserProfile::fromJson(user);
    }
    return {};
}

// Builds a profile from its three fields alone, without a server, for the static matching and
// message checks.
UserProfile user(std::int64_t id, const char *name, const char *email)
{
    UserProfile profile;
    profile.id = id;
    profile.fullName = QString::fromUtf8(name);
    profile.email = QString::fromUtf8(email);
    return profile;
}

// Creates the parent folders first, so a file can go into a job folder that does not exist yet;
// opening truncates any earlier content. A failed open records a test failure and returns from
// this helper before anything is written.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A dialog of the current page, by its objectName (dialogs are not items of the page).
QObject *dialog(PageHarness &harness, const QString &name)
{
    // Dialogs are searched among all children of the current page, not only its visual items. With
    // no page the answer is null.
    QQuickItem *page = harness.currentPage();
    return page ? page->findChild<QObject *>(name) : nullptr;
}

bool dialogOpen(PageHarness &harness, const QString &name)
{
    QObject *found = dialog(harness, name);
    // True only once the dialog reports itself opened. To wait until a closing dialog has left the
    // screen, use dialogShown instead.
    return found && found->property("opened").toBool();
}

// Still on screen, also while its closing transition runs.
bool dialogShown(PageHarness &harness, const QString &name)
{
    QObject *found = dialog(harness, name);
    return found && found->property("visible").toBool();
}

} // namespace

class JobDetailTest : public QObject
{
    Q_OBJECT

private:
    // Made anew in init and released in cleanup, so each test function runs with its own TempHome.
    std::unique_ptr<TempHome> m_home;

    // The state object behind the shown detail page, or null when no page is shown. Tests call its
    // members directly to read what the page decided.
    static JobDetailScreenState *detailState(PageHarness &harness)
    {
        QQuickItem *page = harness.currentPage();
        return page ? page->findChild<JobDetailScreenState *>() : nullptr;
    }
    // The risk analysis of demo job 1 opened from its card, loaded; its state.
    static QObject *openRiskCard(PageHarness &harness)
    {
        harness.click(QStringLiteral("riskAnalysisCard"));
        if (!harness.waitForPage(QStringLiteral("RiskAnalysisScreen")))
            return nullptr;
        QObject *risk = harness.currentPage()->findChild<QObject *>(QStringLiteral("riskAnalysisState"));
        // The page appears before its data does. The wait for the state's loaded flag lasts up to
        // 10 s, and a time-out at either step gives null, so the caller's QVERIFY fails.
        if (!risk || !QTest::qWaitFor([risk] { return risk->property("loaded").toBool(); }, 10'000))
            return nullptr;
        return risk;
    }
    // A new SJA point with a task: an edit that waits for the page's save delay.
    static void addRisk(QObject *risk, const QString &task)
    {
        // The length before adding is used as the index of the update, so the task lands in the
        // point addOtherRisk has just appended. For example, with two points the new one is
        // updated at index 2.
        const int position = int(risk->property("otherRisks").toList().size());
        QMetaObject::invokeMethod(risk, "addOtherRisk");
        QMetaObject::invokeMethod(risk, "updateOtherRisk", Q_ARG(int, position), Q_ARG(QString, QStringLiteral("task")),
                                  Q_ARG(QString, task));
    }
    // The risk analysis of demo job 1 without content, or with an SJA point and a participant.
    static void bareRiskAnalysis(StandinServer &server, bool readyToConfirm)
    {
        // A reference into the server's stored data, so the page's next read of job 1's state sees
        // these changes. All four lists are emptied first, which leaves neither card anything to
        // light. With readyToConfirm, one point and one drawn signature are put back; that state
        // lights the report card from the start.
        Json &stored = server.data()["job_states"]["1"];
        for (const char *key : {"confirmed_abras", "other_risks", "signatures", "selected_checklists"})
            stored[key] = Json::array();
        if (readyToConfirm) {
            stored["other_risks"] = Json::array({Json{{"task", "Løft"}}});
            stored["signatures"] =
                Json::array({Json{{"name", "Kari"}, {"signature_data", R"(draw:[{"x":12.0,"y":20.0},null])"}}});
        }
    }
    // Waits run at their real length while it lives: an edit is made well within a save delay.
    struct RealWaits
    {
        // Scale 1.0 lasts for the object's lifetime. The destructor restores the 0.1 that
        // initTestCase sets, so the remaining steps run fast again even when a check returns
        // early.
        RealWaits() { durations::setScale(1.0); }
        ~RealWaits() { durations::setScale(0.1); }
    };

    // The form state of the current page, or null when no page is shown; guestForm drives its
    // setters and save directly.
    static NewJobScreenState *formState(PageHarness &harness)
    {
        QQuickItem *page = harness.currentPage();
        return page ? page->findChild<NewJobScreenState *>() : nullptr;
    }
    // Opens the detail page of a demo job as the signed-in user sees it, once its reads are done.
    static void openDetail(ServerFixture &fx, PageHarness &harness, std::int64_t jobId)
    {
        // Requests are cleared first, so the waits below see only this page's reads. The page
        // counts as open once both the job state and the preferences have been asked for, and 50
        // ms more lets their answers land. The job is the one listedJob gives, as the list would
        // pass it.
        const Job job = listedJob(jobId);
        fx.server.clearRequests();
        harness.navigator()->openNamed(QStringLiteral("/job-detail"), QVariant::fromValue(job));
        QVERIFY(harness.waitForPage(QStringLiteral("JobDetailScreen")));
        QTRY_VERIFY(!fx.server.requestsTo("GET", QStringLiteral("/jobs/%1/state").arg(jobId)).isEmpty());
        QTRY_VERIFY(!fx.server.requestsTo("GET", QStringLiteral("/users/me/preferences")).isEmpty());
        QTest::qWait(50);
    }
    // Opens the share choice with the detail page's button, waits out its opening transition and
    // picks the card; true once the dialog behind the card is open.
    static bool openShareDialog(PageHarness &harness, const QString &card, const QString &dialogName)
    {
        harness.click(QStringLiteral("shareJobButton"));
        if (!QTest::qWaitFor([&] { return dialogOpen(harness, QStringLiteral("shareChoiceDialog")); }))
            return false;
        QTest::qWait(300);
        harness.click(card);
        // Returns false on a time-out in either wait, so callers wrap the call in QVERIFY.
        return QTest::qWaitFor([&] { return dialogOpen(harness, dialogName); });
    }
    // An invalid QVariant opens the form for a new job; a Job in it opens the form to edit that
    // job.
    static void openForm(PageHarness &harness, const QVariant &argument = {})
    {
        harness.navigator()->openNamed(QStringLiteral("/jobs/new"), argument);
        QVERIFY(harness.waitForPage(QStringLiteral("NewJobScreen")));
    }
    static void shot(PageHarness &harness, const QString &name)
    {
        // Screenshots are taken only when the environment variable names a folder; otherwise the
        // call returns at once. The 400 ms wait lets transitions finish before the window is
        // grabbed into name.png in that folder.
        const QString folder = qEnvironmentVariable("VEK_DETAIL_SHOTS");
        if (folder.isEmpty())
            return;
        QTest::qWait(400);
        harness.window()->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase()
    {
        // These pages wait on nothing but the server. At 1/100 the REST client's whole-exchange
        // time-out is 300 ms, which a loaded machine running the sanitizer build can exceed for a
        // page's first requests; at 1/10 it is 3 s.
        durations::setScale(0.1);
    }
    // The session is reset before and after each test, so one test's sign-in never reaches the
    // next.
    void init()
    {
        AuthSession::reset();
        m_home = std::make_unique<TempHome>();
    }
    void cleanup()
    {
        m_home.reset();
        AuthSession::reset();
    }

    // ---- rules of the lit cards ----------------------------------------------------------------

    void litCards_data()
    {
        // Each row is a job state as the server sends it, with the expected answers of the two
        // card rules. For signatures, any text stamp that is not empty lights the risk analysis, a
        // single blank included. The report takes a dated or a numeric stamp, but not an empty or
        // blank stamp, and not a signature that is a bare string.
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<bool>("riskAnalysis");
        QTest::addColumn<bool>("report");
        QTest::newRow("empty") << QByteArray("{}") << false << false;
        QTest::newRow("confirmed stamp") << QByteArray(R"({"signatures":[{"risk_analysis_confirmed_at":"2024-01-01"}]})")
                                         << true << true;
        QTest::newRow("empty stamp, no other value") << QByteArray(R"({"signatures":[{"risk_analysis_confirmed_at":""}]})")
                                                     << false << false;
        QTest::newRow("stamp not a text") << QByteArray(R"({"signatures":[{"risk_analysis_confirmed_at":5}]})")
                                          << false << true;
        QTest::newRow("blank stamp counts for the report only")
            << QByteArray(R"({"signatures":["x",{"risk_analysis_confirmed_at":" "}]})") << true << false;
        // Checklists light only the report, and only when completed is the JSON boolean true; the
        // text "true" does not count.
        QTest::newRow("completed true") << QByteArray(R"({"selected_checklists":[{"display_name":"","completed":true}]})")
                                        << false << true;
        QTest::newRow("completed as text") << QByteArray(R"({"selected_checklists":[{"completed":"true"}]})") << false
                                           << false;
        QTest::newRow("completed false") << QByteArray(R"({"selected_checklists":[{"completed":false,"name":"x"}]})")
                                         << false << false;
        // An other risk that is a map lights the report once any value is something other than
        // null, blank text or an empty list or map, so false and 0 both count. Entries that are
        // not maps never count.
        QTest::newRow("other risk with only false") << QByteArray(R"({"other_risks":[{"a":null,"b":false}]})") << false
                                                    << true;
        QTest::newRow("other risk with zero") << QByteArray(R"({"other_risks":[{"index":0}]})") << false << true;
        QTest::newRow("other risk of nulls, blanks, empties")
            << QByteArray(R"({"other_risks":[{"a":null,"b":" \t","c":[],"d":{}}]})") << false << false;
        QTest::newRow("other risk not a map") << QByteArray(R"({"other_risks":["tekst",3,[1]]})") << false << false;
        // Confirmed ABRA entries that hold a list or a map light the report, even a map whose only
        // value is null.
        QTest::newRow("confirmed ABRA with a list") << QByteArray(R"({"confirmed_abras":[{"items":[1]}]})") << false << true;
        QTest::newRow("confirmed ABRA with a map") << QByteArray(R"({"confirmed_abras":[{"snapshot":{"a":null}}]})")
                                                   << false << true;
    }
    void litCards()
    {
        QFETCH(QByteArray, state);
        QFETCH(bool, riskAnalysis);
        QFETCH(bool, report);
        // Both rules are static and take the parsed model, so these rows need neither a page nor a
        // server.
        const JobStateModel model = JobStateModel::fromJson(json::parse(state));
        QCOMPARE(JobDetailScreenState::hasConfirmedRiskAnalysis(model), riskAnalysis);
        QCOMPARE(JobDetailScreenState::hasRiskReportContent(model), report);
    }

    // ---- the page: cards, actions, header and bottom bar -----------------------------------------

    void pageByUserAndJob_data()
    {
        // Users in the rows: user 1 owns job 1, user 3 sees job 2 as a worker and owns job 4, and
        // user 4 is a guest. The title line joins title, customer and project number with " | ".
        QTest::addColumn<qint64>("userId");
        QTest::addColumn<qint64>("jobId");
        QTest::addColumn<QString>("titleLine");
        QTest::addColumn<QList<bool>>("lit");     // risk analysis, report, documents
        QTest::addColumn<bool>("actions");        // edit, share, archive, delete
        QTest::addColumn<bool>("bottomBar");
        QTest::newRow("owner, all lit") << qint64(1) << qint64(1) << QStringLiteral("Nytt trafo-anlegg | Nordkraft AS | P-1001")
                                        << QList<bool>{true, true, true} << true << true;
        QTest::newRow("worker, shared job") << qint64(3) << qint64(2) << QStringLiteral("Ventilasjon skole | Bergen kommune | P-1002")
                                            << QList<bool>{false, false, true} << false << true;
        QTest::newRow("owner, only the report") << qint64(3) << qint64(4) << QStringLiteral("Varmepumpe boligfelt | Bo Bygg AS | P-3001")
                                                << QList<bool>{false, true, false} << true << true;
        QTest::newRow("guest") << qint64(4) << qint64(2) << QStringLiteral("Ventilasjon skole | Bergen kommune | P-1002")
                               << QList<bool>{false, false, true} << false << false;
    }
    void pageByUserAndJob()
    {
        QFETCH(qint64, userId);
        QFETCH(qint64, jobId);
        QFETCH(QString, titleLine);
        QFETCH(QList<bool>, lit);
        QFETCH(bool, actions);
        QFETCH(bool, bottomBar);
        ServerFixture fx;
        fx.signIn(userId);
        PageHarness harness;
        openDetail(fx, harness, jobId);
        JobDetailScreenState *state = detailState(harness);
        QVERIFY(state);
        QCOMPARE(harness.text(QStringLiteral("jobTitleLine")), titleLine);
        // The cards light only after the page's reads have been answered, so each one is polled
        // rather than read once.
        QTRY_COMPARE(state->riskAnalysisLit(), lit.at(0));
        QTRY_COMPARE(state->reportLit(), lit.at(1));
        QTRY_COMPARE(state->documentsLit(), lit.at(2));
        // In every row the four actions are shown or hidden together.
        for (const char *name : {"editJobButton", "shareJobButton", "archiveJobButton", "deleteJobButton"})
            QCOMPARE(harness.isShown(QString::fromLatin1(name), false), actions);
        QCOMPARE(harness.isShown(QStringLiteral("detailBottomBar"), false), bottomBar);
        // The offline control section must exist in every row, whether or not it is shown.
        QVERIFY(harness.isShown(QStringLiteral("offlineControlSection"), false) || harness.find(QStringLiteral("offlineControlSection")));
        QCOMPARE(harness.text(QStringLiteral("scheduledDateLabel")), listedJob(jobId).scheduledDate);
        // Nothing here sets the shared offline flag, so the header never shows the offline mark.
        QVERIFY(!harness.isShown(QStringLiteral("offlineMark"), false));
        // The shot's name is the row tag with spaces turned into hyphens, for example
        // detail-guest.
        shot(harness, QStringLiteral("detail-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
    }

    // A guest sees none of the actions whatever the job's flags say, and always "Dokumenter".
    void guestIgnoresFlagsAndBoardTitle()
    {
        ServerFixture fx;
        fx.signIn(4);
        // The guest's stored preference asks for the board title, and every action flag of the job
        // is set. The page's state still gives the board-title answer (polled below), yet the card
        // keeps the label "Dokumenter", and every action and the bottom bar stay hidden.
        fx.server.data()["preferences"]["4"] = Json{{"documents_show_vek_board", true}};
        Job job = listedJob(2);
        job.canEdit = job.canShare = job.canArchive = job.canDelete = true;
        PageHarness harness;
        harness.navigator()->openNamed(QStringLiteral("/job-detail"), QVariant::fromValue(job));
        QVERIFY(harness.waitForPage(QStringLiteral("JobDetailScreen")));
        QTRY_VERIFY(detailState(harness)->showBoardTitle());
        QCOMPARE(harness.find(QStringLiteral("documentsCard"))->property("text").toString(), QStringLiteral("Dokumenter"));
        for (const char *name : {"editJobButton", "shareJobButton", "archiveJobButton", "deleteJobButton", "detailBottomBar"})
            QVERIFY(!harness.isShown(QString::fromLatin1(name), false));
    }

    // The empty customer keeps both separators; a page without a job shows only its sentence.
    void titleLineAndNoJob()
    {
        Job job;
        job.title = QStringLiteral("A");
        job.projectNumber = QStringLiteral("P");
        // titleLineOf joins the three parts with " | " even when a part is empty, so an empty
        // customer leaves two spaces between the separators.
        QCOMPARE(JobDetailScreenState::titleLineOf(job), QStringLiteral("A |  | P"));

        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        // A string in place of a Job gives the page no job: only the sentence is shown, with
        // neither header nor bottom bar.
        harness.navigator()->openNamed(QStringLiteral("/job-detail"), QStringLiteral("kein Job"));
        QVERIFY(harness.waitForPage(QStringLiteral("JobDetailScreen")));
        QVERIFY(harness.isShown(QStringLiteral("noJobText"), false));
        QCOMPARE(harness.text(QStringLiteral("noJobText")), QStringLiteral("Ingen oppdrag valgt."));
        QVERIFY(!harness.isShown(QStringLiteral("detailHeader"), false));
        QVERIFY(!harness.isShown(QStringLiteral("detailBottomBar"), false));
    }

    // The shared offline flag: "Offline" in the header, the bar dimmed and inert, and back again.
    void offlineFlagDimsTheBar()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        openDetail(fx, harness, 2);
        QQuickItem *bar = harness.find(QStringLiteral("detailBottomBar"));
        QCOMPARE(bar->opacity(), 1.0);
        // The flag is keyed by job id on a shared bus, so setting it for job 2 reaches this page
        // without the page being called.
        OfflineHeaderStateBus::setOffline(2, true);
        QTRY_VERIFY(harness.isShown(QStringLiteral("offlineMark"), false));
        QCOMPARE(harness.text(QStringLiteral("offlineMark")), QStringLiteral("Offline"));
        // While offline, the bar is drawn at 0.42 opacity, and a click on its tools button pushes
        // no page, as the unchanged depth shows.
        QCOMPARE(bar->opacity(), 0.42);
        const int depth = harness.navigator()->depth();
        harness.click(QStringLiteral("bottomBar_tools"));
        QTest::qWait(50);
        QCOMPARE(harness.navigator()->depth(), depth);
        shot(harness, QStringLiteral("detail-offline"));

        // The state reads counted before going back online let the check below prove that clearing
        // the flag triggers no new read from the server.
        const int stateReads = int(fx.server.requestsTo("GET", QStringLiteral("/jobs/2/state")).size());
        OfflineHeaderStateBus::setOffline(2, false);
        QTRY_COMPARE(bar->opacity(), 1.0);
        QVERIFY(!harness.isShown(QStringLiteral("offlineMark"), false));
        // The list is not built again for it.
        QCOMPARE(int(fx.server.requestsTo("GET", QStringLiteral("/jobs/2/state")).size()), stateReads);
        harness.click(QStringLiteral("bottomBar_tools"));
        // Back online, the same click pushes the tools page one level deeper.
        QTRY_COMPARE(harness.navigator()->depth(), depth + 1);
        QVERIFY(harness.waitForPage(QStringLiteral("ToolsScreen")));
    }

    // The last edit in the risk analysis (an SJA point, or the confirmation) made just before the
    // back button, within the save delay: it reaches the server before the job page reads the job
    // state again, and the card it lights is lit.
    void cardsFollowTheRiskAnalysisLastEdit_data()
    {
        // One row for each kind of last edit: an SJA point lights the report, and the confirmation
        // lights the risk analysis.
        QTest::addColumn<bool>("confirm");
        QTest::newRow("an SJA point lights Rapport") << false;
        QTest::newRow("the confirmation lights Risikoanalyse") << true;
    }
    void cardsFollowTheRiskAnalysisLastEdit()
    {
        QFETCH(bool, confirm);
        ServerFixture fx;
        fx.signIn(1);
        // In the confirm row the state already has a point and a signature, so the report is lit
        // from the start and only the risk analysis card can change. In the other row both cards
        // start unlit.
        bareRiskAnalysis(fx.server, confirm);
        PageHarness harness;
        openDetail(fx, harness, 1);
        JobDetailScreenState *detail = detailState(harness);
        // The page lights its cards once it has read the job state (openDetail waits only for the
        // request to reach the server).
        QTRY_COMPARE(detail->reportLit(), confirm);
        QVERIFY(!detail->riskAnalysisLit());
        QObject *risk = openRiskCard(harness);
        QVERIFY(risk);
        // From here the save delay runs at its full length, so the back click comes while the
        // edit's save is still pending. Clearing the requests leaves only what follows the edit
        // for the order check.
        const RealWaits real;
        fx.server.clearRequests();
        if (confirm)
            QMetaObject::invokeMethod(risk, "confirmRiskAnalysis");
        else
            addRisk(risk, QStringLiteral("Kutt"));
        harness.click(QStringLiteral("backButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("JobDetailScreen")));
        // Once the page is back there is a single read of the state. The order of the recorded PUT
        // and GET then shows that the save reached the server before the page read again.
        QTRY_COMPARE(fx.server.requestsTo("GET", QStringLiteral("/jobs/1/state")).size(), 1);
        QStringList order;
        for (const RecordedRequest &request : fx.server.requests()) {
            if (request.path() == QLatin1String("/jobs/1/state"))
                order << QString::fromLatin1(request.method);
        }
        QCOMPARE(order, (QStringList{"PUT", "GET"}));
        // The card follows from the reread state, so it lights only because the save went first.
        QTRY_VERIFY(confirm ? detail->riskAnalysisLit() : detail->reportLit());
    }

    // The risk analysis opened again while the save of the one just closed is still on a slow
    // link: the new page reads the job state only once that save has reached the server, so it
    // shows the last edit and its own saves build on it.
    void reopenedRiskAnalysisWaitsForTheLastSave()
    {
        ServerFixture fx;
        fx.signIn(1);
        // Job 1 starts without points, so any point the second page shows must have come through
        // the first page's save.
        bareRiskAnalysis(fx.server, false);
        // A slow link: a state sent arrives, and is stored, only 600 ms after it left.
        fx.server.route("PUT", "/jobs/1/state", [](StandinServer &s, const RecordedRequest &, const auto &) {
            // The body of the latest PUT is echoed back after 600 ms and stored after 590 ms, so a
            // read of the state before then still sees the old content.
            const Json arrived = putsTo(s, 1).last();
            QTimer::singleShot(590, Qt::PreciseTimer, &s, [&s, arrived] { s.data()["job_states"]["1"] = arrived; });
            StandinResponse answer = StandinResponse::json(arrived);
            answer.delayMs = 600;
            return answer;
        });
        PageHarness harness;
        openDetail(fx, harness, 1);
        QObject *first = openRiskCard(harness);
        QVERIFY(first);
        addRisk(first, QStringLiteral("Kutt"));
        harness.click(QStringLiteral("backButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("JobDetailScreen")));
        // The first save has been received, but it is not yet stored or answered when the risk
        // analysis opens again.
        QTRY_COMPARE(putsTo(fx.server, 1).size(), 1);
        QObject *second = openRiskCard(harness);
        QVERIFY(second);
        // A single point means the second page read the state only after the first save was
        // stored.
        QCOMPARE(second->property("otherRisks").toList().size(), 1);
        addRisk(second, QStringLiteral("Fall"));
        QTRY_COMPARE(putsTo(fx.server, 1).size(), 2);
        // The second save holds both points, so it built on the first save's content and not on an
        // older read.
        QCOMPARE(putsTo(fx.server, 1).last()["other_risks"].size(), std::size_t(2));
    }

    // The cards' pages: the job state is read again when the risk analysis closes, and the
    // documents page's answer sets the board title without a server read.
    void cardsReadAgainAfterTheirPages()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        openDetail(fx, harness, 2);
        JobDetailScreenState *state = detailState(harness);
        QVERIFY(!state->reportLit());
        // Opening reads job 2's state once; this count is the baseline for the read after the
        // report page.
        QCOMPARE(fx.server.requestsTo("GET", QStringLiteral("/jobs/2/state")).size(), 1);

        harness.click(QStringLiteral("reportCard"));
        QVERIFY(harness.waitForPage(QStringLiteral("ReportScreen")));
        QCOMPARE(harness.navigator()->current()->name(), QStringLiteral("/report"));
        QCOMPARE(harness.navigator()->current()->argument().value<Job>().id, 2);
        // The server's state changes while the report page is shown. The report card lighting
        // after the pop can come only from a fresh read, and the count of two shows there was just
        // one such read.
        fx.server.data()["job_states"]["2"] = Json{{"other_risks", Json::array({Json{{"task", "Løft"}}})}};
        harness.navigator()->pop();
        QVERIFY(harness.waitForPage(QStringLiteral("JobDetailScreen")));
        QTRY_VERIFY(state->reportLit());
        QCOMPARE(fx.server.requestsTo("GET", QStringLiteral("/jobs/2/state")).size(), 2);

        // Documents: true sets "VEK Tavle" at once, without reading the preference.
        const auto prefsReads = [&] { return fx.server.requestsTo("GET", QStringLiteral("/users/me/preferences")).size(); };
        const auto listingReads = [&] { return fx.server.requestsTo("GET", QStringLiteral("/jobs/2/documents")).size(); };
        qsizetype before = prefsReads();
        qsizetype listings = listingReads();
        harness.click(QStringLiteral("documentsCard"));
        QVERIFY(harness.waitForPage(QStringLiteral("DocumentsScreen")));
        // The documents page's own reads (its listing and the preference) do not count here.
        QTRY_COMPARE(listingReads(), listings + 1);
        QTRY_COMPARE(prefsReads(), before + 1);
        before = prefsReads();
        listings = listingReads();
        // pop(true) hands the answer true back from the documents page. The card takes the board
        // title at once and the listing is read again, while the preference count stays the same.
        harness.navigator()->pop(true);
        QVERIFY(harness.waitForPage(QStringLiteral("JobDetailScreen")));
        QTRY_COMPARE(harness.find(QStringLiteral("documentsCard"))->property("text").toString(), QStringLiteral("VEK Tavle"));
        QTRY_COMPARE(fx.server.requestsTo("GET", QStringLiteral("/jobs/2/documents")).size(), listings + 1);
        QCOMPARE(prefsReads(), before);

        // Closed without an answer: the preference is read from the server again (false there).
        harness.click(QStringLiteral("documentsCard"));
        QVERIFY(harness.waitForPage(QStringLiteral("DocumentsScreen")));
        QTRY_COMPARE(prefsReads(), before + 1);
        before = prefsReads();
        // A plain pop carries no answer, so the detail page reads the preference itself, and the
        // server's answer for user 1 turns the card back to "Dokumenter".
        harness.navigator()->pop();
        QVERIFY(harness.waitForPage(QStringLiteral("JobDetailScreen")));
        QTRY_COMPARE(prefsReads(), before + 1);
        QTRY_COMPARE(harness.find(QStringLiteral("documentsCard"))->property("text").toString(), QStringLiteral("Dokumenter"));
    }

    // Documents presence: an empty sub-folder counts; when the server fails, the pack decides.
    void documentsPresence_data()
    {
        QTest::addColumn<bool>("serverFails");
        QTest::addColumn<QByteArray>("pack"); // the pack's documents.json, empty for none
        QTest::addColumn<bool>("lit");
        // A listing with one empty folder and no documents. The pack row wraps it under
        // browsers.root, the shape of the pack file the page falls back to.
        const QByteArray folderOnly =
            R"({"current_folder":null,"breadcrumbs":[],"folders":[{"id":9,"job_id":4,"parent_folder_id":null,"name":"Tom","relative_path":"Tom","created_at":"2024-01-01T00:00:00","created_by_name":""}],"documents":[]})";
        QTest::newRow("server: one empty folder") << false << QByteArray() << true;
        QTest::newRow("server down, pack with a folder") << true << (R"({"browsers":{"root":)" + folderOnly + "}}") << true;
        QTest::newRow("server down, no pack") << true << QByteArray() << false;
        QTest::newRow("server down, broken pack") << true << QByteArray("{nope") << false;
    }
    void documentsPresence()
    {
        QFETCH(bool, serverFails);
        QFETCH(QByteArray, pack);
        QFETCH(bool, lit);
        ServerFixture fx;
        fx.signIn(3);
        // When the server fails, the listing request is dropped; otherwise the answer holds one
        // folder and no documents.
        if (serverFails)
            fx.server.script("GET", "/jobs/4/documents", StandinResponse::dropped(), -1);
        else
            fx.server.script("GET", "/jobs/4/documents",
                             StandinResponse::json(json::parse(R"({"folders":[{"id":9,"job_id":4,"name":"Tom"}],"documents":[]})")), -1);
        // The pack is written into job 4's offline folder as documents.json before the page opens,
        // because it decides only when the server read fails.
        if (!pack.isEmpty())
            writeFile(QDir(OfflineJobStore::jobFolderPath(4)).filePath(QStringLiteral("documents.json")), pack);
        PageHarness harness;
        openDetail(fx, harness, 4);
        QTRY_VERIFY(!fx.server.requestsTo("GET", QStringLiteral("/jobs/4/documents")).isEmpty());
        QTest::qWait(300); // an unlit card must stay unlit once the answer is in
        QTRY_COMPARE(detailState(harness)->documentsLit(), lit);
        // No row shows a message, including the rows where the listing fails.
        QCOMPARE(harness.snackBarText(), QString());
    }

    // ---- delete and archive ----------------------------------------------------------------------

    void deleteJob()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        openDetail(fx, harness, 2);

        harness.click(QStringLiteral("deleteJobButton"));
        QTRY_VERIFY(dialogOpen(harness, QStringLiteral("deleteJobDialog")));
        QCOMPARE(dialog(harness, QStringLiteral("deleteJobDialog"))->property("title").toString(), QStringLiteral("Slett jobb?"));
        QCOMPARE(dialog(harness, QStringLiteral("deleteJobDialog"))->property("message").toString(),
                 QStringLiteral("Vil du slette \"Ventilasjon skole\"? Dette kan ikke angres."));
        shot(harness, QStringLiteral("delete-dialog"));
        // Cancel closes the dialog without a request; the wait covers the closing transition
        // before the count is checked.
        harness.click(QStringLiteral("confirmDialogCancel"));
        QTRY_VERIFY(!dialogShown(harness, QStringLiteral("deleteJobDialog")));
        QTest::qWait(50);
        QVERIFY(fx.server.requestsTo("DELETE", QStringLiteral("/jobs/2")).isEmpty());

        // Refused: the fixed sentence, not the server's text; the page stays.
        fx.server.script("DELETE", "/jobs/2", StandinResponse::detail(QStringLiteral("Ingen adgang her"), 403));
        harness.click(QStringLiteral("deleteJobButton"));
        QTRY_VERIFY(dialogOpen(harness, QStringLiteral("deleteJobDialog")));
        harness.click(QStringLiteral("confirmDialogConfirm"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Kunne ikke slette \"Ventilasjon skole\"."));
        QCOMPARE(harness.currentPage()->objectName(), QStringLiteral("JobDetailScreen"));
        QTRY_VERIFY(!dialogShown(harness, QStringLiteral("deleteJobDialog")));

        // The scripted refusal answered one request only. This press deletes the job, lands on the
        // job list at depth 1, and leaves two DELETE requests in all.
        harness.click(QStringLiteral("deleteJobButton"));
        QTRY_VERIFY(dialogOpen(harness, QStringLiteral("deleteJobDialog")));
        harness.click(QStringLiteral("confirmDialogConfirm"));
        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
        QCOMPARE(harness.snackBarText(), QStringLiteral("\"Ventilasjon skole\" ble slettet."));
        QCOMPARE(harness.navigator()->depth(), 1);
        QCOMPARE(harness.navigator()->current()->name(), QStringLiteral("/jobs"));
        QCOMPARE(fx.server.requestsTo("DELETE", QStringLiteral("/jobs/2")).size(), 2);
    }

    void archiveJob_data()
    {
        // A status of 0 keeps the test server's own archive answer; other rows script the status
        // and the body. Unlike delete, a refusal shows the server's detail text.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");     // scripted answer; empty: the stand-in's own
        QTest::addColumn<QString>("snackBar");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("openPageMeanwhile");
        QTest::newRow("archived") << 0 << QByteArray() << QStringLiteral("Oppdraget \"Ventilasjon skole\" er arkivert.") << true
                                  << false;
        QTest::newRow("refused: the server's text") << 409 << QByteArray(R"({"detail":"Jobben er låst."})")
                                                    << QStringLiteral("Jobben er låst.") << false << false;
        // Accepted with an answer that is not a job: the server has archived it all the same.
        QTest::newRow("accepted, unreadable answer") << 200 << QByteArray("ok")
                                                     << QStringLiteral("Oppdraget \"Ventilasjon skole\" er arkivert.") << true
                                                     << false;
        QTest::newRow("accepted, not a job") << 200 << QByteArray(R"({"id":"x"})")
                                             << QStringLiteral("Oppdraget \"Ventilasjon skole\" er arkivert.") << true
                                             << false;
        // The page the user opened while the archive ran stays; the message shows all the same.
        QTest::newRow("archived after another page was opened")
            << 200 << QByteArray("{}") << QStringLiteral("Oppdraget \"Ventilasjon skole\" er arkivert.") << true << true;
    }
    void archiveJob()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, snackBar);
        QFETCH(bool, done);
        QFETCH(bool, openPageMeanwhile);
        ServerFixture fx;
        fx.signIn(1);
        // A local report copy is placed in job 2's offline folder before archiving. It is expected
        // to be gone after an accepted archive and still present after a refusal.
        const QString localCopy = QDir(OfflineJobStore::jobFolderPath(2)).filePath(QStringLiteral("site_report_local.json"));
        writeFile(localCopy, "{}");
        PageHarness harness;
        openDetail(fx, harness, 2);
        if (status != 0) {
            StandinResponse answer = StandinResponse::raw(body, status, "application/json");
            // The 400 ms delay is used only in the row that opens another page, which gives the
            // test time to push that page before the answer arrives.
            answer.delayMs = openPageMeanwhile ? 400 : 0;
            fx.server.script("POST", "/jobs/2/archive", answer);
        }

        harness.click(QStringLiteral("archiveJobButton"));
        QTRY_VERIFY(dialogOpen(harness, QStringLiteral("archiveJobDialog")));
        QCOMPARE(dialog(harness, QStringLiteral("archiveJobDialog"))->property("title").toString(),
                 QStringLiteral("Arkivere oppdrag?"));
        QCOMPARE(dialog(harness, QStringLiteral("archiveJobDialog"))->property("message").toString(),
                 QStringLiteral("Oppdraget \"Ventilasjon skole\" blir flyttet til historikk. Du kan fortsatt åpne det der senere."));
        QCOMPARE(dialog(harness, QStringLiteral("archiveJobDialog"))->property("confirmText").toString(), QStringLiteral("Arkiver"));
        harness.click(QStringLiteral("confirmDialogConfirm"));
        if (openPageMeanwhile) {
            const int depth = harness.navigator()->depth();
            // The risk analysis is opened with the detail page's own argument, the job, while the
            // archive is still pending.
            harness.navigator()->openNamed(QStringLiteral("/risk-analysis"), harness.navigator()->current()->argument());
            QVERIFY(harness.waitForPage(QStringLiteral("RiskAnalysisScreen")));
            QTRY_COMPARE(harness.snackBarText(), snackBar);
            QTest::qWait(100);
            QCOMPARE(harness.currentPage()->objectName(), QStringLiteral("RiskAnalysisScreen"));
            // The finished archive leaves the newer page and the stack depth alone. The message
            // and the removal of the local copy still happen.
            QCOMPARE(harness.navigator()->depth(), depth + 1);
            QCOMPARE(QFileInfo::exists(localCopy), false);
            return;
        }
        QTRY_COMPARE(harness.snackBarText(), snackBar);
        // An accepted archive returns to the job list at depth 1; a refused one leaves the detail
        // page shown.
        if (done) {
            QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
            QCOMPARE(harness.navigator()->depth(), 1);
        } else {
            QTest::qWait(50);
            QCOMPARE(harness.currentPage()->objectName(), QStringLiteral("JobDetailScreen"));
        }
        QCOMPARE(fx.server.requestsTo("POST", QStringLiteral("/jobs/2/archive")).size(), 1);
        QCOMPARE(QFileInfo::exists(localCopy), !done);
    }

    // ---- sharing -----------------------------------------------------------------------------------

    void shareMatching_data()
    {
        // The rows show that a query is trimmed and compared without case, and that name and
        // e-mail are searched as one text joined by a blank ("berg ola" matches user 3). With no
        // selection the first match is selected; a selection outside the matches moves to the
        // first match, or to none when nothing matches.
        QTest::addColumn<QString>("query");
        QTest::addColumn<qint64>("selectedBefore"); // -1: none
        QTest::addColumn<QList<qint64>>("matches");
        QTest::addColumn<qint64>("selectedAfter");  // -1: none
        QTest::newRow("empty query, nothing selected") << QString() << qint64(-1) << QList<qint64>{1, 2, 3} << qint64(1);
        QTest::newRow("upper case with blanks") << QStringLiteral("  ANNE ") << qint64(1) << QList<qint64>{2} << qint64(2);
        QTest::newRow("name and e-mail joined by a blank") << QStringLiteral("berg ola") << qint64(-1) << QList<qint64>{3}
                                                           << qint64(3);
        QTest::newRow("cleared query keeps the selection") << QString() << qint64(3) << QList<qint64>{1, 2, 3} << qint64(3);
        QTest::newRow("no match") << QStringLiteral("zz") << qint64(2) << QList<qint64>{} << qint64(-1);
    }
    void shareMatching()
    {
        QFETCH(QString, query);
        QFETCH(qint64, selectedBefore);
        QFETCH(QList<qint64>, matches);
        QFETCH(qint64, selectedAfter);
        const QList<UserProfile> users{user(1, "Kari Nord", "kari@rezed.no"), user(2, "Eva Sør", "anne.eva@rezed.no"),
                                       user(3, "Jon Berg", "ola@rezed.no")};
        const QList<UserProfile> found = ShareJobState::matchingUsers(users, query);
        QList<qint64> ids;
        for (const UserProfile &u : found)
            ids << u.id;
        QCOMPARE(ids, matches);
        // A negative selectedBefore stands for no selection, and no selection afterwards is
        // compared as -1.
        const auto kept = ShareJobState::keptSelection(
            found, selectedBefore < 0 ? std::nullopt : std::optional<std::int64_t>(selectedBefore));
        QCOMPARE(kept.value_or(-1), selectedAfter);
    }

    void shareChoiceFollowsTheSwitch_data()
    {
        // Only an explicit false switches guest invitations off. A missing key, null and a failed
        // request all leave the guest card enabled.
        QTest::addColumn<QByteArray>("answer"); // empty: a failed request
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << QByteArray(R"({"enabled":true})") << true;
        QTest::newRow("switched off") << QByteArray(R"({"enabled":false})") << false;
        QTest::newRow("no key") << QByteArray(R"({})") << true;
        QTest::newRow("null") << QByteArray(R"({"enabled":null})") << true;
        QTest::newRow("request fails") << QByteArray() << true;
    }
    void shareChoiceFollowsTheSwitch()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, enabled);
        ServerFixture fx;
        fx.signIn(1);
        // An empty answer in the row scripts a 500 without a body for the settings request.
        fx.server.script("GET", "/guest-invite-settings",
                         answer.isEmpty() ? StandinResponse::empty(500) : StandinResponse::raw(answer, 200, "application/json"));
        PageHarness harness;
        openDetail(fx, harness, 1);
        harness.click(QStringLiteral("shareJobButton"));
        QTRY_VERIFY(dialogOpen(harness, QStringLiteral("shareChoiceDialog")));
        QTest::qWait(300); // the dialog's opening transition
        QQuickItem *guestCard = harness.find(QStringLiteral("shareGuestCard"), false);
        QCOMPARE(guestCard->isEnabled(), enabled);
        QCOMPARE(guestCard->property("text").toString(), enabled ? QStringLiteral("Inviter eksterne") : QStringLiteral("Eksterne deaktivert"));
        QCOMPARE(harness.isShown(QStringLiteral("guestDisabledLine"), false), !enabled);
        if (!enabled) {
            shot(harness, QStringLiteral("share-choice-disabled"));
            // A click on the disabled guest card does nothing, and the choice dialog stays open.
            harness.clickItem(guestCard);
            QTest::qWait(100);
            QVERIFY(dialogOpen(harness, QStringLiteral("shareChoiceDialog")));
        }
        harness.click(QStringLiteral("shareChoiceClose"));
        QTRY_VERIFY(!dialogShown(harness, QStringLiteral("shareChoiceDialog")));
        QTest::qWait(100);
        QVERIFY(!dialogShown(harness, QStringLiteral("internalShareDialog")));
        // The guest dialog is never created: the lookup finds no such child at all, not merely a
        // hidden one.
        QVERIFY(!dialog(harness, QStringLiteral("inviteGuestDialog")));
    }

    void shareInternally()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        openDetail(fx, harness, 1);
        QVERIFY(openShareDialog(harness, QStringLiteral("shareInternalCard"), QStringLiteral("internalShareDialog")));
        auto *share = harness.currentPage()->findChild<ShareJobState *>();
        // The user list loads after the dialog opens, so the labels are checked only once loading
        // is over.
        QTRY_VERIFY(!share->usersLoading());
        // Kari (2) and Per (3) may be given the job; Kari comes first and is selected.
        QCOMPARE(share->matchLabels(), (QStringList{"Kari Prosjekt (kari@rezed.no)", "Per Arbeider (per@rezed.no)"}));
        QCOMPARE(share->selectedIndex(), 0);
        // A screen reader reads the dialog whole, the chosen user included.
        QVERIFY(harness.waitForFrame());
        // Every text in the dialog must be exposed to accessibility. The frame wait makes sure the
        // dialog has been rendered first.
        QCOMPARE(textsMissingFromAccessibility(harness.window()->contentItem()), QStringList());
        // The 300 ms wait before typing covers the rest of the opening transition.
        QTest::qWait(300);
        // The query is trimmed and compared without case, so " PER@" leaves one match, and the
        // selection moves to that user, id 3.
        harness.typeInto(QStringLiteral("shareSearchField"), QStringLiteral(" PER@"));
        QTRY_COMPARE(share->matchLabels(), QStringList{"Per Arbeider (per@rezed.no)"});
        QCOMPARE(share->selectedId(), std::optional<std::int64_t>(3));
        QVERIFY(harness.find(QStringLiteral("shareConfirm"), false)->isEnabled());
        shot(harness, QStringLiteral("share-internal"));
        harness.click(QStringLiteral("shareConfirm"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Oppdraget ble delt med Per Arbeider."));
        const auto posts = fx.server.requestsTo("POST", QStringLiteral("/jobs/1/share"));
        QCOMPARE(posts.size(), 1);
        // The share request carries only the selected user's id.
        QCOMPARE(posts.first().body, QByteArray(R"({"user_id":3})"));

        // Opened again: a fresh search; nothing matches; "Avbryt" sends nothing.
        QVERIFY(openShareDialog(harness, QStringLiteral("shareInternalCard"), QStringLiteral("internalShareDialog")));
        // The same ShareJobState is used again. Opening the dialog a second time loads the users
        // afresh and empties the search.
        QTRY_VERIFY(!share->usersLoading());
        QCOMPARE(harness.text(QStringLiteral("shareSearchField")), QString());
        QTest::qWait(300);
        harness.typeInto(QStringLiteral("shareSearchField"), QStringLiteral("zzz"));
        QTRY_VERIFY(harness.isShown(QStringLiteral("shareNoMatches"), false));
        // With no match, both the user box and the confirm button are disabled, so nothing can be
        // sent.
        QVERIFY(!harness.find(QStringLiteral("shareUserBox"), false)->isEnabled());
        QVERIFY(!harness.find(QStringLiteral("shareConfirm"), false)->isEnabled());
        harness.click(QStringLiteral("shareCancel"));
        QTRY_VERIFY(!dialogShown(harness, QStringLiteral("internalShareDialog")));
        QTest::qWait(100);
        QCOMPARE(fx.server.requestsTo("POST", QStringLiteral("/jobs/1/share")).size(), 1);
    }

    void shareUserListEdges_data()
    {
        // A single user is selected at once. An empty list and a failed request both disable
        // sharing and show the no-users line.
        QTest::addColumn<QByteArray>("users"); // empty: the request fails
        QTest::addColumn<bool>("canShare");
        QTest::newRow("one user, selected") << QByteArray(R"([{"id":7,"full_name":"Eva","email":"eva@rezed.no"}])") << true;
        QTest::newRow("none left") << QByteArray("[]") << false;
        QTest::newRow("request fails") << QByteArray() << false;
    }
    void shareUserListEdges()
    {
        QFETCH(QByteArray, users);
        QFETCH(bool, canShare);
        ServerFixture fx;
        fx.signIn(1);
        fx.server.script("GET", "/jobs/1/shareable-users",
                         users.isEmpty() ? StandinResponse::detail(QStringLiteral("Feil"), 500)
                                         : StandinResponse::raw(users, 200, "application/json"));
        PageHarness harness;
        openDetail(fx, harness, 1);
        QVERIFY(openShareDialog(harness, QStringLiteral("shareInternalCard"), QStringLiteral("internalShareDialog")));
        auto *share = harness.currentPage()->findChild<ShareJobState *>();
        QTRY_VERIFY(!share->usersLoading());
        QTest::qWait(50);
        QTRY_COMPARE(harness.find(QStringLiteral("shareConfirm"), false)->isEnabled(), canShare);
        QCOMPARE(harness.isShown(QStringLiteral("shareNoUsers"), false), !canShare);
        QCOMPARE(harness.isShown(QStringLiteral("shareUserBox"), false), canShare);
        if (canShare)
            QCOMPARE(harness.find(QStringLiteral("shareUserBox"), false)->property("currentText").toString(),
                     QStringLiteral("Eva (eva@rezed.no)"));
        // Not even the failed request shows a message.
        QCOMPARE(harness.snackBarText(), QString());
    }

    // ---- guest invitation --------------------------------------------------------------------------

    void inviteValidation_data()
    {
        // Only one message is returned, and the all-empty row shows the name is checked first.
        // Name and company fail when blank. The e-mail needs an @ and nothing more, so e@ passes.
        // The duration must be a whole number of days from 1 to 62, with surrounding blanks
        // ignored.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("message");
        const QString name = QStringLiteral("Legg inn navn på gjestebrukeren.");
        const QString company = QStringLiteral("Legg inn firma.");
        const QString email = QStringLiteral("Legg inn en gyldig e-post.");
        const QString days = QStringLiteral("Varighet må være mellom 1 og 62 dager.");
        QTest::newRow("all empty: the name first") << "" << "" << "" << "" << name;
        QTest::newRow("blank name") << "  " << "Firma" << "a@b" << "30" << name;
        QTest::newRow("no company") << "Eva" << " " << "a@b" << "30" << company;
        QTest::newRow("e-mail without @") << "Eva" << "Firma" << "eva.rezed.no" << "30" << email;
        QTest::newRow("one letter and @ passes") << "Eva" << "Firma" << "e@" << "30" << "";
        QTest::newRow("1 day") << "Eva" << "Firma" << "e@x" << "1" << "";
        QTest::newRow("62 days with blanks") << "Eva" << "Firma" << "e@x" << " 62 " << "";
        QTest::newRow("0 days") << "Eva" << "Firma" << "e@x" << "0" << days;
        QTest::newRow("63 days") << "Eva" << "Firma" << "e@x" << "63" << days;
        QTest::newRow("empty duration") << "Eva" << "Firma" << "e@x" << "" << days;
        QTest::newRow("letters") << "Eva" << "Firma" << "e@x" << "tretti" << days;
        QTest::newRow("fraction") << "Eva" << "Firma" << "e@x" << "1.5" << days;
    }
    void inviteValidation()
    {
        QFETCH(QString, name);
        QFETCH(QString, company);
        QFETCH(QString, email);
        QFETCH(QString, duration);
        QFETCH(QString, message);
        QCOMPARE(InviteGuestDialogState::validationError(name, company, email, duration), message);
    }

    void inviteGuest()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        openDetail(fx, harness, 1);
        QVERIFY(openShareDialog(harness, QStringLiteral("shareGuestCard"), QStringLiteral("inviteGuestDialog")));
        QTest::qWait(300);
        // The duration field starts at 30 days.
        QCOMPARE(harness.text(QStringLiteral("guestDurationField")), QStringLiteral("30"));

        // Nothing filled in: the name message and no request.
        harness.click(QStringLiteral("inviteSubmit"));
        QTRY_COMPARE(harness.text(QStringLiteral("guestErrorText")), QStringLiteral("Legg inn navn på gjestebrukeren."));
        QVERIFY(fx.server.requestsTo("POST", QStringLiteral("/jobs/1/invite-guest")).isEmpty());

        // The e-mail of an internal user: the server's message in red, both buttons enabled again.
        harness.typeInto(QStringLiteral("guestNameField"), QStringLiteral(" Gro Gjest "));
        harness.typeInto(QStringLiteral("guestCompanyField"), QStringLiteral("Byggmester AS"));
        harness.typeInto(QStringLiteral("guestEmailField"), QStringLiteral("kari@rezed.no"));
        harness.click(QStringLiteral("inviteSubmit"));
        // The test server refuses the address of an internal user with its own message, which is
        // shown as the error. Both buttons are usable again, and the typed name keeps its blanks.
        QTRY_COMPARE(harness.text(QStringLiteral("guestErrorText")), QStringLiteral("E-postadressen tilhører en intern bruker."));
        QVERIFY(harness.find(QStringLiteral("inviteSubmit"), false)->isEnabled());
        QVERIFY(harness.find(QStringLiteral("inviteCancel"), false)->isEnabled());
        QCOMPARE(harness.text(QStringLiteral("guestNameField")), QStringLiteral(" Gro Gjest "));
        shot(harness, QStringLiteral("invite-guest-refused"));

        // Corrected: sent trimmed, the dialog closes and the page confirms.
        QQuickItem *emailField = harness.find(QStringLiteral("guestEmailField"), false);
        // Fields are emptied through their text property because typing only adds to what is
        // already there.
        emailField->setProperty("text", QString());
        harness.typeInto(QStringLiteral("guestEmailField"), QStringLiteral("gro@bygg.no "));
        QQuickItem *durationField = harness.find(QStringLiteral("guestDurationField"), false);
        durationField->setProperty("text", QString());
        harness.typeInto(QStringLiteral("guestDurationField"), QStringLiteral("14"));
        harness.click(QStringLiteral("inviteSubmit"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Ekstern bruker ble invitert til prosjektet."));
        QTRY_VERIFY(!dialog(harness, QStringLiteral("inviteGuestDialog")));
        const auto posts = fx.server.requestsTo("POST", QStringLiteral("/jobs/1/invite-guest"));
        // Two invitations reached the server, the refused one and this one. The last carries the
        // trimmed name and e-mail and the duration as a number.
        QCOMPARE(posts.size(), 2);
        QCOMPARE(posts.last().body,
                 QByteArray(R"({"name":"Gro Gjest","company":"Byggmester AS","email":"gro@bygg.no","duration_days":14})"));
    }

    // The server has the request and the invitation whatever its 2xx answer holds: each shows its
    // success, so nobody sends them a second time.
    void accessRequestAndInvitationAcceptAnySuccess_data() { addAcceptedAnswerRows(); }
    void accessRequestAndInvitationAcceptAnySuccess()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ServerFixture fx;
        // Both endpoints are scripted with the same success row before sign-in.
        fx.server.script("POST", QStringLiteral("/messages/to-admin"), acceptedAnswer(status, body));
        fx.server.script("POST", QStringLiteral("/jobs/1/invite-guest"), acceptedAnswer(status, body));
        fx.signIn(1);
        // The invitation is driven through its state object alone, with no page, and its fields
        // are set by property name. One invited signal and an empty error show that the answer was
        // taken as a success.
        InviteGuestDialogState invite;
        invite.setJobId(1);
        invite.setProperty("name", QStringLiteral("Gro Gjest"));
        invite.setProperty("company", QStringLiteral("Byggmester AS"));
        invite.setProperty("email", QStringLiteral("gro@bygg.no"));
        invite.setProperty("duration", QStringLiteral("14"));
        QSignalSpy invited(&invite, &InviteGuestDialogState::invited);
        await(invite.runSubmit());
        QCOMPARE(invite.errorText(), QString());
        QCOMPARE(invited.size(), 1);
        QCOMPARE(fx.server.requestsTo("POST", QStringLiteral("/jobs/1/invite-guest")).size(), 1);

        // User 4 is a guest, so the form offers the access request, and its success message must
        // also show for the same answer row.
        fx.signIn(4);
        PageHarness harness;
        openForm(harness);
        harness.click(QStringLiteral("requestAccessButton"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Tilgangsforespørselen er sendt til admin."));
        QCOMPARE(fx.server.requestsTo("POST", QStringLiteral("/messages/to-admin")).size(), 1);
    }

    // ---- the new/edit job form ---------------------------------------------------------------------

    void accessRequestBody_data()
    {
        // Editing adds the job's title, customer and project number after the user lines. Without
        // a user, both user lines get fixed texts for an unknown user.
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("withUser");
        QTest::addColumn<QString>("body");
        QTest::newRow("create") << false << true
                                << QStringLiteral("En gjestebruker ber om full tilgang til å opprette oppdrag.\n\nNavn: Gunn Gjest\nE-post: gjest@ekstern.no");
        QTest::newRow("edit") << true << true
                              << QStringLiteral("En gjestebruker ber om full tilgang til å redigere oppdrag.\n\nNavn: Gunn Gjest\nE-post: gjest@ekstern.no\n"
                                                "Oppdrag: Ventilasjon skole\nKunde: Bergen kommune\nProsjektnummer: P-1002");
        QTest::newRow("no user") << false << false
                                 << QStringLiteral("En gjestebruker ber om full tilgang til å opprette oppdrag.\n\nNavn: Ukjent bruker\nE-post: Ukjent e-post");
    }
    void accessRequestBody()
    {
        QFETCH(bool, editing);
        QFETCH(bool, withUser);
        QFETCH(QString, body);
        Job job;
        job.title = QStringLiteral("Ventilasjon skole");
        job.customer = QStringLiteral("Bergen kommune");
        job.projectNumber = QStringLiteral("P-1002");
        const std::optional<UserProfile> guest = withUser ? std::optional(user(4, "Gunn Gjest", "gjest@ekstern.no"))
                                                          : std::nullopt;
        // The job is passed only when editing, the same way guestForm builds its expected body.
        QCOMPARE(NewJobScreenState::accessRequestBody(editing, guest, editing ? std::optional(job) : std::nullopt), body);
    }

    // Create: trimmed fields, the title also as the location; then only the job list is left.
    void createJob()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        // The detail page is opened without openDetail because none of its reads are checked here.
        harness.navigator()->openNamed(QStringLiteral("/job-detail"), QVariant::fromValue(listedJob(1)));
        QVERIFY(harness.waitForPage(QStringLiteral("JobDetailScreen")));
        // From the bottom bar: no argument, so a new job even while a job is shown.
        harness.click(QStringLiteral("bottomBar_newJob"));
        QVERIFY(harness.waitForPage(QStringLiteral("NewJobScreen")));
        QCOMPARE(harness.text(QStringLiteral("appShellTitle")), QStringLiteral("Ny jobb"));
        QCOMPARE(harness.text(QStringLiteral("formHeading")), QStringLiteral("Opprett jobb"));
        QCOMPARE(harness.text(QStringLiteral("formHint")), QStringLiteral("Fyll inn jobbnavn, kunde og prosjektnummer."));
        QCOMPARE(harness.text(QStringLiteral("saveJobButton")), QStringLiteral("Lagre jobb"));
        QVERIFY(!harness.isShown(QStringLiteral("requestAccessButton"), false));

        harness.typeInto(QStringLiteral("titleField"), QStringLiteral("  Ny kai  "));
        harness.typeInto(QStringLiteral("customerField"), QStringLiteral("Havn AS"));
        // Blanks alone do not fill a field: a project number of three spaces keeps save disabled.
        harness.typeInto(QStringLiteral("projectNumberField"), QStringLiteral("   "));
        QVERIFY(!harness.find(QStringLiteral("saveJobButton"))->isEnabled());
        harness.typeInto(QStringLiteral("projectNumberField"), QStringLiteral("P-77"));
        QTRY_VERIFY(harness.find(QStringLiteral("saveJobButton"))->isEnabled());
        shot(harness, QStringLiteral("form-create"));
        harness.click(QStringLiteral("saveJobButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
        QCOMPARE(harness.snackBarText(), QStringLiteral("Jobb lagret."));
        QCOMPARE(harness.navigator()->depth(), 1);
        const auto posts = fx.server.requestsTo("POST", QStringLiteral("/jobs"));
        QCOMPARE(posts.size(), 1);
        // The body holds the trimmed fields, with the title repeated as the location. The form
        // then closes to the job list at depth 1.
        QCOMPARE(posts.first().body,
                 QByteArray(R"({"title":"Ny kai","customer":"Havn AS","project_number":"P-77","location":"Ny kai"})"));
    }

    // Edit: filled from the job, sent without a location; a refusal shows the server's text.
    void editJob()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        openDetail(fx, harness, 2);
        harness.click(QStringLiteral("editJobButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("NewJobScreen")));
        QCOMPARE(harness.text(QStringLiteral("appShellTitle")), QStringLiteral("Rediger oppdrag"));
        QCOMPARE(harness.text(QStringLiteral("formHint")), QStringLiteral("Oppdater jobbnavn, kunde og prosjektnummer."));
        QCOMPARE(harness.text(QStringLiteral("saveJobButton")), QStringLiteral("Lagre endringer"));
        QCOMPARE(harness.text(QStringLiteral("titleField")), QStringLiteral("Ventilasjon skole"));
        QCOMPARE(harness.text(QStringLiteral("customerField")), QStringLiteral("Bergen kommune"));
        QCOMPARE(harness.text(QStringLiteral("projectNumberField")), QStringLiteral("P-1002"));
        // Typing appends, so the title becomes the old title followed by " 2", space included.
        harness.typeInto(QStringLiteral("titleField"), QStringLiteral(" 2"));
        shot(harness, QStringLiteral("form-edit"));

        // One refusal, with the server's detail shown; the form stays and the save button is
        // enabled again.
        fx.server.script("PUT", "/jobs/2", StandinResponse::detail(QStringLiteral("Jobben er låst."), 409));
        harness.click(QStringLiteral("saveJobButton"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Jobben er låst."));
        QTRY_VERIFY(harness.find(QStringLiteral("saveJobButton"))->isEnabled());
        QCOMPARE(harness.currentPage()->objectName(), QStringLiteral("NewJobScreen"));

        harness.click(QStringLiteral("saveJobButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
        QCOMPARE(harness.snackBarText(), QStringLiteral("Oppdrag oppdatert."));
        QCOMPARE(harness.navigator()->depth(), 1);
        const auto puts = fx.server.requestsTo("PUT", QStringLiteral("/jobs/2"));
        QCOMPARE(puts.size(), 2);
        // The edit body has no location, and the job stored on the server keeps the location it
        // had.
        QCOMPARE(puts.last().body, QByteArray(R"({"title":"Ventilasjon skole 2","customer":"Bergen kommune","project_number":"P-1002"})"));
        QCOMPARE(json::compact(fx.server.data()["jobs"][1]["location"]), QByteArray(R"("Fana")"));
    }

    // A create or edit the server accepted with an answer that is not a job counts as saved: a
    // second press of a create would make a duplicate.
    void acceptedSaveWithUnreadableAnswer_data()
    {
        // Creates are answered 201 and edits 200, each with a body that cannot be read as a job;
        // the empty create row has no content type either.
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("create, not JSON") << false << QByteArray("Opprettet") << QByteArray("text/plain");
        QTest::newRow("create, a list") << false << QByteArray("[]") << QByteArray("application/json");
        QTest::newRow("create, not a job") << false << QByteArray(R"({"id":"ny"})") << QByteArray("application/json");
        QTest::newRow("create, empty") << false << QByteArray() << QByteArray();
        QTest::newRow("edit, not a job") << true << QByteArray(R"({"title":5})") << QByteArray("application/json");
    }
    void acceptedSaveWithUnreadableAnswer()
    {
        QFETCH(bool, editing);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        ServerFixture fx;
        fx.signIn(1);
        PageHarness harness;
        if (editing) {
            fx.server.script("PUT", "/jobs/2", StandinResponse::raw(body, 200, contentType));
            openForm(harness, QVariant::fromValue(listedJob(2)));
        } else {
            fx.server.script("POST", "/jobs", StandinResponse::raw(body, 201, contentType));
            openForm(harness);
        }
        harness.typeInto(QStringLiteral("titleField"), QStringLiteral("A"));
        harness.typeInto(QStringLiteral("customerField"), QStringLiteral("B"));
        harness.typeInto(QStringLiteral("projectNumberField"), QStringLiteral("C"));
        harness.click(QStringLiteral("saveJobButton"));
        // Each answer counts as a save: the form leaves for the job list with the same message a
        // normal save shows.
        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
        QCOMPARE(harness.snackBarText(), editing ? QStringLiteral("Oppdrag oppdatert.") : QStringLiteral("Jobb lagret."));
    }

    void guestForm_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("title");
        QTest::newRow("create") << false
                                << QStringLiteral("Gjestebrukere kan ikke opprette oppdrag. Send en forespørsel til admin for å få utvidet tilgang.")
                                << QStringLiteral("Tilgangsforespørsel: opprett oppdrag");
        QTest::newRow("edit") << true
                              << QStringLiteral("Gjestebrukere kan ikke redigere oppdrag. Send en forespørsel til admin for å få utvidet tilgang.")
                              << QStringLiteral("Tilgangsforespørsel: rediger oppdrag");
    }
    void guestForm()
    {
        QFETCH(bool, editing);
        QFETCH(QString, hint);
        QFETCH(QString, title);
        ServerFixture fx;
        fx.signIn(4);
        PageHarness harness;
        openForm(harness, editing ? QVariant::fromValue(listedJob(2)) : QVariant());
        QCOMPARE(harness.text(QStringLiteral("formHint")), hint);
        // For a guest the three fields and save are disabled, and the access request button is
        // shown instead.
        for (const char *name : {"titleField", "customerField", "projectNumberField"})
            QVERIFY(!harness.find(QString::fromLatin1(name))->isEnabled());
        QVERIFY(!harness.find(QStringLiteral("saveJobButton"))->isEnabled());
        QVERIFY(harness.isShown(QStringLiteral("requestAccessButton"), false));
        shot(harness, editing ? QStringLiteral("form-guest-edit") : QStringLiteral("form-guest-create"));

        // No path sends a save for a guest.
        formState(harness)->setTitle(QStringLiteral("X"));
        formState(harness)->setCustomer(QStringLiteral("Y"));
        formState(harness)->setProjectNumber(QStringLiteral("Z"));
        await(formState(harness)->runSave());
        QVERIFY(fx.server.requestsTo("POST", QStringLiteral("/jobs")).isEmpty());
        QVERIFY(fx.server.requestsTo("PUT", QStringLiteral("/jobs/2")).isEmpty());

        harness.click(QStringLiteral("requestAccessButton"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Tilgangsforespørselen er sendt til admin."));
        const auto sent = fx.server.requestsTo("POST", QStringLiteral("/messages/to-admin"));
        QCOMPARE(sent.size(), 1);
        // The message's title names the kind of access, its type is "message", and its body is
        // what accessRequestBody builds from user 4 as stored on the server.
        QCOMPARE(json::toQString(sent.first().json()["title"].get<std::string>()), title);
        QCOMPARE(json::compact(sent.first().json()["message_type"]), QByteArray(R"("message")"));
        QCOMPARE(json::toQString(sent.first().json()["body"].get<std::string>()),
                 NewJobScreenState::accessRequestBody(editing, demoUser(fx.server, 4),
                                                      editing ? std::optional(listedJob(2)) : std::nullopt));
        QCOMPARE(harness.currentPage()->objectName(), QStringLiteral("NewJobScreen"));

        // A refused request shows the server's detail and enables the button again for another
        // try.
        fx.server.script("POST", "/messages/to-admin", StandinResponse::detail(QStringLiteral("Prøv senere."), 503));
        harness.click(QStringLiteral("requestAccessButton"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Prøv senere."));
        QTRY_VERIFY(harness.find(QStringLiteral("requestAccessButton"))->isEnabled());
    }
};

VEK_TEST_MAIN(JobDetailTest)
#include "tst_job_detail.moc"
