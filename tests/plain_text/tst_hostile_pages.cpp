// Every page against a server whose texts carry markup, an entity and a 2,000-letter word (the
// stand-in's hostile mode): no page crashes or warns, every such text shows as written (plain, the
// entity as its five characters), and nothing fetches the picture the texts name. The two pickers
// that crashed on an ABRA title or phase naming a picture are opened as well.

#include "DemoData.h"
#include "FakePlatformServices.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "PlainTextWalk.h"
#include "services/jobs/AbraApi.h"
#include "TestSupport.h"
#include "VekRezedApp.h"

#include "config/Durations.h"
#include "models/ChecklistArgs.h"
#include "models/Job.h"
#include "services/auth/AuthSession.h"
#include "services/jobs/OfflineJobStore.h"

#include <QFile>
#include <QHash>
#include <QQmlComponent>
#include <QQuickItem>
#include <algorithm>
#include <functional>
#include <QTest>
#include <QUrl>

using namespace vek;
using namespace vek::test;

namespace {

// A hostile stand-in with the demo administrator signed in, and the address its texts' pictures name.
struct HostileServer
{
    explicit HostileServer(int user = 1)
    {
        // The ABRA client's process-wide lists belong to the server of an earlier case.
        AbraApi::clearCaches();
        fx.server.setHostile(probe.url());
        fx.signIn(user);
    }
    TempHome home;
    // A control of Qt's that reads a hostile text as markup fails the walk instead of crashing.
    ContextsForItemsMadeInCpp contexts;
    // The desktop's file picker: a test chooses a file of its own (see act's "choose").
    FakePlatformServices platform;
    // Hostile answers are long (every text some 2,000 letters longer): the usual time-outs.
    TimeoutScale timeouts{1.0};
    ServerFixture fx;
    ProbeListener probe;
};

QString pageOf(const QString &route)
{
    return VekRezedApp::onGenerateRoute(route).fileName().chopped(4);
}

} // namespace

