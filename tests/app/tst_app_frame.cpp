/*
 * Tests for the program's frame. They cover the route table and named routes opened through a
 * PageHarness's navigator, and results handed from a pushed or removed page to a coroutine
 * awaiting it. They also cover focus clearing on taps, snack bars over open dialogs, a page state
 * whose request outlives its page, network refusal in the QML engine, and icon lookup. Each test
 * builds its own PageHarness, whose navigator starts on one sign-in page. RequestProbeState is
 * registered in initTestCase so that RequestProbe.qml can create it, and its static counters carry
 * results past the probe's deletion.
 */
#include "PageHarness.h"
#include "TestSupport.h"

#include "FocusClearer.h"
#include "Icons.h"
#include "Navigator.h"
#include "VekRezedApp.h"
#include "models/ChecklistArgs.h"
#include "models/Job.h"
#include "platform/PushNotificationsService.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"

#include <QElapsedTimer>
#include <QImage>
#include <QRegularExpression>
#include <QQmlComponent>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>

using namespace vek;
using namespace vek::test;

// A page state that loads from the server the way every page does: guard, await, check, write.
class RequestProbeState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString loaded MEMBER m_loaded NOTIFY loadedChanged)
public:
    // Static so the test can still read them after the probe and its page are deleted; they
    // persist across tests, so each test that uses them resets them to zero first.
    static inline int finishedLoads = 0;
    static inline int resumedAfterClose = 0;
    // The returned task is dropped: the coroutine runs up to its first co_await, then continues
    // from the event loop when the reply or an error arrives.
    Q_INVOKABLE void load() { run(); }
signals:
    void loadedChanged();
private:
    QCoro::Task<> run()
    {
        // Taken before the await so that, on resuming, a null pointer shows the object was deleted
        // while suspended; members of a deleted object must not be touched, so the counters are
        // static.
        QPointer<RequestProbeState> self(this);
        try {
            // A 300-second limit lets a reply held by the test server be released by the test
            // rather than time out first.
            const Json answer = co_await m_api.getObject(QStringLiteral("/slow"), std::chrono::seconds(300));
            if (!self) {
                ++resumedAfterClose;
                co_return;
            }
            m_loaded = json::readString(answer, "text");
            ++finishedLoads;
            emit loadedChanged();
        } catch (const ApiException &) {
            if (!self)
                ++resumedAfterClose;
        }
    }
    // A member, so the client is created and destroyed together with the page state that owns it.
    ApiClient m_api;
    QString m_loaded;
};

class AppFrameTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void routeNames_data();
    void routeNames();
    void everyRouteOpens_data();
    void everyRouteOpens();
    void pushedPageGivesItsResult_data();
    void pushedPageGivesItsResult();
    void documentsPageGivesTruthValue();
    void removedPagesResolveWithNone_data();
    void removedPagesResolveWithNone();
    void bottomBarScreenHasNoTransition();
    void tapOutsideControlsClearsFocus();
    void tapsInsideDialogKeepItsFocus();
    void snackBarAboveOpenDialog_data();
    void snackBarAboveOpenDialog();
    void pageClosedWhileRequestRuns();
    void ownPageIsTheRouteAnObjectLiesIn();
    void pushServiceIsInert();
    void enginesFetchNothing();
    void iconPathData_data();
    void iconPathData();
    void iconNames_data();
    void iconNames();
};

// The registration must come before any harness loads RequestProbe.qml. Twenty-two routes matches
// the distinct names in everyRouteOpens_data (login, jobs, job-detail, jobs/new, risk-analysis,
// seven checklists, four reports and documents, two tools, courses, deviations, history, admin),
// so a route added or dropped fails here.
void AppFrameTest::initTestCase()
{
    qmlRegisterType<RequestProbeState>("VekRezedTest", 1, 0, "RequestProbeState");
    QCOMPARE(VekRezedApp::routeTable().size(), 22);
    QCOMPARE(VekRezedApp::title(), QStringLiteral("VEK Rezed App"));
}

