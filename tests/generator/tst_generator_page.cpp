// The generator page through the route table: the refusal for other users, and a document's sheet
// opened, filled in, used and cleared again, with its pill and tile following each edit, and its
// content scrolled with the wheel.

#include "AccessibilityProbe.h"
#include "FakePlatformServices.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "TestSupport.h"
#include "VekGeneratorScreenState.h"

#include "services/auth/AuthSession.h"
#include "services/saves/PendingSaves.h"

#include "Icons.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QQuickItem>
#include <QTest>
#include <QWheelEvent>

using namespace vek;
using namespace vek::test;

class GeneratorPageTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<ServerFixture> m_fx;

    static VekGeneratorScreenState *openGenerator(PageHarness &h)
    {
        h.navigator()->openNamed(QStringLiteral("/tools/vek-generator"));
        if (!h.waitForPage(QStringLiteral("VekGeneratorScreen")))
            return nullptr;
        // The inputs open once the saved work has been read.
        auto *state = h.currentPage()->findChild<VekGeneratorScreenState *>();
        if (!state || !QTest::qWaitFor([state] { return state->initialLoadDone(); }, 20000))
            return nullptr;
        return state;
    }
    static QString tileLine(PageHarness &h, const QString &document, const QString &line)
    {
        QQuickItem *tile = h.find(QStringLiteral("documentTile_") + document);
        QQuickItem *label = tile ? findItem(tile, line) : nullptr;
        return label ? label->property("text").toString() : QStringLiteral("<none>");
    }
    static void clickInTile(PageHarness &h, const QString &document, const QString &name)
    {
        QQuickItem *tile = h.find(QStringLiteral("documentTile_") + document);
        QVERIFY(tile);
        QQuickItem *item = findItem(tile, name);
        QVERIFY(item);
        scrollIntoView(item);
        QVERIFY(h.waitForFrame());
        h.clickItem(item);
    }
    // Scrolled into view first, as a person does before tapping it.
    static void clickShown(PageHarness &h, const QString &name)
    {
        QQuickItem *item = h.find(name, false);
        QVERIFY2(item, qPrintable(name));
        scrollIntoView(item);
        QVERIFY(h.waitForFrame());
        h.clickItem(item);
    }
    // Open means done opening (its transition over), so that a tap lands where the button stays.
    static bool sheetShown(PageHarness &h)
    {
        QObject *sheet = h.currentPage()->findChild<QObject *>(QStringLiteral("documentSheet"));
        return sheet && sheet->property("opened").toBool();
    }
    // A dialog of the page done opening, so that a tap lands where its button stays.
    static bool dialogOpened(PageHarness &h, const char *name)
    {
        QObject *dialog = h.currentPage()->findChild<QObject *>(QLatin1String(name));
        return dialog && dialog->property("opened").toBool();
    }
    // A program ready to generate, and "Generer" pressed: the delivery dialog open.
    static VekGeneratorScreenState *openDelivery(PageHarness &h)
    {
        VekGeneratorScreenState *state = openGenerator(h);
        if (!state || !state->useDocument(QStringLiteral("vek_program")))
            return nullptr;
        h.typeInto(QStringLiteral("footer_project_nameInput"), QStringLiteral("Trafo Nord"));
        h.typeInto(QStringLiteral("footer_project_idInput"), QStringLiteral("4711"));
        h.typeInto(QStringLiteral("footer_customerInput"), QStringLiteral("Nettselskapet"));
        if (!QTest::qWaitFor([&h] { return h.isEnabled(QStringLiteral("generateButton")); }, 10'000))
            return nullptr;
        h.click(QStringLiteral("generateButton"));
        if (!QTest::qWaitFor([&h] { return dialogOpened(h, "deliveryDialog"); }, 10'000))
            return nullptr;
        return state;
    }
    // One turn of a mouse wheel over that point of the window (a notch is 120).
    static void turnWheel(PageHarness &h, QPointF windowPos, int angle)
    {
        QWheelEvent wheel(windowPos, h.window()->mapToGlobal(windowPos), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // A real wheel's events carry their time, which the list's flick speed is worked out from.
        static QElapsedTimer clock;
        if (!clock.isValid())
            clock.start();
        wheel.setTimestamp(ulong(1000 + clock.elapsed()));
        QCoreApplication::sendEvent(h.window(), &wheel);
    }
    static bool sheetGone(PageHarness &h)
    {
        QObject *sheet = h.currentPage()->findChild<QObject *>(QStringLiteral("documentSheet"));
        return sheet && !sheet->property("visible").toBool();
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        m_fx = std::make_unique<ServerFixture>();
    }
    void cleanup()
    {
        m_fx.reset();
        m_home.reset();
        AuthSession::reset();
    }

    void otherUsersSeeTheRefusal();
    void fillUseAndClearADocument();
    void riskAssessmentWithAnOtherRisk();
    void abraPickerInTheSheet();
    void generateThroughTheDeliveryDialog();
    void leavingWhileGeneratingLocally();
    void deliveryListKeepsItsPlace();
    void savingFromThePage();
    void sheetScrollsWithTheWheel();
    void tilesShowTheLoadOfSavedWork();
};

void GeneratorPageTest::otherUsersSeeTheRefusal()
{
    m_fx->signIn(3); // no admin level
    PageHarness h;
    QVERIFY(openGenerator(h));
    QVERIFY(h.isShown(QStringLiteral("generatorRefusal")));
    QVERIFY(!h.isShown(QStringLiteral("documentsPanel")));
    // The opening steps still ran: the ABRA list was asked for.
    QTRY_VERIFY(!m_fx->server.requestsTo("GET", QStringLiteral("/abras")).isEmpty());
}

void GeneratorPageTest::fillUseAndClearADocument()
{
    m_fx->signIn(2); // project leader
    PageHarness h;
    VekGeneratorScreenState *state = openGenerator(h);
    QVERIFY(state);
    QVERIFY(!h.isShown(QStringLiteral("generatorRefusal")));
    QCOMPARE(tileLine(h, "vek_plan", "tileInputLine"), QStringLiteral("5 felt"));
    QCOMPARE(tileLine(h, "vek_plan", "tileStateLine"), QStringLiteral("Åpne og bruk dokument"));
    QVERIFY(!h.isEnabled(QStringLiteral("generateButton")));

    clickInTile(h, "vek_plan", "documentTileArea");
    QTRY_VERIFY(sheetShown(h));
    QCOMPARE(h.text(QStringLiteral("sheetTitle")), QStringLiteral("VEK Plan"));
    QCOMPARE(h.text(QStringLiteral("sheetFileName")), QStringLiteral("VEK Plan.docx"));
    QCOMPARE(h.text(QStringLiteral("statusPillText")), QStringLiteral("Mangler påkrevde felt"));
    QCOMPARE(h.text(QStringLiteral("sheetFieldsHeading")), QStringLiteral("Tekstbokser"));
    QVERIFY(!h.isEnabled(QStringLiteral("sheetUseButton"), false));
    QCOMPARE(h.text(QStringLiteral("sheetUseButton")), QStringLiteral("Bruk VEK Plan"));

    h.typeInto(QStringLiteral("field_project_textArea"), QStringLiteral("Nytt anlegg"));
    QCOMPARE(h.text(QStringLiteral("statusPillText")), QStringLiteral("Mangler påkrevde felt"));
    h.typeInto(QStringLiteral("field_project_goalsArea"), QStringLiteral("Null skader"));
    // Each edit reaches the pill and the button at once, before the sheet closes.
    QCOMPARE(h.text(QStringLiteral("statusPillText")), QStringLiteral("Klar til bruk"));
    QVERIFY(h.isEnabled(QStringLiteral("sheetUseButton"), false));

    // Expanding fills the window; the toggle brings it back.
    QQuickItem *sheetBackground = h.find(QStringLiteral("documentSheetScroll"), false);
    QVERIFY(sheetBackground);
    h.click(QStringLiteral("sheetExpandButton"));
    QTRY_COMPARE(sheetBackground->width(), h.window()->width());
    h.click(QStringLiteral("sheetExpandButton"));
    QTRY_COMPARE(sheetBackground->width(), 640.0);

    h.click(QStringLiteral("sheetUseButton"));
    QTRY_VERIFY(sheetGone(h));
    QCOMPARE(tileLine(h, "vek_plan", "tileStateLine"), QStringLiteral("Klar til generering"));
    QVERIFY(state->fields()->isUsed(QStringLiteral("vek_plan")));

    // Reopened: the texts are still there, "Ikke bruk" keeps the sheet open.
    clickInTile(h, "vek_plan", "documentTileArea");
    QTRY_VERIFY(sheetShown(h));
    QCOMPARE(h.text(QStringLiteral("statusPillText")), QStringLiteral("Brukt"));
    QCOMPARE(h.text(QStringLiteral("field_project_textArea")), QStringLiteral("Nytt anlegg"));
    h.click(QStringLiteral("sheetUnuseButton"));
    QCOMPARE(h.text(QStringLiteral("statusPillText")), QStringLiteral("Klar til bruk"));
    QVERIFY(sheetShown(h));
    QVERIFY(!h.isShown(QStringLiteral("sheetUnuseButton"), false));
    h.click(QStringLiteral("sheetCloseButton"));
    QTRY_VERIFY(sheetGone(h));
    QVERIFY(!state->fields()->isUsed(QStringLiteral("vek_plan")));

    // A document without fields is ready at once; "Fjern valg" clears it without opening the sheet.
    clickInTile(h, "vek_program", "documentTileArea");
    QTRY_VERIFY(sheetShown(h));
    QCOMPARE(h.text(QStringLiteral("statusPillText")), QStringLiteral("Trenger ikke input"));
    QVERIFY(!h.isShown(QStringLiteral("sheetFields"), false));
    h.click(QStringLiteral("sheetUseButton"));
    QTRY_VERIFY(sheetGone(h));
    QCOMPARE(tileLine(h, "vek_program", "tileStateLine"), QStringLiteral("Klar til generering"));

    // With a used document and the footer filled in, generating becomes possible.
    h.typeInto(QStringLiteral("footer_project_nameInput"), QStringLiteral("Trafo Nord"));
    h.typeInto(QStringLiteral("footer_project_idInput"), QStringLiteral("4711"));
    h.typeInto(QStringLiteral("footer_customerInput"), QStringLiteral("Nettselskapet"));
    QCOMPARE(h.text(QStringLiteral("footer_document_idInput")), QStringLiteral("4711-xxxx"));
    QVERIFY(h.isEnabled(QStringLiteral("generateButton")));

    clickInTile(h, "vek_program", "clearDocumentButton");
    QTRY_COMPARE(tileLine(h, "vek_program", "tileStateLine"), QStringLiteral("Åpne og bruk dokument"));
    QVERIFY(sheetGone(h));
    QVERIFY(!h.isEnabled(QStringLiteral("generateButton")));
}

void GeneratorPageTest::riskAssessmentWithAnOtherRisk()
{
    m_fx->signIn(1);
    PageHarness h;
    VekGeneratorScreenState *state = openGenerator(h);
    QVERIFY(state);
    QCOMPARE(tileLine(h, "risk_assessment", "tileInputLine"), QStringLiteral("Krever input"));
    clickInTile(h, "risk_assessment", "documentTileArea");
    QTRY_VERIFY(sheetShown(h));
    QVERIFY(h.isShown(QStringLiteral("noOtherRisks"), false));
    h.click(QStringLiteral("addOtherRiskButton"));
    QTRY_VERIFY(h.find(QStringLiteral("otherRiskCard0"), false));
    QCOMPARE(h.text(QStringLiteral("otherRiskTitle")), QStringLiteral("Andre risiko 1"));
    QCOMPARE(h.text(QStringLiteral("riskScoreValue")), QStringLiteral("Middels"));
    QCOMPARE(h.text(QStringLiteral("statusPillText")), QStringLiteral("Mangler påkrevde felt"));
    // A screen reader reads the whole sheet: the empty fields' hints and the levels chosen.
    QVERIFY(h.waitForFrame());
    const QStringList missing = textsMissingFromAccessibility(h.window()->contentItem());
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'|')));

    h.typeInto(QStringLiteral("otherRiskTaskInput"), QStringLiteral("Løft av trafo"));
    h.typeInto(QStringLiteral("otherRiskRiskArea"), QStringLiteral("Klemskade"));
    h.typeInto(QStringLiteral("otherRiskActionArea"), QStringLiteral("Signalmann"));
    QCOMPARE(h.text(QStringLiteral("statusPillText")), QStringLiteral("Klar til bruk"));
    VekGeneratorOtherRisk *risk = state->riskAssessment()->otherRisks(QStringLiteral("risk_assessment")).first();
    risk->setConsequence(QStringLiteral("Høy"));
    QTRY_COMPARE(h.text(QStringLiteral("riskScoreValue")), QStringLiteral("Høy"));

    h.click(QStringLiteral("removeOtherRiskButton"));
    QTRY_VERIFY(h.isShown(QStringLiteral("noOtherRisks"), false));
    QCOMPARE(h.text(QStringLiteral("statusPillText")), QStringLiteral("Mangler påkrevde felt"));
}

void GeneratorPageTest::abraPickerInTheSheet()
{
    m_fx->signIn(1);
    PageHarness h;
    VekGeneratorScreenState *state = openGenerator(h);
    QVERIFY(state);
    clickInTile(h, "risk_assessment", "documentTileArea");
    QTRY_VERIFY(sheetShown(h));
    QTRY_VERIFY(h.isShown(QStringLiteral("abraFilters"), false));
    QVERIFY(h.isShown(QStringLiteral("noAbrasAdded"), false));
    // The user's division is no LBU option: the filter shows "Alle LBU".
    QCOMPARE(h.find(QStringLiteral("abraLbuFilterBox"), false)->property("displayText").toString(),
             QStringLiteral("Alle LBU"));

    // A pick through the box, then a new LBU: the LPG box follows the reset.
    QQuickItem *lpgBox = h.find(QStringLiteral("abraLpgFilterBox"), false);
    QCOMPARE(lpgBox->property("count").toInt(), 3); // "Alle LPG", 4101, 4102
    lpgBox->setProperty("currentIndex", 2);
    QMetaObject::invokeMethod(lpgBox, "activated", Q_ARG(int, 2));
    QCOMPARE(state->abraLpgFilter(), QStringLiteral("4102"));
    QTRY_COMPARE(lpgBox->property("displayText").toString(), QStringLiteral("4102"));
    state->setAbraLbuFilter(QStringLiteral("GRNI"));
    QTRY_COMPARE(lpgBox->property("displayText").toString(), QStringLiteral("Alle LPG"));
    QCOMPARE(h.find(QStringLiteral("abraLbuFilterBox"), false)->property("displayText").toString(), QStringLiteral("GRNI"));
    state->setAbraLbuFilter(QStringLiteral("Alle"));

    // Typing narrows the menu; choosing adds the ABRA with all its points.
    h.typeInto(QStringLiteral("abraMenuSearch"), QStringLiteral("HØYDEN"));
    QTRY_VERIFY(h.isShown(QStringLiteral("abraMenuEntry_1"), false));
    QVERIFY(!h.isShown(QStringLiteral("abraMenuEntry_2"), false));
    h.click(QStringLiteral("abraMenuEntry_1"));
    QTRY_VERIFY(h.find(QStringLiteral("abraCard_1"), false));
    QCOMPARE(h.text(QStringLiteral("abraCardCount")), QStringLiteral("2 av 2 punkter legges inn"));
    QCOMPARE(h.text(QStringLiteral("abraMenuSearch")), QString());
    QCOMPARE(h.text(QStringLiteral("statusPillText")), QStringLiteral("Klar til bruk"));

    // The point dialog over the sheet: "Fjern alle" and applied.
    clickShown(h, QStringLiteral("abraCardOpen"));
    QTRY_VERIFY(state->pointSelector());
    QTRY_VERIFY(dialogOpened(h, "abraPointDialog"));
    QCOMPARE(h.text(QStringLiteral("pointDialogCount")), QStringLiteral("2 av 2 punkter valgt"));
    h.click(QStringLiteral("pointDialogClearAll"));
    QCOMPARE(h.text(QStringLiteral("pointDialogCount")), QStringLiteral("0 av 2 punkter valgt"));
    h.click(QStringLiteral("pointDialogApply"));
    QTRY_VERIFY(!h.isShown(QStringLiteral("pointDialogApply"), false));
    QTRY_COMPARE(h.text(QStringLiteral("abraCardCount")), QStringLiteral("0 av 2 punkter legges inn"));
    QCOMPARE(h.text(QStringLiteral("statusPillText")), QStringLiteral("Mangler påkrevde felt"));

    // "Lukk" after ticking leaves the selection.
    clickShown(h, QStringLiteral("abraCardOpen"));
    QTRY_VERIFY(dialogOpened(h, "abraPointDialog"));
    clickShown(h, QStringLiteral("pointCheck_101"));
    QCOMPARE(h.text(QStringLiteral("pointDialogCount")), QStringLiteral("1 av 2 punkter valgt"));
    // The boxes follow "Velg alle" and "Fjern alle", the one ticked by hand included.
    h.click(QStringLiteral("pointDialogSelectAll"));
    QCOMPARE(h.text(QStringLiteral("pointDialogCount")), QStringLiteral("2 av 2 punkter valgt"));
    QTRY_VERIFY(h.find(QStringLiteral("pointCheck_102"), false)->property("checked").toBool());
    h.click(QStringLiteral("pointDialogClearAll"));
    QTRY_VERIFY(!h.find(QStringLiteral("pointCheck_101"), false)->property("checked").toBool());
    clickShown(h, QStringLiteral("pointCheck_101"));
    h.click(QStringLiteral("pointDialogClose"));
    QTRY_VERIFY(!h.isShown(QStringLiteral("pointDialogApply"), false));
    QCOMPARE(h.text(QStringLiteral("abraCardCount")), QStringLiteral("0 av 2 punkter legges inn"));

    clickShown(h, QStringLiteral("abraCardRemove"));
    QTRY_VERIFY(h.isShown(QStringLiteral("noAbrasAdded"), false));
    QVERIFY(state->riskAssessment()->abraSelections(QStringLiteral("risk_assessment")).isEmpty());
}

void GeneratorPageTest::generateThroughTheDeliveryDialog()
{
    m_fx->signIn(1);
    PageHarness h;
    VekGeneratorScreenState *state = openDelivery(h);
    QVERIFY(state);
    QCOMPARE(h.text(QStringLiteral("deliveryDocuments")), QStringLiteral("VEK Program"));
    QVERIFY(h.isEnabled(QStringLiteral("deliveryContinue"), false));
    // The scope chips' icons, each one the icon set has.
    for (const auto &[chip, icon] : {std::pair{"deliveryScopeMine", "person_search"}, std::pair{"deliveryScopeAll", "inventory"}}) {
        QCOMPARE(h.find(QLatin1String(chip), false)->property("iconName").toString(), QLatin1String(icon));
        QVERIFY(!Icons::pathOf(QLatin1String(icon)).isEmpty());
    }

    h.click(QStringLiteral("deliveryProject"));
    QVERIFY(!h.isEnabled(QStringLiteral("deliveryContinue"), false));
    QTRY_VERIFY(h.isShown(QStringLiteral("deliveryJob_1"), false));
    h.click(QStringLiteral("deliveryJob_1"));
    QTRY_VERIFY(h.isEnabled(QStringLiteral("deliveryContinue"), false));
    h.click(QStringLiteral("deliveryContinue"));
    QTRY_COMPARE(h.snackBarText(), QStringLiteral("1 VEK-dokument er lagret i VEK Plandokumenter på Nytt trafo-anlegg."));
    QTRY_VERIFY(!h.isShown(QStringLiteral("deliveryContinue"), false));
    QCOMPARE(m_fx->server.requestsTo("POST", QStringLiteral("/vek-generator/generate-documents-to-job/1")).size(), 1);

    // A second run opens the dialog afresh; "Lukk" sends nothing.
    h.click(QStringLiteral("generateButton"));
    QTRY_VERIFY(dialogOpened(h, "deliveryDialog"));
    QVERIFY(h.isEnabled(QStringLiteral("deliveryContinue"), false)); // local again
    h.click(QStringLiteral("deliveryClose"));
    QTRY_VERIFY(!h.isShown(QStringLiteral("deliveryContinue"), false));
    QCOMPARE(state->deliveryDialog(), nullptr);
    QCOMPARE(m_fx->server.requestsTo("POST", QStringLiteral("/vek-generator/generate-documents-to-job/1")).size(), 1);
}

// The page left while the server generates the file to be saved here: the file still reaches the
// working copy and the place the user picks, and the page shown then tells it.
void GeneratorPageTest::leavingWhileGeneratingLocally()
{
    m_fx->signIn(1);
    FakePlatformServices platform;
    const QString target = m_home->path(QStringLiteral("lagret/ut.docx"));
    QVERIFY(QDir().mkpath(QFileInfo(target).path()));
    platform.savePaths.enqueue(target);
    StandinResponse slow = StandinResponse::raw(QByteArray("PK\x03\x04 generert"), 200, "application/octet-stream");
    slow.delayMs = 400;
    m_fx->server.script("POST", QStringLiteral("/vek-generator/generate-documents"), slow);
    PageHarness h;
    QPointer<VekGeneratorScreenState> state = openDelivery(h);
    QVERIFY(state);
    QVERIFY(h.isEnabled(QStringLiteral("deliveryContinue"), false)); // saved here
    h.click(QStringLiteral("deliveryContinue"));
    QTRY_COMPARE(m_fx->server.requestsTo("POST", QStringLiteral("/vek-generator/generate-documents")).size(), 1);
    QTRY_VERIFY(!h.isShown(QStringLiteral("deliveryContinue"), false));
    h.navigator()->pop(); // the page has no back arrow of its own: leaving it as the bottom bar does
    QTRY_VERIFY(!state);
    QTRY_COMPARE(h.snackBarText(), QStringLiteral("VEK Program er generert."));
    QCOMPARE(platform.saveCalls.size(), 1);
    QCOMPARE(platform.saveCalls.first().suggestedName, QStringLiteral("VEK Program_4711.docx"));
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("PK\x03\x04 generert"));
    QTRY_COMPARE(PendingSaves::instance().count(), 0);
}

