// The admin page's embedded tabs through the route table: what they show, their editors and
// questions, the course picker, rename and PDF view. Pictures go to $VEK_ADMIN_SHOTS when set.

#include "AdminRules.h"
#include "AdminScreenState.h"
#include "CoursesAdminTabState.h"
#include "FakePlatformServices.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "TestSupport.h"
#include "config/Durations.h"
#include "services/saves/PendingSaves.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

using namespace vek;
using namespace vek::test;

namespace {

// Saves a picture of the whole window only when VEK_ADMIN_SHOTS names a folder; without it the
// helper returns at once, so ordinary runs pay neither the 400 ms wait nor the grab.
void shot(PageHarness &harness, const QString &name)
{
    const QString folder = qEnvironmentVariable("VEK_ADMIN_SHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(400);
    // The file is the given name plus ".png" inside that folder, so "admin-links" becomes
    // <folder>/admin-links.png, and an existing picture of that name is written over.
    harness.window()->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The admin page of Ola (Admin 2) on an area, once its users have loaded.
AdminScreenState *openArea(PageHarness &h, int area)
{
    // Goes through the named route rather than building the page, then gives up with nullptr if
    // AdminScreen never arrives, its state object is missing, or the body spinner is still showing
    // after 10 seconds.
    h.navigator()->openNamed(QStringLiteral("/admin"));
    if (!h.waitForPage(QStringLiteral("AdminScreen")))
        return nullptr;
    auto *state = h.currentPage()->findChild<AdminScreenState *>();
    if (!state || !QTest::qWaitFor([&] { return !state->showsBodySpinner(); }, 10000))
        return nullptr;
    // The tab is chosen only after the spinner is gone, so every caller starts on its area with
    // the page's users already loaded.
    state->setTab(area);
    return state;
}

// Calls isShown with its second argument false, the same value editorOpen passes to find.
bool shown(PageHarness &h, const QString &name)
{
    return h.isShown(name, false);
}

bool editorOpen(PageHarness &h)
{
    // True only when an item named adminEditorSave exists and is visible, so the tests use it both
    // to wait for the editor to open and to wait for it to close.
    QQuickItem *save = h.find(QStringLiteral("adminEditorSave"), false);
    return save && save->isVisible();
}

void clickInCard(PageHarness &h, const QString &card, const QString &button)
{
    // The card is looked up first and the button inside it second, because buttons such as
    // deleteRecord share one name across every card.
    QQuickItem *item = findShown(h.currentPage(), card);
    QVERIFY(item);
    QQuickItem *target = findItem(item, button);
    QVERIFY(target);
    h.clickItem(target);
}

// The text of a named item inside the shown card of that name.
QString cardText(PageHarness &h, const QString &card, const QString &name)
{
    QQuickItem *item = findShown(h.currentPage(), card);
    // A missing card or item yields an empty string rather than a null dereference, so a
    // QTRY_COMPARE on this text keeps retrying while the card is still being built.
    QQuickItem *inner = item ? findItem(item, name) : nullptr;
    return inner ? inner->property("text").toString() : QString();
}

// Waits at their real length while it lives.
struct FullWaits
{
    // Remembers the current duration scale and sets it to 1.0; the destructor puts the remembered
    // value back, so real waits last exactly as long as the object is in scope.
    FullWaits() : previous(durations::scale()) { durations::setScale(1.0); }
    ~FullWaits() { durations::setScale(previous); }
    double previous;
};

} // namespace

// Each slot builds its own ServerFixture, signs in user 1 and opens a fresh PageHarness, so no
// state carries from one test to the next.
class AdminTabsPageTest : public QObject
{
    Q_OBJECT
private slots:
    void siteReportTab()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness h;
        QVERIFY(openArea(h, admin::SiteReportArea));
        // Waiting for index 3 means four rules have loaded; the new rule created below then
        // appears as index 4.
        QTRY_VERIFY(h.isShown(QStringLiteral("siteReportRule_3")));
        QCOMPARE(h.text(QStringLiteral("newSiteReportRule")), QStringLiteral("Nytt vindu"));
        QCOMPARE(findItem(h.find(QStringLiteral("siteReportRule_1")), QStringLiteral("ruleBuPill"))->property("text"),
                 QVariant(QStringLiteral("BU: GRKE, GRPA")));
        shot(h, QStringLiteral("admin-site-report"));

        h.click(QStringLiteral("newSiteReportRule"));
        QTRY_VERIFY(editorOpen(h));
        QCOMPARE(h.text(QStringLiteral("adminEditorTitle")), QStringLiteral("Ny anleggsrapport-regel"));
        QCOMPARE(h.text(QStringLiteral("adminEditorSave")), QStringLiteral("Opprett"));
        // The group chip only appears once a BU has been chosen, which is why the test waits for
        // groupChip_4105 after the BU click.
        h.click(QStringLiteral("buChip_GRKE"));
        QTRY_VERIFY(shown(h, QStringLiteral("groupChip_4105")));
        h.click(QStringLiteral("groupChip_4105"));
        shot(h, QStringLiteral("admin-site-report-editor"));
        h.click(QStringLiteral("adminEditorSave"));
        QTRY_VERIFY(!editorOpen(h));
        QTRY_VERIFY(h.isShown(QStringLiteral("siteReportRule_4")));
        const Json body = fx.server.requestsTo("POST", "/admin/site-report-access").first().json();
        // GRLU is in the body even though only GRKE was clicked, so the new rule's editor already
        // has GRLU selected and the click adds GRKE after it.
        QCOMPARE(QString::fromStdString(body["bu_code"]), QStringLiteral("GRLU,GRKE"));
        QCOMPARE(QString::fromStdString(body["product_group"]), QStringLiteral("4105"));

        // Delete: cancelling sends nothing, "Slett" deletes and reloads.
        clickInCard(h, QStringLiteral("siteReportRule_0"), QStringLiteral("deleteSiteReportRule"));
        QTRY_VERIFY(shown(h, QStringLiteral("confirmDialogCancel")));
        h.click(QStringLiteral("confirmDialogCancel"));
        QTRY_VERIFY(!shown(h, QStringLiteral("confirmDialogCancel")));
        // The path shows that card 0 is the rule with id 1; after the cancel, not a single DELETE
        // for it may have been recorded.
        QVERIFY(fx.server.requestsTo("DELETE", "/admin/site-report-access/1").isEmpty());
        clickInCard(h, QStringLiteral("siteReportRule_0"), QStringLiteral("deleteSiteReportRule"));
        QTRY_VERIFY(shown(h, QStringLiteral("confirmDialogConfirm")));
        h.click(QStringLiteral("confirmDialogConfirm"));
        QTRY_COMPARE(fx.server.requestsTo("DELETE", "/admin/site-report-access/1").size(), 1);
        // Row 4 vanishing after the confirmed delete shows the list was read again with one rule
        // fewer.
        QTRY_VERIFY(!h.isShown(QStringLiteral("siteReportRule_4")));

        // "zzz" matches no rule, so the list falls back to its empty item.
        h.typeInto(QStringLiteral("siteReportSearch"), QStringLiteral("zzz"));
        QTRY_VERIFY(h.isShown(QStringLiteral("siteReportEmpty")));
    }

    void instructionsTab()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness h;
        QVERIFY(openArea(h, admin::InstructionsArea));
        QTRY_VERIFY(h.isShown(QStringLiteral("instruction_3")));
        QVERIFY(h.isShown(QStringLiteral("moduleAccess_2")));
        shot(h, QStringLiteral("admin-instructions"));

        // An address the tools page would not open keeps the dialog open with the message in it.
        h.click(QStringLiteral("newInstruction"));
        QTRY_VERIFY(editorOpen(h));
        QCOMPARE(h.text(QStringLiteral("adminEditorTitle")), QStringLiteral("Ny instruks"));
        h.typeInto(QStringLiteral("editorTitleField"), QStringLiteral("Fallsikring"));
        // A file address is refused before any request is made; the POST check further down proves
        // nothing was sent.
        h.typeInto(QStringLiteral("editorUrlField"), QStringLiteral("file:///C:/fall.pdf"));
        // The message line stays its full 4 seconds here, so a slow build still sees it.
        const FullWaits fullWaits;
        h.click(QStringLiteral("adminEditorSave"));
        QTRY_COMPARE(h.text(QStringLiteral("adminEditorMessage")),
                     QStringLiteral("Lenken må starte med http://, https:// eller mailto:."));
        QVERIFY(editorOpen(h));
        shot(h, QStringLiteral("admin-instructions-editor"));
        h.click(QStringLiteral("adminEditorCancel"));
        QTRY_VERIFY(!editorOpen(h));
        QVERIFY(fx.server.requestsTo("POST", "/admin/instructions").isEmpty());

        h.click(QStringLiteral("newModuleAccess"));
        QTRY_VERIFY(editorOpen(h));
        QCOMPARE(h.text(QStringLiteral("adminEditorTitle")), QStringLiteral("Ny modultilgang"));
        // The module-access editor has no title field, and saving it with no input at all still
        // creates moduleAccess_3.
        QVERIFY(!shown(h, QStringLiteral("editorTitleField")));
        h.click(QStringLiteral("adminEditorSave"));
        QTRY_VERIFY(!editorOpen(h));
        QTRY_VERIFY(h.isShown(QStringLiteral("moduleAccess_3")));
    }