// Only exact names match: a different letter case, a trailing slash, the root, an empty name and
// an unknown name each fall back to the sign-in page.
void AppFrameTest::routeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("page");
    QTest::newRow("exact") << "/jobs" << "JobsScreen";
    QTest::newRow("nested") << "/report/risk" << "RiskReportScreen";
    QTest::newRow("letter case") << "/Jobs" << "LoginScreen";
    QTest::newRow("trailing slash") << "/jobs/" << "LoginScreen";
    QTest::newRow("root") << "/" << "LoginScreen";
    QTest::newRow("empty") << "" << "LoginScreen";
    QTest::newRow("unknown") << "/settings" << "LoginScreen";
}

void AppFrameTest::routeNames()
{
    QFETCH(QString, name);
    QFETCH(QString, page);
    // onGenerateRoute gives a URL whose path ends in the page's file, for example "/report/risk"
    // gives ".../RiskReportScreen.qml".
    QVERIFY(VekRezedApp::onGenerateRoute(name).toString().endsWith("/" + page + ".qml"));
    PageHarness h;
    h.navigator()->openNamed(name);
    QVERIFY(h.waitForPage(page));
    QCOMPARE(h.navigator()->depth(), 2); // slid in on top of the first sign-in page
    // The entry keeps the name it was opened with even on a fallback, so "/Jobs" shows LoginScreen
    // yet is named "/Jobs".
    QCOMPARE(h.navigator()->current()->name(), name);
}

// argumentText is what a page's argumentLabel should show: the type name for a fitting argument,
// the same with "Ingen " in front when it is missing or of another type (StopTake5ChecklistArgs
// sent to solo-work gives "Ingen SoloWorkChecklistArgs"), and empty for routes that take none.
void AppFrameTest::everyRouteOpens_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<QString>("argumentText");
    Job job;
    job.id = 7;
    job.title = QStringLiteral("Trafo");
    const QVariant jobArg = QVariant::fromValue(job);
    QTest::newRow("/login") << "/login" << QVariant() << "";
    QTest::newRow("/jobs") << "/jobs" << QVariant() << "";
    QTest::newRow("/job-detail") << "/job-detail" << jobArg << "Job";
    QTest::newRow("/job-detail without job") << "/job-detail" << QVariant() << "Ingen Job";
    QTest::newRow("/jobs/new") << "/jobs/new" << QVariant() << "Ingen Job";
    QTest::newRow("/jobs/new edit") << "/jobs/new" << jobArg << "Job";
    QTest::newRow("/risk-analysis") << "/risk-analysis" << jobArg << "Job";
    QTest::newRow("/checklists/stop-take-5") << "/checklists/stop-take-5" << QVariant::fromValue(StopTake5ChecklistArgs{}) << "StopTake5ChecklistArgs";
    QTest::newRow("/checklists/height-work") << "/checklists/height-work" << QVariant::fromValue(HeightWorkChecklistArgs{}) << "HeightWorkChecklistArgs";
    QTest::newRow("/checklists/hot-work") << "/checklists/hot-work" << QVariant::fromValue(HotWorkChecklistArgs{}) << "HotWorkChecklistArgs";
    QTest::newRow("/checklists/lift-operations") << "/checklists/lift-operations" << QVariant::fromValue(LiftOperationsChecklistArgs{}) << "LiftOperationsChecklistArgs";
    QTest::newRow("/checklists/electrical-work") << "/checklists/electrical-work" << QVariant::fromValue(ElectricalWorkChecklistArgs{}) << "ElectricalWorkChecklistArgs";
    QTest::newRow("/checklists/confined-space") << "/checklists/confined-space" << QVariant::fromValue(ConfinedSpaceChecklistArgs{}) << "ConfinedSpaceChecklistArgs";
    QTest::newRow("/checklists/solo-work") << "/checklists/solo-work" << QVariant::fromValue(SoloWorkChecklistArgs{}) << "SoloWorkChecklistArgs";
    QTest::newRow("/checklists/solo-work wrong type") << "/checklists/solo-work" << QVariant::fromValue(StopTake5ChecklistArgs{}) << "Ingen SoloWorkChecklistArgs";
    QTest::newRow("/report") << "/report" << jobArg << "Job";
    QTest::newRow("/report/risk") << "/report/risk" << jobArg << "Job";
    QTest::newRow("/site-report") << "/site-report" << jobArg << "Job";
    QTest::newRow("/documents") << "/documents" << jobArg << "Job";
    QTest::newRow("/tools") << "/tools" << QVariant() << "";
    QTest::newRow("/tools/vek-generator") << "/tools/vek-generator" << QVariant() << "";
    QTest::newRow("/courses") << "/courses" << QVariant() << "";
    QTest::newRow("/deviations") << "/deviations" << QVariant() << "";
    QTest::newRow("/history") << "/history" << QVariant() << "";
    QTest::newRow("/admin") << "/admin" << QVariant() << "";
}