class TestHostilePages : public QObject
{
    Q_OBJECT
    static inline QtMessageHandler s_previousHandler = nullptr;

private slots:
    void initTestCase()
    {
        durations::setScale(0.01);
        // The walk's rich text area asks for the picture its text names, and the engine's network
        // refuses it, with a warning that may come as late as the next row: that refusal is the
        // rule at work, not a fault of the row.
        s_previousHandler = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (type == QtWarningMsg && text.endsWith(QLatin1String("QML TextArea: refused")))
                return;
            s_previousHandler(type, context, text);
        });
    }
    void cleanup() { AuthSession::reset(); }

    // The walk itself: each control of Qt's that draws a text it is given, fed a hostile text, is
    // named by the walk (a Button's label too, which Qt makes without a QML context and which
    // crashed laying out a picture tag), and a plain text is not.
    void walkNamesEachControlReadingMarkup_data()
    {
        QTest::addColumn<QString>("qml");   // inside an Item whose `hostile` holds the hostile text
        QTest::addColumn<QString>("named"); // how the faulty item's path ends; "" when none is
        QTest::newRow("button") << "Button { objectName: \"control\"; text: hostile }"
                                << "control/QQuickIconLabel/label";
        QTest::newRow("check box") << "CheckBox { objectName: \"control\"; text: hostile }" << "control/QQuickText";
        QTest::newRow("radio button") << "RadioButton { objectName: \"control\"; text: hostile }" << "control/QQuickText";
        QTest::newRow("switch") << "Switch { objectName: \"control\"; text: hostile }" << "control/QQuickText";
        QTest::newRow("group box title") << "GroupBox { objectName: \"control\"; title: hostile }" << "control/QQuickText";
        QTest::newRow("check delegate") << "CheckDelegate { objectName: \"control\"; text: hostile }"
                                        << "control/QQuickIconLabel/label";
        QTest::newRow("placeholder") << "TextField { objectName: \"control\"; placeholderText: hostile }"
                                     << "control/QQuickPlaceholderText";
        QTest::newRow("tumbler") << "Tumbler { objectName: \"control\"; model: [hostile] }" << "/QQuickText";
        QTest::newRow("tooltip shown by a call")
            << "Item { Component.onCompleted: ToolTip.show(hostile, 600000) }" << "QQuickOverlay/QQuickPopupItem/QQuickText";
        QTest::newRow("submenu title")
            << "Menu { id: menu; Menu { title: hostile } }\nComponent.onCompleted: menu.open()"
            << "QQuickOverlay/QQuickPopupItem/QQuickListView/QQuickItem/MenuItem/QQuickIconLabel/label";
        QTest::newRow("text of the default format") << "Text { objectName: \"control\"; text: hostile }" << "control";
        QTest::newRow("rich text area")
            << "TextArea { objectName: \"control\"; text: hostile; textFormat: TextEdit.RichText }" << "control";
        QTest::newRow("plain text") << "Text { text: hostile; textFormat: Text.PlainText }" << "";
        // Styled, yet every piece escaped: only the link's anchor is markup.
        QTest::newRow("link text") << "PlainLinkText { runs: [{ text: hostile, link: false }, { text: hostile, link: true }] }"
                                   << "";
    }
    void walkNamesEachControlReadingMarkup()
    {
        QFETCH(QString, qml);
        QFETCH(QString, named);
        ContextsForItemsMadeInCpp contexts;
        ProbeListener probe;
        PageHarness harness;
        QQmlComponent component(&harness.engine());
        component.setData(QStringLiteral("import QtQuick\nimport QtQuick.Controls\nimport VekRezed.Widgets\n"
                                         "Item {\nproperty string hostile\n%1\n}")
                              .arg(qml).toUtf8(),
                          QUrl(QStringLiteral("qrc:/walk/Fixture.qml")));
        // In the window before it completes: a tooltip or menu opened then has a window to open in.
        QObject *made = component.beginCreate(harness.engine().rootContext());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *item = qobject_cast<QQuickItem *>(made);
        QVERIFY(item);
        item->setParentItem(harness.window()->contentItem());
        item->setProperty("hostile", QStringLiteral("Melding") + StandinServer::hostileSuffix(probe.url()));
        component.completeCreate();
        QTRY_VERIFY(walkHostileTexts(harness.window()).shown > 0);
        QVERIFY(harness.waitForFrame());
        const HostileTextWalk walked = walkHostileTexts(harness.window());
        if (named.isEmpty()) {
            QVERIFY2(walked.faults.isEmpty(), qPrintable(walked.faults.join(u'\n')));
        } else {
            QCOMPARE(walked.faults.size(), 1);
            QVERIFY2(walked.faults.first().contains(named + QStringLiteral(" (textFormat ")), qPrintable(walked.faults.first()));
        }
        QCOMPARE(probe.connections(), 0);
        delete item;
    }

    // The pickers whose entries are server texts, opened: ABRA phases and titles name a picture.
    // They run before the tour of every route.
    void abraPhasePickerShowsHostileEntriesAsWritten()
    {
        HostileServer server;
        {
            PageHarness harness;
            harness.navigator()->openNamed(QStringLiteral("/tools/vek-generator"));
            QVERIFY(harness.waitForPage(QStringLiteral("VekGeneratorScreen")));
            // The tiles take taps once the saved work has been read.
            QTRY_VERIFY_WITH_TIMEOUT(harness.isShown(QStringLiteral("documentTile_risk_assessment"))
                                         && harness.isEnabled(QStringLiteral("documentTile_risk_assessment")), 60'000);
            QQuickItem *tile = harness.find(QStringLiteral("documentTile_risk_assessment"));
            QQuickItem *area = findItem(tile, QStringLiteral("documentTileArea"));
            QVERIFY(area);
            scrollIntoView(area);
            QVERIFY(harness.waitForFrame());
            harness.clickItem(area);
            // The sheet's filters show once the ABRA library is read: long, hostile texts take a while
            // on a slow machine.
            QTRY_VERIFY_WITH_TIMEOUT(harness.isShown(QStringLiteral("abraPhaseFilterBox"), false), 60'000);
            openPicker(harness, QStringLiteral("abraPhaseFilterBox"), QStringLiteral("Utf"));
            checkShown(harness, server.probe, QStringLiteral("abraPhaseFilterBox"));
        }
    }

    void usedAbraPickerShowsHostileEntriesAsWritten()
    {
        HostileServer server;
        {
            PageHarness harness;
            harness.navigator()->openNamed(QStringLiteral("/admin"));
            QVERIFY(harness.waitForPage(QStringLiteral("AdminScreen")));
            QObject *state = harness.currentPage()->findChild<QObject *>(QStringLiteral("adminState"));
            QVERIFY(state);
            // The page chooses its first area once the user's rights are read; then "Statistikk".
            QTRY_VERIFY_WITH_TIMEOUT(harness.isShown(QStringLiteral("adminAreaDropdown"))
                                         && !harness.isShown(QStringLiteral("adminBodySpinner")), 60'000);
            QVERIFY(QMetaObject::invokeMethod(state, "setTab", Q_ARG(int, 4)));
            QTRY_VERIFY_WITH_TIMEOUT(harness.isShown(QStringLiteral("usedAbraDropdown")), 60'000);
            QTRY_VERIFY_WITH_TIMEOUT(harness.find(QStringLiteral("usedAbraDropdown"))->property("count").toInt() > 1, 60'000);
            openPicker(harness, QStringLiteral("usedAbraDropdown"), QString());
            checkShown(harness, server.probe, QStringLiteral("usedAbraDropdown"));
        }
    }

    void everyRouteShowsHostileTextsAsWritten_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("argument"); // "job", a checklist's kind, or ""
        QTest::addColumn<QString>("shownIn");  // the page's item that shows texts of the server once loaded
        QStringList routes;
        for (const auto &[name, url] : VekRezedApp::routeTable())
            routes << name;
        const QStringList withJob{"/job-detail", "/jobs/new", "/risk-analysis", "/report", "/report/risk",
                                  "/site-report", "/documents"};
        // The other pages (the sign-in page, the tools, the checklists, the generator) show no texts of
        // the server before the user acts.
        const QHash<QString, QString> shownIn{
            {"/jobs", "jobList"}, {"/job-detail", "detailScroll"}, {"/jobs/new", "jobFormCard"},
            // The report menu: the job's title, customer and number above its cards.
            {"/report", "headingLine"},
            // The risk report: the signers' names.
            {"/risk-analysis", "riskAnalysisScroll"}, {"/report/risk", "signatureSection"},
            {"/site-report", "reportScroll"}, {"/documents", "documentsGrid"}, {"/courses", "ownCoursesList"},
            {"/deviations", "messageList"}, {"/history", "historyList"}, {"/admin", "adminAreaContent"}};
        for (const QString &route : routes) {
            const QString argument = withJob.contains(route) ? QStringLiteral("job")
                                     : route.startsWith(u"/checklists/") ? route.mid(12) : QString();
            QTest::newRow(qPrintable(route)) << route << argument << shownIn.value(route);
        }
        QCOMPARE(routes.size(), 22); // a new route is opened here as well
    }
    void everyRouteShowsHostileTextsAsWritten()
    {
        QFETCH(QString, route);
        QFETCH(QString, argument);
        QFETCH(QString, shownIn);
        HostileServer server;
        PageHarness harness;
        harness.navigator()->openNamed(route, argumentFor(argument));
        QVERIFY(harness.waitForPage(pageOf(route)));
        checkShown(harness, server.probe, shownIn);
    }

    // Everything a page opens from a row or a button: its dialogs, sheets, drawers, menus and
    // pickers, and every area of the admin page. Each step waits for what it acts on to show.
    void everyDialogMenuAndAreaShowsHostileTextsAsWritten_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QStringList>("steps"); // see act(); each is followed by a walk
        QTest::addColumn<QString>("shownIn");   // the popup or item that shows texts of the server at the end
        QTest::addColumn<int>("user");          // the demo user signed in
        // By default the popup the last "open" step waited for; "" when what is open shows no texts
        // of the server.
        const auto row = [](const char *name, const char *route, const char *argument, const QStringList &steps,
                            const char *shownIn = "opened", int user = 1) {
            QString shown = QString::fromLatin1(shownIn);
            for (qsizetype i = steps.size() - 1; shown == u"opened" && i >= 0; --i) {
                if (steps.at(i).startsWith(u"open "))
                    shown = steps.at(i).mid(5);
            }
            QTest::newRow(name) << QString::fromLatin1(route) << QString::fromLatin1(argument) << steps << shown << user;
        };
        // The admin page's areas, each with the dialogs its rows open.
        const QString areas = QStringLiteral("users courses links abra statistics notices site-report guests "
                                             "document-defaults ai instructions");
        int area = 0;
        for (const QString &name : areas.split(u' ')) {
            const QString step = QStringLiteral("call adminState setTab %1").arg(area++);
            QTest::newRow(qPrintable(QStringLiteral("admin area ") + name))
                << QStringLiteral("/admin") << QString() << QStringList{QStringLiteral("wait adminAreaDropdown"), step}
                // The rules show codes, no texts.
                << (name != u"ai" && name != u"site-report" ? QStringLiteral("adminAreaContent") : QString()) << 1;
        }
        const QString admin = QStringLiteral("wait adminAreaDropdown");
        row("admin user delete", "/admin", "", {admin, "call adminState setTab 0", "tap userCard_3",
                                                "tap deleteUserButton", "open adminQuestion"});
        row("admin course rename", "/admin", "", {admin, "call adminState setTab 1", "tap adminCourse_0>editCourse",
                                                  "open adminCourseRename"});
        row("admin course delete", "/admin", "", {admin, "call adminState setTab 1", "tap adminCourse_0>deleteCourse",
                                                  "open courseDeleteQuestion"});
        row("admin user picker", "/admin", "", {admin, "call adminState setTab 1", "idle", "tap courseUserSearch",
                                                "open adminUserPicker"});
        row("admin link edit", "/admin", "", {admin, "call adminState setTab 2", "tap link_0>editRecord", "open adminCodeEditor"},
            ""); // codes and an address, no texts
        row("admin link delete", "/admin", "", {admin, "call adminState setTab 2", "tap link_0>deleteRecord",
                                                "open linksDeleteQuestion"});
        row("admin abra import", "/admin", "", {admin, "call adminState setTab 3", "tap newAbraButton",
                                                "open abraImportDialog"}, "");
        row("admin abra metadata", "/admin", "", {admin, "call adminState setTab 3", "tap editAbraButton",
                                                  "open abraMetadataDialog"});
        row("admin abra delete", "/admin", "", {admin, "call adminState setTab 3", "tap deleteAbraButton",
                                                "open adminQuestion"});
        row("admin notice delete", "/admin", "", {admin, "call adminState setTab 5", "tap deleteNoticeButton",
                                                  "open adminQuestion"});
        row("admin site report rule edit", "/admin", "", {admin, "call adminState setTab 6", "tap editSiteReportRule",
                                                          "open adminCodeEditor"}, "");
        row("admin site report rule delete", "/admin", "", {admin, "call adminState setTab 6", "tap deleteSiteReportRule",
                                                            "open siteReportDeleteQuestion"}, "");
        row("admin guest delete", "/admin", "", {admin, "call adminState setTab 7", "tap deleteInviteButton",
                                                 "open adminQuestion"});
        row("admin instruction edit", "/admin", "", {admin, "call adminState setTab 10", "tap instruction_0>editRecord",
                                                     "open adminCodeEditor"}, "");
        row("admin instruction delete", "/admin", "", {admin, "call adminState setTab 10",
                                                       "tap instruction_0>deleteRecord", "open instructionsDeleteQuestion"});
        // The job list: the user's drawer.
        row("job list drawer", "/jobs", "", {"tap avatarButton", "open userDrawer"}, "");
        // The job page: sharing, inviting, archiving, deleting.
        row("share choice", "/job-detail", "job", {"tap shareJobButton", "open shareChoiceDialog"}, "");
        row("share internally", "/job-detail", "job", {"tap shareJobButton", "tap shareInternalCard",
                                                       "open internalShareDialog", "pick shareUserBox"}, "shareUserBox");
        row("invite guest", "/job-detail", "job", {"tap shareJobButton", "tap shareGuestCard", "open inviteGuestDialog"}, "");
        row("archive job", "/job-detail", "job", {"tap archiveJobButton", "open archiveJobDialog"});
        // The server's refusal, its detail shown in the snack bar.
        row("archive job refused", "/job-detail", "job", {"refuse POST /jobs/1/archive", "tap archiveJobButton",
                                                          "open archiveJobDialog", "tap confirmDialogConfirm", "wait snackBar"},
            "snackBar");
        row("delete job", "/job-detail", "job", {"tap deleteJobButton", "open deleteJobDialog"});
        // Turning the offline pack off asks first: the pack is fetched, then the same button turns it off.
        row("offline confirmation", "/job-detail", "job", {"tap offlinePrimaryButton", "wait offlineDownloadedChip",
                                                           "tap offlinePrimaryButton", "open offlineConfirmDialog"}, "");
        // Syncing a pack with an unsent edit once the session ran out asks to sign in again. The
        // dialog is filled from this computer (address, e-mail): the server's only text in it is a
        // refused sign-in's detail.
        row("offline sign-in", "/job-detail", "job", {"tap offlinePrimaryButton", "wait offlineDownloadedChip", "unsent 1",
                                                      "expire", "tap offlineSyncButton", "open offlineLoginDialog",
                                                      "type reloginPasswordField feil", "tap reloginSubmitButton",
                                                      "wait reloginError"},
            "reloginError");
        // The job list: leaving a job the demo worker was invited to, the password dialog from the drawer.
        row("leave job", "/jobs", "", {"tap leaveJobButton", "open leaveJobDialog"}, "opened", 3);
        row("change password", "/jobs", "", {"tap avatarButton", "open userDrawer", "tap changePasswordButton",
                                             "open changePasswordDialog"}, "");
        // A wrong current password: the server's detail under the fields.
        row("change password refused", "/jobs", "", {"tap avatarButton", "open userDrawer", "tap changePasswordButton",
                                                     "open changePasswordDialog", "type currentPasswordInput feil-passord",
                                                     "type newPasswordInput nyttpassord1",
                                                     "type confirmPasswordInput nyttpassord1", "tap savePasswordButton",
                                                     "wait passwordErrorText"},
            "passwordErrorText");
        // The documents' rows: renaming, deleting, moving.
        row("document rename", "/documents", "job", {"tap renameButton", "open renameDialog"});
        row("document delete", "/documents", "job", {"tap deleteButton", "open deleteDialog"});
        row("document move", "/documents", "job", {"tap moveButton", "open moveDialog"});
        // The risk analysis: its ABRA and phase pickers and the signature dialog.
        row("risk analysis abra picker", "/risk-analysis", "job", {"pick abraPicker"}, "abraPicker");
        row("risk analysis phase picker", "/risk-analysis", "job", {"tap filterToggle", "pick phasePickerBox"},
            "phasePickerBox");
        // No text of the server: its name field starts empty and its refusals are the program's own.
        row("risk analysis signature", "/risk-analysis", "job", {"tap addSignatureButton", "open signatureDialog"}, "");
        // The reports' export dialogs: their recipient search lists the server's users by name (the
        // addresses are data, never hostile). The site report's asks for e-mail delivery first.
        row("site report export", "/site-report", "job", {"tap generateReportButton", "open generateSiteReportDialog",
                                                          "tap deliveryEmail", "type recipientSearchField a"},
            "recipientSearchResults");
        row("risk report export", "/report/risk", "job", {"tap generatePdfButton", "open generateRiskReportDialog",
                                                          "type recipientSearchField a"},
            "recipientSearchResults");
        // Approving a checklist asks first (its question is opened as a filled-in checklist would).
        row("checklist approval", "/checklists/solo-work", "solo-work", {"idle", "call approveDialog open",
                                                                          "open approveDialog"}, "");
        // The PSI board, shown once the documents page is turned to the board.
        row("psi board", "/documents", "job", {"tap titleToggle", "tap psiBoardBar", "open psiDialog"});
        // Solo work: the contact search, with the server's matches.
        row("solo work contact search", "/checklists/solo-work", "solo-work", {"tap contactField", "open contactSearchDialog",
                                                                               "type contactSearchField a"});
        // The tools page's link dialogs, and restoring from the history.
        row("tools useful links", "/tools", "", {"tap usefulLinksCard", "open toolLinksDialog"});
        row("tools instructions", "/tools", "", {"tap instructionsCard", "open toolLinksDialog"});
        row("history restore", "/history", "", {"tap historyRestoreButton", "open historyRestoreDialog"});
        // The courses page: renaming and deleting a course, choosing a managed user.
        row("course edit", "/courses", "", {"tap courseEdit", "open courseEditDialog"});
        row("course delete", "/courses", "", {"tap courseEdit", "open courseEditDialog", "tap courseEditDelete",
                                              "open courseDeleteDialog"});
        row("course user picker", "/courses", "", {"tap managedCoursesToggle", "tap managedUserField",
                                                   "open userPickerDialog"});
        // A certificate's name is asked for once its file is chosen: a file name is outside text too.
        row("course upload name", "/courses", "", {"choose Kurs <b>fet &amp; Langtord.pdf", "tap uploadCourse",
                                                   "open uploadNameDialog", "shows uploadNameDialog"});
        // The generator: a document's sheet (no server texts before an ABRA is chosen) and its ABRA menu.
        row("generator sheet", "/tools/vek-generator", "", {"tap documentTile_risk_assessment>documentTileArea",
                                                            "open documentSheet"}, "");
        row("generator abra menu", "/tools/vek-generator", "", {"tap documentTile_risk_assessment>documentTileArea",
                                                                "open documentSheet", "tap abraMenuSearch", "wait abraMenu"},
            "abraMenu");
        // An ABRA chosen from the menu is added as a card, whose "Åpne" opens its point dialog.
        row("generator abra points", "/tools/vek-generator", "",
            {"tap documentTile_risk_assessment>documentTileArea", "open documentSheet", "tap abraMenuSearch",
             "tap abraMenuEntry_*", "tap abraCard_*>abraCardOpen", "open abraPointDialog", "shows abraPointDialog"});
        // "Generer" asks where the documents go; saved in a project, the user's projects are listed.
        row("generator delivery", "/tools/vek-generator", "",
            {"tap documentTile_vek_program>documentTileArea", "open documentSheet", "tap sheetUseButton", "closed documentSheet",
             "type footer_project_nameInput Trafo Nord",
             "type footer_project_idInput 4711", "type footer_customerInput Nettselskapet", "tap generateButton",
             "open deliveryDialog", "tap deliveryProject", "wait deliveryJob_1", "shows deliveryDialog"});
    }
    void everyDialogMenuAndAreaShowsHostileTextsAsWritten()
    {
        QFETCH(QString, route);
        QFETCH(QString, argument);
        QFETCH(QStringList, steps);
        QFETCH(QString, shownIn);
        QFETCH(int, user);
        HostileServer server(user);
        PageHarness harness;
        harness.navigator()->openNamed(route, argumentFor(argument));
        QVERIFY(harness.waitForPage(pageOf(route)));
        for (const QString &step : steps) {
            act(harness, server, step);
            if (QTest::currentTestFailed())
                return;
            // What the step opened or changed (a drawer, a sheet, a snack bar after an action), as it
            // is now: a fault that goes away later still counts.
            walkOnce(harness, server.probe, step);
            if (QTest::currentTestFailed())
                return;
        }
        checkShown(harness, server.probe, shownIn);
    }

private:
    static QVariant argumentFor(const QString &kind)
    {
        if (kind == u"job")
            return QVariant::fromValue(listedJob(1));
        if (kind == u"stop-take-5")
            return QVariant::fromValue(StopTake5ChecklistArgs{});
        if (kind == u"height-work")
            return QVariant::fromValue(HeightWorkChecklistArgs{});
        if (kind == u"hot-work")
            return QVariant::fromValue(HotWorkChecklistArgs{});
        if (kind == u"lift-operations")
            return QVariant::fromValue(LiftOperationsChecklistArgs{});
        if (kind == u"electrical-work")
            return QVariant::fromValue(ElectricalWorkChecklistArgs{});
        if (kind == u"confined-space")
            return QVariant::fromValue(ConfinedSpaceChecklistArgs{});
        if (kind == u"solo-work") {
            SoloWorkChecklistArgs args;
            args.jobId = 1;
            args.baseName = QStringLiteral("Alenearbeid");
            args.displayName = QStringLiteral("Alenearbeid - 1");
            return QVariant::fromValue(args);
        }
        return {};
    }

    // Opens the picker's list; an entry starting with `entry` (any when empty) holds the hostile mark.
    static void openPicker(PageHarness &harness, const QString &name, const QString &entry)
    {
        QQuickItem *box = harness.find(name, false);
        QVERIFY(box);
        scrollIntoView(box);
        QVERIFY(harness.waitForFrame());
        harness.clickItem(box);
        QObject *popup = box->property("popup").value<QObject *>();
        QVERIFY(popup);
        QTRY_VERIFY(popup->property("opened").toBool());
        QVERIFY(harness.waitForFrame());
        const auto entryShown = [&] {
            bool found = false;
            const std::function<void(const QQuickItem *)> look = [&](const QQuickItem *item) {
                if (item->inherits("QQuickText")) {
                    const QString text = item->property("text").toString();
                    // The phases are split at ";" (the entity's own too): the entry ends in "&amp".
                    if (text.startsWith(entry) && text.contains(QLatin1String("<b>fet</b> &amp")))
                        found = true;
                }
                for (const QQuickItem *child : item->childItems())
                    look(child);
            };
            look(harness.window()->contentItem());
            return found;
        };
        QTRY_VERIFY(entryShown());
    }

    // The first shown item of that name in the window ("NAME*": whose name starts so); "CARD>NAME":
    // the item NAME in the first shown CARD.
    static QQuickItem *shownItem(PageHarness &harness, const QString &path)
    {
        const std::function<QQuickItem *(QQuickItem *, const QString &)> find = [&](QQuickItem *item,
                                                                                     const QString &name) -> QQuickItem * {
            if (!item->isVisible())
                return nullptr;
            if (name.endsWith(u'*') ? item->objectName().startsWith(name.chopped(1)) : item->objectName() == name)
                return item;
            const auto children = item->childItems();
            for (QQuickItem *child : children) {
                if (QQuickItem *found = find(child, name))
                    return found;
            }
            return nullptr;
        };
        QQuickItem *at = harness.window()->contentItem();
        for (const QString &name : path.split(u'>')) {
            at = find(at, name);
            if (!at)
                return nullptr;
        }
        return at;
    }

    // An open popup (dialog, drawer) of that name anywhere in the window; with shown, also one
    // still closing.
    static QObject *popupNamed(PageHarness &harness, const QString &name, bool shown = false)
    {
        QObject *found = nullptr;
        const std::function<void(QQuickItem *)> look = [&](QQuickItem *item) {
            for (QObject *child : item->children()) {
                if (child->objectName() == name && child->inherits("QQuickPopup")
                    && child->property(shown ? "visible" : "opened").toBool())
                    found = child;
            }
            for (QQuickItem *child : item->childItems()) {
                if (!found)
                    look(child);
            }
        };
        look(harness.window()->contentItem());
        return found;
    }

    // One step: "tap PATH" taps the item once it shows and takes taps (see shownItem); "open NAME"
    // waits for that popup to be open; "closed NAME" for it to have closed; "pick NAME" opens a picker's list; "wait NAME" waits for the
    // item to show; "shows NAME" waits for the open popup or the item of that name to show a text of
    // the server; "type NAME TEXT" types into a field; "refuse METHOD PATH" makes the server refuse
    // that request once, with a detail; "unsent JOB" saves the job's state in its offline pack as an
    // edit not yet sent; "expire" makes the server forget every session it gave out (the user's
    // has run out); "idle" waits for no loading sign to show; "call OBJECT METHOD ARGUMENT" calls the
    // page's object of that name or class with a number, a text or nothing; "choose FILE NAME" makes a file
    // of that name that the next file picker answers with.
    static void act(PageHarness &harness, HostileServer &server, const QString &step)
    {
        const QStringList words = step.split(u' ');
        const QString &verb = words.at(0);
        const QString &target = words.value(1);
        if (verb == u"choose") {
            const QString path = server.home.path(words.mid(1).join(u' '));
            QFile file(path);
            QVERIFY2(file.open(QIODevice::WriteOnly) && file.write("%PDF-1.4\n") > 0, qPrintable(path));
            server.platform.pickedFiles.enqueue({path});
        } else if (verb == u"shows") {
            const auto root = [&] { return shownRoot(harness, target); };
            QTRY_VERIFY2_WITH_TIMEOUT(root() && walkHostileTexts(root()).shown > 0,
                                      qPrintable(step + QStringLiteral(": no text of the server shown")), 60'000);
        } else if (verb == u"tap") {
            QTRY_VERIFY2_WITH_TIMEOUT(shownItem(harness, target) && shownItem(harness, target)->isEnabled(),
                                      qPrintable(step), 60'000);
            harness.clickItem(shownItem(harness, target));
        } else if (verb == u"closed") {
            // Until its closing ends, a modal popup takes the taps meant for the page.
            QTRY_VERIFY2_WITH_TIMEOUT(!popupNamed(harness, target, true), qPrintable(step), 60'000);
        } else if (verb == u"open") {
            QTRY_VERIFY2_WITH_TIMEOUT(popupNamed(harness, target), qPrintable(step), 60'000);
            QVERIFY(harness.waitForFrame());
        } else if (verb == u"pick") {
            QTRY_VERIFY2_WITH_TIMEOUT(shownItem(harness, target), qPrintable(step), 60'000);
            // A picker of server entries is filled once they are read, and takes taps once its page
            // has loaded (the risk analysis's lists its ABRAs before its own document is read).
            QTRY_VERIFY2_WITH_TIMEOUT(shownItem(harness, target)->property("count").toInt() > 0
                                          && shownItem(harness, target)->isEnabled(),
                                      qPrintable(step), 60'000);
            openPicker(harness, target, QString());
        } else if (verb == u"refuse") {
            // The server's next answer to that request: a refusal whose detail is a text of the server.
            server.fx.server.script(target.toLatin1(), words.value(2),
                                    StandinResponse::detail(QStringLiteral("Forespørselen ble avvist."), 409));
        } else if (verb == u"unsent") {
            const OfflineJobStore store;
            const std::int64_t job = target.toLongLong();
            const std::optional<JobStateModel> held = await(store.readCachedJobState(job));
            QVERIFY2(held && await(store.cacheJobState(job, *held, true)), qPrintable(step));
        } else if (verb == u"expire") {
            server.fx.server.data().erase("_tokens");
        } else if (verb == u"idle") {
            QVERIFY2(QTest::qWaitFor([&] { return !loadingSign(harness.window()->contentItem()); }, 60'000),
                     qPrintable(step));
        } else if (verb == u"wait") {
            QTRY_VERIFY2_WITH_TIMEOUT(shownItem(harness, target), qPrintable(step), 60'000);
        } else if (verb == u"type") {
            QTRY_VERIFY2_WITH_TIMEOUT(shownItem(harness, target), qPrintable(step), 60'000);
            harness.typeInto(target, words.mid(2).join(u' '));
        } else if (verb == u"call") {
            // The page's object of that name or class.
            QObject *object = harness.currentPage()->findChild<QObject *>(target);
            const auto objects = harness.currentPage()->findChildren<QObject *>();
            for (qsizetype i = 0; !object && i < objects.size(); ++i) {
                // The class's name without its namespace.
            if (QString::fromLatin1(objects.at(i)->metaObject()->className()).split(u':').constLast() == target)
                    object = objects.at(i);
            }
            QVERIFY2(object, qPrintable(step));
            bool number = false;
            const int value = words.value(3).toInt(&number);
            const QByteArray method = words.value(2).toLatin1();
            QVERIFY2(words.size() == 3 ? QMetaObject::invokeMethod(object, method.constData())
                     : number          ? QMetaObject::invokeMethod(object, method.constData(), Q_ARG(int, value))
                                       : QMetaObject::invokeMethod(object, method.constData(),
                                                                   Q_ARG(QString, words.mid(3).join(u' '))),
                     qPrintable(step));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

    // Whether a loading sign shows (a running busy indicator, a progress bar): something is still read.
    static bool loadingSign(QQuickItem *item)
    {
        if (!item->isVisible())
            return false;
        if (item->inherits("QQuickBusyIndicator") && item->property("running").toBool())
            return true;
        if (item->inherits("QQuickProgressBar"))
            return true;
        const auto children = item->childItems();
        return std::any_of(children.begin(), children.end(), [](QQuickItem *child) { return loadingSign(child); });
    }

    // What the named popup or item shows: an open popup's own item (its header, content and footer),
    // the open list of a picker of that name, or the shown item itself.
    static QQuickItem *shownRoot(PageHarness &harness, const QString &name)
    {
        const auto popupItem = [](QObject *popup) -> QQuickItem * {
            auto *content = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
            return content ? content->parentItem() : nullptr;
        };
        if (QObject *popup = popupNamed(harness, name))
            return popupItem(popup);
        QQuickItem *item = shownItem(harness, name);
        if (item) {
            QObject *list = item->property("popup").value<QObject *>();
            if (list && list->property("opened").toBool())
                return popupItem(list);
        }
        return item;
    }

    // One walk of the whole window as it is now: every text of the server drawn plain, no picture
    // fetched.
    static void walkOnce(PageHarness &harness, ProbeListener &probe, const QString &after)
    {
        const HostileTextWalk walked = walkHostileTexts(harness.window());
        QVERIFY2(walked.faults.isEmpty(),
                 qPrintable(QStringLiteral("after \"%1\":\n").arg(after) + walked.faults.join(u'\n')));
        QCOMPARE(probe.connections(), 0);
    }

    // Waits for the named popup or item to show texts of the server (none named: for nothing) and
    // for every loading sign to go, then walks the window once.
    static void checkShown(PageHarness &harness, ProbeListener &probe, const QString &shownIn)
    {
        if (!shownIn.isEmpty()) {
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             QQuickItem *root = shownRoot(harness, shownIn);
                             return root && walkHostileTexts(root).shown > 0;
                         },
                         60'000),
                     qPrintable(shownIn + QStringLiteral(" shows no text of the server: its data did not load")));
        }
        QVERIFY2(QTest::qWaitFor([&] { return !loadingSign(harness.window()->contentItem()); }, 60'000),
                 "still loading");
        QVERIFY(harness.settle());
        // A picture named in a text would be asked for while the page lays out and draws.
        QVERIFY(harness.waitForFrame());
        QVERIFY(harness.waitForFrame());
        walkOnce(harness, probe, QStringLiteral("loaded"));
    }
};

VEK_TEST_MAIN(TestHostilePages)
#include "tst_hostile_pages.moc"