    void linksTab()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness h;
        QVERIFY(openArea(h, admin::LinksArea));
        QTRY_VERIFY(h.isShown(QStringLiteral("link_6")));
        shot(h, QStringLiteral("admin-links"));

        h.click(QStringLiteral("newLink"));
        QTRY_VERIFY(editorOpen(h));
        QCOMPARE(h.text(QStringLiteral("adminEditorTitle")), QStringLiteral("Ny lenke"));
        // A new link starts with the internal audience selected.
        QCOMPARE(h.text(QStringLiteral("audienceDescription")), QStringLiteral("Vises bare for interne brukere."));
        h.typeInto(QStringLiteral("editorTitleField"), QStringLiteral("Gjesteinfo"));
        h.typeInto(QStringLiteral("editorUrlField"), QStringLiteral("https://rezed.no/gjester"));
        h.click(QStringLiteral("audienceChip_guest"));
        // The chips toggle: guest is added first, then internal is removed, which leaves guest
        // alone, as the description and the POST body's audience both confirm.
        h.click(QStringLiteral("audienceChip_internal"));
        QTRY_COMPARE(h.text(QStringLiteral("audienceDescription")), QStringLiteral("Vises bare for gjestebrukere."));
        shot(h, QStringLiteral("admin-links-editor"));
        h.click(QStringLiteral("adminEditorSave"));
        QTRY_VERIFY(!editorOpen(h));
        QTRY_COMPARE(h.snackBarText(), QStringLiteral("Lenke er lagret."));
        const Json body = fx.server.requestsTo("POST", "/admin/useful-links").first().json();
        // No BU was picked in the editor, and the body carries "ALL".
        QCOMPARE(QString::fromStdString(body["bu_code"]), QStringLiteral("ALL"));
        QCOMPARE(QString::fromStdString(body["audience"]), QStringLiteral("guest"));
        QTRY_VERIFY(h.isShown(QStringLiteral("link_7")));