void AppFrameTest::everyRouteOpens()
{
    QFETCH(QString, name);
    QFETCH(QVariant, argument);
    QFETCH(QString, argumentText);
    PageHarness h;
    h.navigator()->openNamed(name, argument);
    // chopped(4) strips ".qml", so "JobsScreen.qml" becomes "JobsScreen", the page name the
    // harness waits for.
    const QString page = VekRezedApp::onGenerateRoute(name).fileName().chopped(4);
    QVERIFY(h.waitForPage(page));
    // Pages without an argumentLabel skip the text check.
    if (QQuickItem *label = h.find(QStringLiteral("argumentLabel")))
        QCOMPARE(label->property("text").toString(), argumentText);
}

void AppFrameTest::pushedPageGivesItsResult_data()
{
    // deletionsAtOnce chooses whether deferred deletions are flushed straight after the page
    // leaves, before the awaiting coroutine has resumed.
    QTest::addColumn<bool>("deletionsAtOnce");
    QTest::newRow("popped") << false;
    // A wait that runs deferred deletions right after the pop (QTest::qWait does, and so does a
    // nested loop): the popped entry goes before the result it gave has reached its caller.
    QTest::newRow("its entry's deletion runs first") << true;
}

void AppFrameTest::pushedPageGivesItsResult()
{
    QFETCH(bool, deletionsAtOnce);
    PageHarness h;
    QVariant result;
    bool done = false;
    // The lambda captures by reference and its task is dropped; it stays suspended in pushNamed
    // until the page goes, and result and done outlive it because the test waits on done before
    // returning.
    auto waiter = [&]() -> QCoro::Task<> {
        result = co_await h.navigator()->pushNamed(QStringLiteral("/checklists/height-work"),
                                                   QVariant::fromValue(HeightWorkChecklistArgs{}));
        done = true;
    };
    waiter();
    QVERIFY(h.waitForPage("HeightWorkChecklistScreen"));
    // The map passed to pop is the value the awaiting pushNamed resumes with.
    h.navigator()->pop(QVariantMap{{"completed", true}});
    if (deletionsAtOnce)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(done);
    QCOMPARE(result.toMap().value("completed").toBool(), true);
    // Once popped, the sign-in page it was pushed over is on top again.
    QVERIFY(h.waitForPage("LoginScreen"));
}

void AppFrameTest::documentsPageGivesTruthValue()
{
    PageHarness h;
    QVariant result;
    bool done = false;
    auto waiter = [&]() -> QCoro::Task<> {
        result = co_await h.navigator()->pushNamed(QStringLiteral("/documents"), QVariant::fromValue(Job{}));
        done = true;
    };
    waiter();
    QVERIFY(h.waitForPage("DocumentsScreen"));
    h.click(QStringLiteral("backButton"));
    QTRY_VERIFY(done);
    // Even leaving by the back button, with nothing chosen, the page answers with a bool rather
    // than an empty value.
    QCOMPARE(result.typeId(), QMetaType::Bool);
}

void AppFrameTest::removedPagesResolveWithNone_data()
{
    // The same two rows: with and without deletions flushed at once.
    pushedPageGivesItsResult_data();
}

void AppFrameTest::removedPagesResolveWithNone()
{
    QFETCH(bool, deletionsAtOnce);
    PageHarness h;
    bool done = false;
    // Starts as a valid string, so the later check for an invalid value only passes if the
    // coroutine really resumed and wrote one.
    QVariant result = QStringLiteral("unset");
    auto waiter = [&]() -> QCoro::Task<> {
        result = co_await h.navigator()->pushNamed(QStringLiteral("/jobs"));
        done = true;
    };
    waiter();
    QVERIFY(h.waitForPage("JobsScreen"));
    // Signing out: the sign-in page takes the place of everything.
    h.navigator()->pushNamedAndRemoveUntil(QStringLiteral("/login"), nullptr);
    if (deletionsAtOnce)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(done);
    QVERIFY(!result.isValid());
    QVERIFY(h.waitForPage("LoginScreen"));
    // A depth of 1 shows the first sign-in page was removed as well, not just the jobs page.
    QCOMPARE(h.navigator()->depth(), 1);
}