// Choosing a project far down the delivery list leaves the list where it is scrolled.
void GeneratorPageTest::deliveryListKeepsItsPlace()
{
    m_fx->signIn(1);
    Json &jobs = m_fx->server.data()["jobs"];
    Json first;
    for (const Json &job : jobs) {
        if (job["id"] == 1)
            first = job;
    }
    for (int id = 200; id < 240; ++id) {
        Json copy = first;
        copy["id"] = id;
        copy["title"] = "Prosjekt " + std::to_string(id);
        jobs.push_back(copy);
    }
    PageHarness h;
    VekGeneratorScreenState *state = openDelivery(h);
    QVERIFY(state);
    h.click(QStringLiteral("deliveryProject"));
    QVERIFY(h.waitForList(QStringLiteral("deliveryJobList"), 40));
    QQuickItem *list = findShown(h.window()->contentItem(), QStringLiteral("deliveryJobList"));
    QVERIFY(list);
    list->setProperty("contentY", list->property("originY").toReal() + 600);
    QVERIFY(h.waitForFrame());
    const qreal scrolled = list->property("contentY").toReal();
    // A project shown in the middle of the list as it now stands.
    QQuickItem *tile = nullptr;
    for (int id = 200; id < 240 && !tile; ++id) {
        QQuickItem *candidate = findShown(list, QStringLiteral("deliveryJob_%1").arg(id));
        if (!candidate)
            continue;
        const qreal y = candidate->mapToItem(list, QPointF(0, candidate->height() / 2)).y();
        if (y > list->height() / 3 && y < list->height() * 2 / 3)
            tile = candidate;
    }
    QVERIFY(tile);
    const QPointer<QQuickItem> chosen(tile);
    h.clickItem(tile);
    QTRY_VERIFY(h.isEnabled(QStringLiteral("deliveryContinue"), false));
    QVERIFY(h.waitForFrame());
    QCOMPARE(list->property("contentY").toReal(), scrolled);
    QVERIFY(chosen && chosen->property("highlighted").toBool());
}