        clickInCard(h, QStringLiteral("link_0"), QStringLiteral("deleteRecord"));
        QTRY_VERIFY(shown(h, QStringLiteral("confirmDialogConfirm")));
        h.click(QStringLiteral("confirmDialogConfirm"));
        // The snack bar quotes the title of the deleted link in plain quotes.
        QTRY_COMPARE(h.snackBarText(), QStringLiteral("\"Sikkerhet for gjester\" er slettet."));
    }

    void coursesTab()
    {
        ServerFixture fx;
        fx.signIn(1);
        PageHarness h;
        QVERIFY(openArea(h, admin::CoursesArea));
        QTRY_VERIFY(h.isShown(QStringLiteral("adminCourse_2")));
        // The course user field starts on the signed-in admin.
        QCOMPARE(h.text(QStringLiteral("courseUserField")), QStringLiteral("Ola Nordmann (ola@rezed.no)"));
        shot(h, QStringLiteral("admin-courses"));

        // The PDF opens in the viewer; its "Åpne" waits until the viewer is closed.
        clickInCard(h, QStringLiteral("adminCourse_0"), QStringLiteral("openCourse"));
        QVERIFY(h.waitForPage(QStringLiteral("CoursePdfViewerScreen")));
        QCOMPARE(h.text(QStringLiteral("courseViewerTitle")), QStringLiteral("Arbeid i høyden"));
        // Popping the viewer returns to the admin page, where the card's open button must become
        // enabled again.
        h.navigator()->pop();
        QVERIFY(h.waitForPage(QStringLiteral("AdminScreen")));
        QTRY_VERIFY(findItem(h.find(QStringLiteral("adminCourse_0")), QStringLiteral("openCourse"))->isEnabled());
        // Only PDFs offer "Åpne".
        QVERIFY(!findShown(h.find(QStringLiteral("adminCourse_2")), QStringLiteral("openCourse")));

        // Rename with Enter.
        clickInCard(h, QStringLiteral("adminCourse_0"), QStringLiteral("editCourse"));
        QTRY_VERIFY(shown(h, QStringLiteral("courseRenameField")));
        // typeInto appends to the current name, so the field must start filled with "Arbeid i
        // høyden" for the result to read "Arbeid i høyden 2"; Return then submits the rename.
        h.typeInto(QStringLiteral("courseRenameField"), QStringLiteral(" 2"));
        QTest::keyClick(h.window(), Qt::Key_Return);
        QTRY_VERIFY(!shown(h, QStringLiteral("courseRenameField")));
        QTRY_COMPARE(h.snackBarText(), QStringLiteral("Kursnavn oppdatert."));
        QTRY_COMPARE(cardText(h, QStringLiteral("adminCourse_0"), QStringLiteral("courseCardName")),
                     QStringLiteral("Arbeid i høyden 2"));

        // The user picker searches name and e-mail.
        h.click(QStringLiteral("courseUserSearch"));
        QTRY_VERIFY(shown(h, QStringLiteral("userPickerSearch")));
        h.typeInto(QStringLiteral("userPickerSearch"), QStringLiteral("PER@"));
        QTRY_VERIFY(shown(h, QStringLiteral("userPickerRow_0")));
        QVERIFY(!shown(h, QStringLiteral("userPickerRow_1")));
        shot(h, QStringLiteral("admin-courses-picker"));
        h.click(QStringLiteral("userPickerRow_0"));
        QTRY_VERIFY(!shown(h, QStringLiteral("userPickerSearch")));
        QTRY_COMPARE(h.text(QStringLiteral("courseUserField")), QStringLiteral("Per Arbeider (per@rezed.no)"));
        // Picking another user reloads the course list, so card 0 now holds that user's course.
        QTRY_COMPARE(cardText(h, QStringLiteral("adminCourse_0"), QStringLiteral("courseCardName")),
                     QStringLiteral("Stillasmontør"));

        clickInCard(h, QStringLiteral("adminCourse_0"), QStringLiteral("deleteCourse"));
        QTRY_VERIFY(shown(h, QStringLiteral("confirmDialogConfirm")));
        shot(h, QStringLiteral("admin-courses-delete"));
        h.click(QStringLiteral("confirmDialogConfirm"));
        QTRY_COMPARE(h.snackBarText(), QStringLiteral("Kurs slettet."));
        // Deleting that card leaves the user with no courses, which shows the empty item.
        QTRY_VERIFY(h.isShown(QStringLiteral("noCourses")));
    }

    // The admin page left while the answer to a course's upload is still to come, and the
    // connection then closes before it: the upload is not sent again, and the page shown tells
    // whether the course was stored, as the user's list read again says.
    void leavingBeforeAnUnansweredCourseUpload_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("told");
        QTest::newRow("kept") << true << "Kurs lastet opp.";
        QTest::newRow("not kept") << false << "Kunne ikke laste opp kurs akkurat nå.";
    }
    void leavingBeforeAnUnansweredCourseUpload()
    {
        QFETCH(bool, kept);
        QFETCH(QString, told);
        ServerFixture fx;
        fx.signIn(1);
        TempHome home;
        FakePlatformServices platform;
        const QString path = home.path(QStringLiteral("bevis.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A small file beginning with a PDF header is written into the temporary home for the
        // upload.
        file.write("%PDF-1.4 bevis");
        file.close();
        PageHarness h;
        QVERIFY(openArea(h, admin::CoursesArea));
        QTRY_VERIFY(h.isShown(QStringLiteral("adminCourse_2")));
        QPointer<CoursesAdminTabState> tab = h.currentPage()->findChild<CoursesAdminTabState *>();
        QVERIFY(tab);
        const qsizetype before = fx.server.data()["courses"]["items"].size();
        tab->setCourseName(QStringLiteral("Hjertestarter"));
        // The fake platform hands this path to the next file pick, so the pick button fills the
        // attachment without any dialog.
        platform.pickedFiles.enqueue({path});
        h.click(QStringLiteral("courseAttachmentPick"));
        QTRY_COMPARE(tab->attachmentPath(), path);
        // The scripted answer for the upload depends on the row: kept or not.
        fx.server.script("POST", "/admin/courses", kept ? StandinResponse::keptThenDropped() : StandinResponse::dropped());
        fx.server.holdAnswersTo("POST", "/admin/courses");
        // Nothing may be held before the click, so the held count of 1 below belongs to the upload
        // alone.
        QVERIFY(h.nothingHeld());
        h.click(QStringLiteral("uploadCourse"));
        QTRY_COMPARE(fx.server.heldCount(), 1);
        h.navigator()->pop();
        // The QPointer turns null once the tab state is destroyed, which proves the page is really
        // gone before the answer is released.
        QTRY_VERIFY(!tab);
        fx.server.holdAnswers(false);
        // The message appears on whatever page is now shown, not on the destroyed admin page.
        QTRY_COMPARE(h.snackBarText(), told);
        // No save may stay pending once the answer has been handled.
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        // Exactly one POST means the upload was not sent a second time after the connection
        // closed.
        QCOMPARE(fx.server.requestsTo("POST", "/admin/courses").size(), 1);
        // The server's course list grows by one only in the kept case.
        QCOMPARE(fx.server.data()["courses"]["items"].size(), before + (kept ? 1 : 0));
    }

    // Two rows deleted in a row on a slow server: each stays busy until its own answer, so the
    // first cannot be deleted a second time meanwhile; each row gets one request.
    void twoRowsDeletedInARow_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("button");
        QTest::newRow("courses") << int(admin::CoursesArea) << QStringList{"adminCourse_0", "adminCourse_1"}
                                 << "deleteCourse";
        // For ABRAs the test deletes the rows at indices 2 and 3.
        QTest::newRow("ABRAs") << int(admin::AbraArea) << QStringList{"abraRow_2", "abraRow_3"} << "deleteAbraButton";
    }
    void twoRowsDeletedInARow()
    {
        QFETCH(int, area);
        QFETCH(QStringList, rows);
        QFETCH(QString, button);
        ServerFixture fx;
        fx.signIn(1);
        PageHarness h;
        QVERIFY(openArea(h, area));
        QTRY_VERIFY(h.isShown(rows.last()));
        h.waitForFrame();
        const auto deleteButton = [&](const QString &row) {
            QQuickItem *item = findShown(h.currentPage(), row);
            // Returns null when the row is no longer shown, for example once its delete has gone
            // through.
            return item ? findItem(item, button) : nullptr;
        };
        const auto confirm = [&] {
            QQuickItem *dialog = nullptr;
            // More than one confirm button can exist under the page, so only a visible one counts;
            // with none visible the lambda returns null.
            for (QQuickItem *item : h.currentPage()->findChildren<QQuickItem *>(QStringLiteral("confirmDialogConfirm"))) {
                if (item->isVisible())
                    dialog = item;
            }
            return dialog;
        };
        // Every delete stays under way until the test lets the answers go: a loaded machine may take
        // longer than any delay between a row's tap and the look at its busy mark.
        fx.server.holdAnswers(true);
        for (const QString &row : rows) {
            QVERIFY(deleteButton(row));
            h.clickItem(deleteButton(row));
            QTRY_VERIFY(confirm());
            h.clickItem(confirm());
            QTRY_VERIFY(!confirm());
            // The row's button turns disabled while its delete is held and stays that way until
            // its own answer arrives.
            QTRY_VERIFY(!deleteButton(row)->isEnabled());
        }
        // After the second row's delete, the first row's button is still disabled, so each row has
        // its own busy mark.
        QVERIFY(!deleteButton(rows.first())->isEnabled());
        // A tap on the busy row asks nothing and sends nothing.
        h.clickItem(deleteButton(rows.first()));
        // 100 ms gives a dialog time to appear; none may show, since a busy row asks nothing.
        QTest::qWait(100);
        QVERIFY(!confirm());
        fx.server.holdAnswers(false);
        // Waits up to 10 seconds until the last row is gone or its button is enabled again, that
        // is, until its answer has been handled.
        QTRY_VERIFY_WITH_TIMEOUT(!findShown(h.currentPage(), rows.last()) || deleteButton(rows.last())->isEnabled(), 10'000);
        // The short pause gives any further request time to reach the recorded list before the
        // DELETEs are counted.
        QTest::qWait(200);
        QStringList deletes;
        for (const RecordedRequest &request : fx.server.requests()) {
            if (request.method == "DELETE")
                deletes << request.path();
        }
        QCOMPARE(deletes.size(), 2);
        // Two distinct paths among the two DELETEs show that each row got exactly one request and
        // that no row was deleted twice.
        QCOMPARE(QSet<QString>(deletes.begin(), deletes.end()).size(), 2);
    }
};

VEK_TEST_MAIN(AdminTabsPageTest)
#include "tst_admin_tabs_page.moc"