void AppFrameTest::bottomBarScreenHasNoTransition()
{
    PageHarness h;
    h.navigator()->pushBottomBarScreen(VekRezedApp::onGenerateRoute(QStringLiteral("/tools")));
    QQuickItem *page = h.currentPage();
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("ToolsScreen"));
    QQuickItem *stack = findItem(h.window()->contentItem(), QStringLiteral("routeStack"));
    // Not busy straight after the push: no transition is running, so the page is in place at once.
    QVERIFY(!stack->property("busy").toBool());
    h.navigator()->pushBottomBarScreen(VekRezedApp::onGenerateRoute(QStringLiteral("/courses")), true);
    QCOMPARE(h.currentPage()->objectName(), QStringLiteral("CoursesScreen"));
    // Two pushes onto the single sign-in page leave a depth of 2, not 3.
    QCOMPARE(h.navigator()->depth(), 2);
}

void AppFrameTest::tapOutsideControlsClearsFocus()
{
    PageHarness h;
    h.navigator()->pushPage(QUrl(QStringLiteral("qrc:/tests/FocusProbe.qml")));
    QVERIFY(h.waitForPage("FocusProbe"));
    QQuickItem *field = h.find(QStringLiteral("field"));
    h.clickItem(field);
    QTRY_VERIFY(field->hasActiveFocus());
    // An empty part of the page.
    h.tapAt(QPointF(h.window()->width() - 40, h.window()->height() - 40));
    QTRY_VERIFY(!field->hasActiveFocus());
    // A button, like the field, is a control that takes its own taps; the page around it is not.
    QQuickItem *button = h.find(QStringLiteral("button"));
    // controlAt holds for points on controls, the button's centre and a corner of the field, and
    // not for empty page.
    QVERIFY(FocusClearer::controlAt(h.window(), button->mapToScene(QPointF(button->width() / 2, button->height() / 2))));
    QVERIFY(FocusClearer::controlAt(h.window(), field->mapToScene(QPointF(5, 5))));
    QVERIFY(!FocusClearer::controlAt(h.window(), QPointF(h.window()->width() - 40, h.window()->height() - 40)));
    // A tap on the button while the field has the focus presses the button.
    h.clickItem(field);
    QTRY_VERIFY(field->hasActiveFocus());
    h.clickItem(button);
    // One press: a tap on a control while the field has focus reaches the control instead of only
    // clearing the focus.
    QTRY_COMPARE(h.currentPage()->property("presses").toInt(), 1);
    // A tap on the field itself keeps it editing.
    h.clickItem(field);
    QTRY_VERIFY(field->hasActiveFocus());
    h.clickItem(field);
    // The pause gives a queued focus change time to happen, so the check below would catch a
    // delayed clear.
    QTest::qWait(50);
    QVERIFY(field->hasActiveFocus());
}

namespace {

// The popup item (the dialog's own box) that an item of a dialog lies in.
QQuickItem *popupItemOf(QQuickItem *item)
{
    // Climbs parentItem until a QQuickPopupItem; returns null for an item that lies in no popup.
    while (item && !item->inherits("QQuickPopupItem"))
        item = item->parentItem();
    return item;
}

} // namespace