void GeneratorPageTest::savingFromThePage()
{
    m_fx->signIn(2);
    PageHarness h;
    VekGeneratorScreenState *state = openGenerator(h);
    QVERIFY(state);
    // The demo's defaults filled the role holders once the page had opened.
    QCOMPARE(state->fields()->controller(QStringLiteral("organization_plan"), QStringLiteral("kvalitetsleder"))->text(),
             QStringLiteral("Kari Lund"));
    h.typeInto(QStringLiteral("footer_project_nameInput"), QStringLiteral("Trafo Nord"));
    QVERIFY(h.isEnabled(QStringLiteral("saveGeneratorButton")));
    h.click(QStringLiteral("saveGeneratorButton"));
    QTRY_COMPARE(h.snackBarText(), QStringLiteral("VEK-generatoren er lagret."));
    QCOMPARE(m_fx->server.data()["preferences"]["2"]["vek_generator_state"]["footer"]["project_name"].get<std::string>(),
             std::string("Trafo Nord"));
}

void GeneratorPageTest::sheetScrollsWithTheWheel()
{
    m_fx->signIn(1);
    PageHarness h;
    QVERIFY(openGenerator(h));
    clickInTile(h, "risk_assessment", "documentTileArea");
    QTRY_VERIFY(sheetShown(h));
    QVERIFY(h.waitForFrame());
    QQuickItem *scroll = h.find(QStringLiteral("documentSheetScroll"), false);
    QVERIFY(scroll);
    auto *content = scroll->property("contentItem").value<QQuickItem *>();
    QVERIFY(content);
    QVERIFY2(content->property("contentHeight").toReal() > content->height(), "the sheet's content fits: nothing to scroll");
    QQuickItem *page = h.find(QStringLiteral("utilityList"));
    QVERIFY(page);
    const qreal pageY = page->property("contentY").toReal();
    const QPointF over = scroll->mapToScene(QPointF(scroll->width() / 2, scroll->height() / 2));

    // A notch down over the content moves it, not the page under the veil; more notches, 50 ms
    // apart as a hand turns the wheel, bring its end into view and then its top again.
    turnWheel(h, over, -120);
    QTRY_VERIFY(content->property("contentY").toReal() > 0);
    QCOMPARE(page->property("contentY").toReal(), pageY);
    for (const auto &[angle, end] : {std::pair{-120, "atYEnd"}, std::pair{120, "atYBeginning"}}) {
        for (int notch = 0; notch < 40 && !content->property(end).toBool(); ++notch) {
            turnWheel(h, over, angle);
            QTest::qWait(50);
        }
        QTRY_VERIFY2(content->property(end).toBool(), end);
    }
    QCOMPARE(page->property("contentY").toReal(), pageY);
    QVERIFY(sheetShown(h));
}