// While a dialog is open the frame's tap rule rests: a tap on the dialog's text, just as it
// opens and still fades in, leaves the focus (and so a press under way) on the dialog's button.
void AppFrameTest::tapsInsideDialogKeepItsFocus()
{
    PageHarness h;
    h.navigator()->pushPage(QUrl(QStringLiteral("qrc:/tests/FocusProbe.qml")));
    QVERIFY(h.waitForPage("FocusProbe"));
    QQuickItem *page = h.currentPage();
    h.click(QStringLiteral("askButton"));
    QTRY_VERIFY(h.isShown(QStringLiteral("confirmDialogConfirm"), false));
    QQuickItem *confirm = h.find(QStringLiteral("confirmDialogConfirm"), false);
    QQuickItem *box = popupItemOf(confirm);
    QVERIFY(box);
    confirm->forceActiveFocus(Qt::MouseFocusReason);
    QVERIFY(confirm->hasActiveFocus());
    // A point 12 pixels below the top of the dialog's box at its centre, on the title and off
    // every control, as the next check confirms.
    const QPointF onTitle = box->mapToScene(QPointF(box->width() / 2, 12));
    QVERIFY(!FocusClearer::controlAt(h.window(), onTitle));
    // Calls the tap rule directly with the page, the way a tap outside controls would.
    FocusClearer::tapped(h.window(), onTitle, page);
    QVERIFY(confirm->hasActiveFocus());
    h.clickItem(confirm);
    QTRY_VERIFY(!h.isShown(QStringLiteral("confirmDialogConfirm"), false));
    // The pressed confirm button records a single "ja" answer.
    QCOMPARE(page->property("answers").toStringList(), QStringList{QStringLiteral("ja")});
}

void AppFrameTest::snackBarAboveOpenDialog_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("withAction"); // the bar carries an action button, tapped first
    QTest::newRow("confirm") << QStringLiteral("confirmDialogConfirm") << QStringLiteral("ja") << false;
    QTest::newRow("cancel") << QStringLiteral("confirmDialogCancel") << QStringLiteral("nei") << false;
    QTest::newRow("bar action, then confirm") << QStringLiteral("confirmDialogConfirm") << QStringLiteral("ja") << true;
}

// A message raised while a dialog is open is drawn above the dialog and its veil, inside the
// window; the dialog still takes its taps and keys, as does the bar's own button.
void AppFrameTest::snackBarAboveOpenDialog()
{
    QFETCH(QString, button);
    QFETCH(QString, answer);
    QFETCH(bool, withAction);
    PageHarness h;
    h.navigator()->pushPage(QUrl(QStringLiteral("qrc:/tests/FocusProbe.qml")));
    QVERIFY(h.waitForPage("FocusProbe"));
    QQuickItem *page = h.currentPage();
    h.click(QStringLiteral("askButton"));
    QTRY_VERIFY(h.isShown(button, false));
    QQuickItem *target = h.find(button, false);
    QQuickItem *box = popupItemOf(target);
    QVERIFY(box);

    const QString text = QStringLiteral("Skriv inn navn før du legger til signatur.");
    int actions = 0;
    if (withAction)
        h.navigator()->showSnackBarWithAction(text, QStringLiteral("Angre"), [&actions] { ++actions; });
    else
        h.navigator()->showSnackBar(text, 60'000);
    // The bar must be drawn above both the button to be tapped and the dialog's whole box.
    QTRY_VERIFY(h.snackBarShownAbove(text, target));
    QVERIFY(h.snackBarShownAbove(text, box));
    // Above the veil as well: it lies beside the dialog's box in the popups' layer.
    for (QQuickItem *sibling : box->parentItem()->childItems())
        QVERIFY(sibling == box || drawnAbove(h.find(QStringLiteral("snackBar"), false), sibling));

    if (withAction) {
        h.click(QStringLiteral("snackBarAction"));
        QTRY_COMPARE(actions, 1);
        QVERIFY(h.isShown(button, false)); // the dialog stays open
    }
    h.clickItem(target);
    QTRY_VERIFY(!h.isShown(button, false));
    // One answer per dialog: the bar took none of the taps meant for the dialog.
    QCOMPARE(page->property("answers").toStringList(), QStringList{answer});

    // And a dialog answered by key while a message shows.
    h.click(QStringLiteral("askButton"));
    QTRY_VERIFY(h.isShown(button, false));
    h.navigator()->showSnackBar(text, 60'000);
    QTRY_VERIFY(h.snackBarShownAbove(text, h.find(button, false)));
    // Escape closes the dialog as a cancel, adding "nei" after the first answer.
    QTest::keyClick(h.window(), Qt::Key_Escape);
    QTRY_VERIFY(!h.isShown(button, false));
    QCOMPARE(page->property("answers").toStringList(), (QStringList{answer, QStringLiteral("nei")}));
}

void AppFrameTest::pageClosedWhileRequestRuns()
{
    ServerFixture fx;
    StandinResponse slow = StandinResponse::json(Json{{"text", "sent"}});
    // Held replies wait in the server until releaseHeld is called.
    slow.held = true; // kept back until the page is gone, however slow the machine
    fx.server.script("GET", "/slow", slow);
    // The counters are static and shared across tests, so they start from zero here.
    RequestProbeState::finishedLoads = 0;
    RequestProbeState::resumedAfterClose = 0;
    {
        PageHarness h;
        h.navigator()->pushPage(QUrl(QStringLiteral("qrc:/tests/RequestProbe.qml")));
        QVERIFY(h.waitForPage("RequestProbe"));
        QPointer<QObject> probe = h.currentPage()->findChild<QObject *>(QStringLiteral("probeState"));
        QVERIFY(probe);
        // Waits until the request has reached the server and is held there, so the pop below
        // happens mid-request.
        QTRY_COMPARE(fx.server.requests().size(), 1);
        QTRY_COMPARE(fx.server.heldCount(), 1);
        h.navigator()->pop();
        QVERIFY(h.waitForPage("LoginScreen"));
        // The QPointer turns null once the popped page's objects, the probe among them, are
        // deleted.
        QTRY_VERIFY(!probe);
        // Released only after deletion, so the coroutine resumes on a deleted object.
        fx.server.releaseHeld();
        QTRY_COMPARE(RequestProbeState::resumedAfterClose, 1);
    }
    // No load finished, even after the harness itself is gone: the late reply wrote nothing.
    QCOMPARE(RequestProbeState::finishedLoads, 0);
}

// An action notes the page its object lies in, not whichever page is on top when it asks.
void AppFrameTest::ownPageIsTheRouteAnObjectLiesIn()
{
    ServerFixture fx;
    fx.server.script("GET", "/slow", StandinResponse::json(Json{{"text", "sent"}}), -1);
    PageHarness h;
    h.navigator()->pushPage(QUrl(QStringLiteral("qrc:/tests/RequestProbe.qml")));
    QVERIFY(h.waitForPage("RequestProbe"));
    QPointer<QObject> probe = h.currentPage()->findChild<QObject *>(QStringLiteral("probeState"));
    QVERIFY(probe);
    // OwnPage notes the page the object lies in; it is current while that page is on top.
    QVERIFY(OwnPage(probe).isCurrent());
    h.navigator()->pushPage(QUrl(QStringLiteral("qrc:/tests/FocusProbe.qml")));
    QVERIFY(h.settle());
    const OwnPage noted(probe);
    QVERIFY(!noted.isCurrent());
    // The noted page also gives back the navigator that owns it.
    QCOMPARE(noted.navigator(), h.navigator());
    h.navigator()->pop();
    QVERIFY(h.waitForPage("RequestProbe"));
    // Current again once the pushed page is popped, since it tracks the probe's own page.
    QVERIFY(noted.isCurrent());
    h.navigator()->pop();
    QVERIFY(h.waitForPage("LoginScreen"));
    QTRY_VERIFY(!noted.isCurrent()); // its page is gone
}

void AppFrameTest::pushServiceIsInert()
{
    // initialize is awaited three times to show that repeated calls do no harm; after dispose
    // nothing is subscribed.
    auto &service = PushNotificationsService::instance();
    for (int i = 0; i < 3; ++i)
        await(service.initialize());
    service.dispose();
    QVERIFY(!service.subscribed());
    await(IosLocalAlerts::showSoloWorkActivated(QStringLiteral("Kari"), QStringLiteral("Alenearbeid")));
}

// The window's engine (the program's, the harness's and the screenshot tool's alike) fetches no
// address: a picture or a request from a page reaches nothing, while a local picture still shows.
void AppFrameTest::enginesFetchNothing()
{
    // Listens on an address and counts connections, so any fetch from the engine would show.
    ProbeListener probe;
    QTemporaryDir folder;
    QImage local(4, 4, QImage::Format_RGB32);
    local.fill(Qt::red);
    const QString localPath = folder.filePath(QStringLiteral("lokal.png"));
    QVERIFY(local.save(localPath));
    PageHarness harness;
    QQmlComponent component(&harness.engine());
    // %1 is the listener's address, given to one picture with ".png" added and to the request; %2
    // is the local file's URL.
    component.setData(QStringLiteral(R"(
import QtQuick
Item {
    property string requestState: "unsent"
    Image { objectName: "remote"; source: "%1.png" }
    Image { objectName: "local"; source: "%2" }
    Component.onCompleted: {
        const request = new XMLHttpRequest()
        request.onreadystatechange = function() {
            if (request.readyState === XMLHttpRequest.DONE)
                requestState = "done " + request.status
        }
        request.open("GET", "%1")
        request.send()
    }
})")
                          .arg(probe.url(), QUrl::fromLocalFile(localPath).toString())
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/tests/EngineProbe.qml")));
    // The refused picture says so once.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("EngineProbe\\.qml.*Image.*refused")));
    std::unique_ptr<QObject> item(component.create());
    QVERIFY2(item, qPrintable(component.errorString()));
    auto *remote = item->findChild<QObject *>(QStringLiteral("remote"));
    auto *shown = item->findChild<QObject *>(QStringLiteral("local"));
    QTRY_COMPARE(remote->property("status").toInt(), 3); // Image.Error
    QTRY_COMPARE(shown->property("status").toInt(), 1);  // Image.Ready
    // "done 0" means the request finished with status 0: no answer came back from anywhere.
    QTRY_COMPARE(item->property("requestState").toString(), QStringLiteral("done 0"));
    // A pause so that a late connection would still be counted before the check for none.
    QTest::qWait(200);
    QCOMPARE(probe.connections(), 0);
}

// pathData joins the d attributes of paths in document order with one space. Only an attribute
// named exactly d counts, so data-d and an id of "d" are ignored. A path cut off at the end is
// dropped, and an empty path or none gives empty text.
void AppFrameTest::iconPathData_data()
{
    QTest::addColumn<QString>("svg");
    QTest::addColumn<QString>("data");
    const QString head = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">");
    QTest::newRow("one path") << head + "<path d=\"M3 3h18v18H3z\"/></svg>" << "M3 3h18v18H3z";
    QTest::newRow("paths in order") << head + "<path d=\"M1 1h2\"/><path fill-rule=\"evenodd\" d=\"M5 5h2\"/></svg>"
                                    << "M1 1h2 M5 5h2";
    QTest::newRow("other line") << head + "<path\n\td=\"M2 2v4\"/></svg>" << "M2 2v4";
    QTest::newRow("only whole names") << head + "<g data-d=\"M9 9\" id=\"d\"><path d=\"M4 4\"/></g></svg>" << "M4 4";
    QTest::newRow("empty") << head + "<path d=\"\"/></svg>" << "";
    QTest::newRow("no path") << head + "<circle cx=\"12\" cy=\"12\" r=\"4\"/></svg>" << "";
    QTest::newRow("cut off") << head + "<path d=\"M1 1h2\"/><path d=\"M5 5" << "M1 1h2";
}

void AppFrameTest::iconPathData()
{
    QFETCH(QString, svg);
    QFETCH(QString, data);
    QCOMPARE(Icons::pathData(svg), data);
}

void AppFrameTest::iconNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("known");
    QTest::newRow("icon") << "link" << true;
    QTest::newRow("with underscore") << "visibility_off" << true;
    QTest::newRow("unknown") << "no_such_icon" << false;
    QTest::newRow("empty") << "" << false;
    // Anything outside the plain known names, a relative path or a trailing line break among them,
    // is unknown.
    QTest::newRow("other folder") << "../icons/link" << false;
    QTest::newRow("trailing line break") << "link\n" << false;
}

void AppFrameTest::iconNames()
{
    QFETCH(QString, name);
    QFETCH(bool, known);
    // Each unknown name logs "Unknown icon: " followed by the name, which is expected here.
    if (!known)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Unknown icon: ") + name));
    // pathOf gives non-empty data exactly for known names.
    QCOMPARE(!Icons::pathOf(name).isEmpty(), known);
}

VEK_TEST_MAIN(AppFrameTest)
#include "tst_app_frame.moc"