VEK_TEST_MAIN(GeneratorPageTest)
// While the saved work is read (a slow server) the tiles are dimmed, show no hand and take no tap,
// and a busy sign says the page is loading; once read, a tap opens the sheet.
void GeneratorPageTest::tilesShowTheLoadOfSavedWork()
{
    m_fx->signIn(2);
    // The reads are answered only when the test has looked, however slow the machine.
    m_fx->server.holdAnswers(true);
    PageHarness h;
    h.navigator()->openNamed(QStringLiteral("/tools/vek-generator"));
    QVERIFY(h.waitForPage(QStringLiteral("VekGeneratorScreen")));
    auto *state = h.currentPage()->findChild<VekGeneratorScreenState *>();
    QVERIFY(state);
    QTRY_VERIFY(h.isShown(QStringLiteral("documentTile_vek_plan")));
    QVERIFY(state->isLoadingState());
    QVERIFY(h.isShown(QStringLiteral("documentsLoading")));
    QQuickItem *tiles = h.find(QStringLiteral("documentTiles"));
    QVERIFY(tiles->opacity() < 0.6);
    QQuickItem *area = findItem(h.find(QStringLiteral("documentTile_vek_plan")), QStringLiteral("documentTileArea"));
    QVERIFY(area->cursor().shape() != Qt::PointingHandCursor);
    if (qEnvironmentVariableIsSet("VEK_GENERATOR_SHOT"))
        h.window()->grabWindow().save(qEnvironmentVariable("VEK_GENERATOR_SHOT"));
    clickInTile(h, "vek_plan", "documentTileArea");
    QTest::qWait(100);
    QVERIFY(!sheetShown(h));

    m_fx->server.holdAnswers(false);
    QTRY_VERIFY_WITH_TIMEOUT(!state->isLoadingState(), 20000);
    QTRY_VERIFY(!h.isShown(QStringLiteral("documentsLoading")));
    QCOMPARE(tiles->opacity(), 1.0);
    QCOMPARE(area->cursor().shape(), Qt::PointingHandCursor);
    clickInTile(h, "vek_plan", "documentTileArea");
    QTRY_VERIFY(sheetShown(h));
}

#include "tst_generator_page.moc"
