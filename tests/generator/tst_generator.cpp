// The document generator without a window: the document table, the footer and readiness rules,
// the LFS mirror, the other risks and the texts of tiles, pills and the sheet.

#include "TestSupport.h"
#include "VekGeneratorDocuments.h"
#include "VekGeneratorOtherRisk.h"
#include "VekGeneratorRules.h"
#include "VekGeneratorScreenState.h"

#include "org/SharedLfsValue.h"
#include "services/auth/AuthSession.h"

#include <QSignalSpy>
#include <QTest>

using namespace vek;
using namespace vek::test;
using namespace vek::generator;

namespace {

// Tests for the document generator without a window: pure rules such as
// requiredFooterValueIsReady, residualRisk, statusPill and the sheet sizes are checked row by row,
// while the other tests build a VekGeneratorScreenState over the document table and drive its text
// controllers. init gives each test a fresh TempHome and ServerFixture, signs in user 2 with level
// 3 through AuthSession, and scripts the defaults endpoint to return no document fields. cleanup
// tears these down and resets the session. makeState waits for the saved work to be read before
// any test changes fields. kToday fixes the date that the Prepared line opens with.
const QDate kToday(2026, 3, 5);

// The division is padded with blanks on purpose: openingState expects the ABRA filter to read the
// trimmed "GRNI". The admin level is optional so the case with no level can be built.
UserProfile user(std::optional<std::int64_t> admin, const QString &name = QStringLiteral("Kari Prosjekt"))
{
    UserProfile u;
    u.id = 2;
    u.fullName = name;
    u.division = QStringLiteral(" GRNI ");
    u.productGroup = QStringLiteral("4103");
    u.admin = admin;
    u.isActive = true;
    return u;
}

QString fieldText(VekGeneratorScreenState &s, const char *document, const char *field)
{
    VekTextController *c = s.fields()->controller(QLatin1String(document), QLatin1String(field));
    return c ? c->text() : QStringLiteral("<none>");
}

// Unlike fieldText, this expects the controller to exist and writes through it directly.
void setField(VekGeneratorScreenState &s, const char *document, const char *field, const QString &value)
{
    s.fields()->controller(QLatin1String(document), QLatin1String(field))->setText(value);
}

// The items carry only ids, which is enough for VekGeneratorAbraSelection::fromDetail, and
// documentReadiness shows that it preselects every one of them.
AbraDetail abraWithItems(std::int64_t id, QList<std::int64_t> itemIds)
{
    AbraDetail detail;
    detail.id = id;
    detail.title = QStringLiteral("Arbeid i høyden");
    for (std::int64_t itemId : itemIds) {
        AbraItem item;
        item.id = itemId;
        detail.items.append(item);
    }
    return detail;
}

} // namespace

class GeneratorTest : public QObject
{
    Q_OBJECT

private:
    // Both are rebuilt in init for each test, so no files or scripted responses carry over between
    // tests.
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<ServerFixture> m_fx;

    // Opened, with its (empty) saved work read: until then nothing can be changed.
    std::unique_ptr<VekGeneratorScreenState> makeState()
    {
        // qWaitFor keeps processing events for up to 20000 ms. On a timeout it only warns, so the
        // test goes on and fails on its own checks.
        auto s = std::make_unique<VekGeneratorScreenState>(vekGeneratorDocuments(), kToday);
        if (!QTest::qWaitFor([&] { return s->initialLoadDone(); }, 20000))
            qWarning("the saved work was never read");
        return s;
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        m_fx = std::make_unique<ServerFixture>();
        // The token is issued for id 2, the same id that user() puts in the profile.
        AuthSession::setToken(m_fx->server.issueToken(2));
        AuthSession::setCurrentUser(user(3));
        // No administrator's defaults: the fields keep the table's.
        m_fx->server.script("GET", QStringLiteral("/vek-generator/document-defaults"),
                            StandinResponse::json(Json{{"document_fields", Json::object()}}), -1);
    }
    void cleanup()
    {
        // The fixture is released before the home, and the session last, so the next init starts
        // with no user or token.
        m_fx.reset();
        m_home.reset();
        AuthSession::reset();
    }

    void documentTable();
    void configuredNames();
    void footerValueReadiness_data();
    void footerValueReadiness();
    void documentId_data();
    void documentId();
    void openingState_data();
    void openingState();
    void generateNeedsDocumentAndFooter();
    void documentReadiness();
    void notificationProjectNameFollowsFooter();
    void lfsTyping();
    void lfsReconcile_data();
    void lfsReconcile();
    void residualRisk_data();
    void residualRisk();
    void otherRiskFromState_data();
    void otherRiskFromState();
    void otherRisksAddAndRemove();
    void statusPill_data();
    void statusPill();
    void sheetTexts();
    void sheetSize_data();
    void sheetSize();
    void useAndClear();
};

void GeneratorTest::documentTable()
{
    const QList<VekGeneratorDocument> docs = buildVekGeneratorDocuments({});
    QStringList keys;
    QStringList inputLines;
    for (const VekGeneratorDocument &d : docs) {
        keys.append(d.key);
        inputLines.append(tileInputLine(d));
    }
    // The table order is fixed, and later indexes such as docs[3] and docs[6] depend on it.
    QCOMPARE(keys, QStringList({"risk_assessment", "emergency_plan", "environment_plan", "organization_plan", "vek_plan",
                                "vek_program", "notification_plan"}));
    // The risk assessment needs content rather than fields, documents without fields need no
    // input, and the others show their field count: 10, 5 and 8.
    QCOMPARE(inputLines, QStringList({"Krever input", "Trenger ikke input", "Trenger ikke input", "10 felt", "5 felt",
                                      "Trenger ikke input", "8 felt"}));
    // The file name is its own text: rows 3 and 7 differ from their titles.
    QCOMPARE(docs[2].title, QStringLiteral("VEK Miljøoppfølgingsplan"));
    QCOMPARE(docs[2].fileName, QStringLiteral("VEK Miljøoppfølgningsplan.docx"));
    QCOMPARE(docs[6].title, QStringLiteral("VEK Varslingsplan"));
    QCOMPARE(docs[6].fileName, QStringLiteral("VEK varslingsplan.docx"));

    // Index 3 is organization_plan, according to the key order checked above.
    const VekGeneratorDocument &organization = docs[3];
    QStringList optional;
    for (const VekGeneratorRezed &f : organization.fields) {
        if (!f.required)
            optional.append(f.key);
    }
    // Of the organization plan's fields, only beredskapsleder may stay empty.
    QCOMPARE(optional, QStringList({"beredskapsleder"}));
    QCOMPARE(organization.field(QStringLiteral("ansvarlig_for_sikkerhet"))->defaultValue, QStringLiteral("LFS - "));
    // The two "Anleggsleder" labels are different fields.
    QCOMPARE(organization.field(QStringLiteral("anleggsleder"))->label, QStringLiteral("Anleggsleder"));
    QCOMPARE(docs[6].field(QStringLiteral("site_manager_phone"))->label, QStringLiteral("Anleggsleder"));
    // The notification plan's "Anleggsleder" is stored under site_manager_phone and has no
    // anleggsleder key.
    QVERIFY(!docs[6].field(QStringLiteral("anleggsleder")));
}

void GeneratorTest::configuredNames()
{
    GeneratorNames names;
    names.vekRadgiver = QStringLiteral("Anne Berg / Tor Lie");
    names.fagligAnsvarlig = QStringLiteral("Siri Dahl");
    names.vekLeder = QStringLiteral("Tor Lie");
    names.kvalitetsleder = QStringLiteral("Eva Moe");
    names.virksomhetsleder = QStringLiteral("Jon Sand");
    // The configured names become defaults in field order: the fifth and the seventh to tenth of
    // the ten fields take the roles, the fourth keeps "LFS - ", and the rest stay empty.
    const VekGeneratorDocument organization = buildVekGeneratorDocuments(names)[3];
    QStringList defaults;
    for (const VekGeneratorRezed &f : organization.fields)
        defaults.append(f.defaultValue);
    QCOMPARE(defaults, QStringList({"", "", "", "LFS - ", "Anne Berg / Tor Lie", "", "Siri Dahl", "Tor Lie", "Eva Moe",
                                    "Jon Sand"}));

    // Nothing configured: the roles start empty, and the prepared line's fallback name too.
    qunsetenv("VEK_GENERATOR_PREPARED_FALLBACK");
    QVERIFY(GeneratorNames::fromEnvironment().preparedFallback.isEmpty());
    // With nobody signed in there is no user name, so the Prepared line has to take its name from
    // the environment fallback.
    AuthSession::setCurrentUser(std::nullopt);
    qputenv("VEK_GENERATOR_PREPARED_FALLBACK", "Lise Vakt");
    const auto s = makeState();
    // The variable can be unset right away because the state has already read it while being
    // built.
    qunsetenv("VEK_GENERATOR_PREPARED_FALLBACK");
    // The line is kToday as day.month.year, then " - ", then the fallback name.
    QCOMPARE(s->preparedController()->text(), QStringLiteral("05.03.2026 - Lise Vakt"));
}

void GeneratorTest::footerValueReadiness_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("placeholders");
    QTest::addColumn<bool>("ready");

    const QStringList projectId{"Project ID/NR", "ID/NR", "Prosjektnummer"};
    // Values are compared with the placeholders after trimming and without regard to case, and an
    // empty or blank value is never ready.
    QTest::newRow("empty") << "" << projectId << false;
    QTest::newRow("blanks") << "   " << projectId << false;
    QTest::newRow("placeholder") << "ID/NR" << projectId << false;
    QTest::newRow("placeholder, mixed case and blanks") << "  pRoSjEkTnUmMeR " << projectId << false;
    // A placeholder followed by more text is not a placeholder any longer, so it counts as ready.
    QTest::newRow("placeholder and more text") << "Prosjektnummer 4711" << projectId << true;
    QTest::newRow("a value") << "4711" << projectId << true;
    QTest::newRow("customer placeholder") << "navn på kunde" << QStringList{"Customer", "Kunde", "Navn på kunde"} << false;
    QTest::newRow("prepared opening value") << "05.03.2026 - Kari" << QStringList{"Prepared"} << true;
    // The date and dash alone are ready because only the placeholder list decides, and "Prepared"
    // does not match.
    QTest::newRow("prepared date and dash only") << "05.03.2026 - " << QStringList{"Prepared"} << true;
}

void GeneratorTest::footerValueReadiness()
{
    QFETCH(QString, value);
    QFETCH(QStringList, placeholders);
    QFETCH(bool, ready);
    QCOMPARE(requiredFooterValueIsReady(value, placeholders), ready);
}

void GeneratorTest::documentId_data()
{
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QString>("documentId");
    QTest::newRow("blanks around") << "  4711 " << "4711-xxxx";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks only") << "   " << "";
    QTest::newRow("inner blank kept") << "A 12" << "A 12-xxxx";
}

void GeneratorTest::documentId()
{
    QFETCH(QString, projectId);
    QFETCH(QString, documentId);
    const auto s = makeState();
    // Setting "99" first makes the row's value a real change even when it is empty, so a cleared
    // project id must also clear the document id.
    s->projectIdController()->setText(QStringLiteral("99"));
    s->projectIdController()->setText(projectId);
    // The document id is the trimmed project id plus "-xxxx", blanks inside are kept, and a blank
    // project id gives an empty document id.
    QCOMPARE(s->documentIdController()->text(), documentId);
    // The footer lookup by key returns the same controller object as the dedicated accessor.
    QCOMPARE(s->footerController(QStringLiteral("document_id")), s->documentIdController());
    // The fifth footer entry is the Document ID, which cannot be edited.
    QVariantMap documentIdField = s->footerFields().at(4).toMap();
    QCOMPARE(documentIdField.value("label").toString(), QStringLiteral("Document ID"));
    QVERIFY(documentIdField.value("readOnly").toBool());
}

void GeneratorTest::openingState_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("admin"); // -1: no level
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("access");
    QTest::addColumn<QString>("prepared");

    // Levels 1 to 3 get access, while 0, 4 and no level do not. The Prepared line uses the user's
    // name whether or not there is access.
    QTest::newRow("admin 1") << true << 1 << "Ola Nordmann" << true << "05.03.2026 - Ola Nordmann";
    QTest::newRow("admin 2") << true << 2 << "Ola Nordmann" << true << "05.03.2026 - Ola Nordmann";
    QTest::newRow("project leader") << true << 3 << "Kari Prosjekt" << true << "05.03.2026 - Kari Prosjekt";
    QTest::newRow("level 0") << true << 0 << "Per" << false << "05.03.2026 - Per";
    QTest::newRow("level 4") << true << 4 << "Per" << false << "05.03.2026 - Per";
    QTest::newRow("no level") << true << -1 << "Per" << false << "05.03.2026 - Per";
    QTest::newRow("empty name") << true << 3 << "" << true << "05.03.2026 - ";
    // With nobody signed in and no fallback name set, the Prepared line ends in the bare dash.
    QTest::newRow("nobody signed in") << false << 0 << "" << false << "05.03.2026 - ";
}

void GeneratorTest::openingState()
{
    QFETCH(bool, signedIn);
    QFETCH(int, admin);
    QFETCH(QString, name);
    QFETCH(bool, access);
    QFETCH(QString, prepared);
    AuthSession::setCurrentUser(signedIn ? std::optional(user(admin < 0 ? std::nullopt : std::optional<std::int64_t>(admin), name))
                                         : std::nullopt);
    // Counting before the state is built makes the check below measure only this state's own
    // request.
    const int abraRequestsBefore = int(m_fx->server.requestsTo("GET", QStringLiteral("/abras")).size());
    const auto s = makeState();
    QCOMPARE(s->hasAccess(), access);
    QCOMPARE(s->preparedController()->text(), prepared);
    // Signed in, the LBU and LPG filters start from the user's trimmed division and product group,
    // otherwise from "Alle"; the phase filter always starts from "Alle".
    QCOMPARE(s->abraLbuFilter(), signedIn ? QStringLiteral("GRNI") : QStringLiteral("Alle"));
    QCOMPARE(s->abraLpgFilter(), signedIn ? QStringLiteral("4103") : QStringLiteral("Alle"));
    QCOMPARE(s->abraPhaseFilter(), QStringLiteral("Alle"));
    // The opening steps run whatever the level: the ABRA list is asked for.
    QTRY_COMPARE(int(m_fx->server.requestsTo("GET", QStringLiteral("/abras")).size()), abraRequestsBefore + 1);
    // Waits until the ABRA load has finished, so the state is not destroyed while it is still
    // loading.
    QTRY_VERIFY(!s->abrasLoading());
}

void GeneratorTest::generateNeedsDocumentAndFooter()
{
    const auto s = makeState();
    QSignalSpy messages(s.get(), &VekGeneratorScreenState::message);
    // Nothing is used yet, so generating is refused with the document message before the footer is
    // checked.
    QVERIFY(!s->canGenerate());
    s->generateSelectedDocuments();
    QCOMPARE(messages.takeFirst().at(0).toString(), QStringLiteral("Velg minst ett VEK-dokument først."));

    // The spy starts here, so only changes after this point are counted.
    QSignalSpy changes(s.get(), &VekGeneratorScreenState::canGenerateChanged);
    // vek_program needs no input, so it can be used at once.
    QVERIFY(s->useDocument(QStringLiteral("vek_program")));
    QVERIFY(!s->canGenerate()); // footer still empty (Prepared alone is filled)
    s->generateSelectedDocuments();
    QCOMPARE(messages.takeFirst().at(0).toString(), QStringLiteral("Fyll ut påkrevde bunntekstfelt først."));

    s->projectNameController()->setText(QStringLiteral("Nytt anlegg"));
    s->projectIdController()->setText(QStringLiteral("4711"));
    s->customerController()->setText(QStringLiteral(" Kunde ")); // a placeholder
    QVERIFY(!s->canGenerate());
    s->customerController()->setText(QStringLiteral("Kunde AS"));
    QVERIFY(s->canGenerate());
    // Only the switch to true has happened so far, so exactly one change signal has been sent.
    QCOMPARE(changes.size(), 1);
    // A blank Prepared line counts as empty, which blocks generating again.
    s->preparedController()->setText(QStringLiteral("   "));
    QVERIFY(!s->canGenerate());
    s->preparedController()->setText(QStringLiteral("05.03.2026 - Kari"));
    // Clearing the only used document makes generating impossible even with a complete footer.
    s->clearDocument(QStringLiteral("vek_program"));
    QVERIFY(!s->canGenerate());
}

void GeneratorTest::documentReadiness()
{
    const auto s = makeState();
    const QString organization = QStringLiteral("organization_plan");
    const QString risk = QStringLiteral("risk_assessment");

    // Documents without fields are ready; the risk assessment needs content.
    QVERIFY(s->documentIsReady(QStringLiteral("emergency_plan")));
    QVERIFY(!s->documentIsReady(risk));

    // Every required field but beredskapsleder.
    for (const VekGeneratorRezed &f : findVekGeneratorDocument(organization)->fields) {
        if (f.required)
            s->fields()->controller(organization, f.key)->setText(QStringLiteral("Navn ") + f.key);
    }
    QVERIFY(s->documentIsReady(organization));
    // A field holding only blanks counts as unfilled.
    setField(*s, "organization_plan", "prosjektleder", QStringLiteral("   "));
    QVERIFY(!s->documentIsReady(organization));

    // Notes do not count; an ABRA without a selected point does not either.
    s->riskAssessment()->notes(risk)->setText(QStringLiteral("Husk stillas"));
    VekGeneratorAbraSelection empty = VekGeneratorAbraSelection::fromDetail(abraWithItems(7, {71, 72}));
    // fromDetail selects every point of the ABRA at first.
    QCOMPARE(empty.selectedItemIds, QList<std::int64_t>({71, 72}));
    // With no points selected, this ABRA does not count as content.
    empty.selectedItemIds.clear();
    s->riskAssessment()->setAbraSelections(risk, {empty});
    QVERIFY(!s->documentIsReady(risk));
    s->riskAssessment()->addOtherRisk(risk);
    VekGeneratorOtherRisk *other = s->riskAssessment()->otherRisks(risk).first();
    other->task()->setText(QStringLiteral("Løft"));
    other->risk()->setText(QStringLiteral("Klemskade"));
    // An other risk counts only once task, risk and action all have text.
    QVERIFY(!s->documentIsReady(risk));
    other->action()->setText(QStringLiteral("Bruk hansker"));
    QVERIFY(s->documentIsReady(risk));
    // The action is emptied so that the next ready result comes from the single ABRA point alone.
    other->action()->setText(QString());
    // One selected point suffices.
    empty.selectedItemIds = {72};
    s->riskAssessment()->setAbraSelections(risk, {empty});
    QVERIFY(s->documentIsReady(risk));
}

void GeneratorTest::notificationProjectNameFollowsFooter()
{
    const auto s = makeState();
    // The footer text is copied as it is, blanks included.
    s->projectNameController()->setText(QStringLiteral("  Trafostasjon Nord "));
    QCOMPARE(fieldText(*s, "notification_plan", "project_name"), QStringLiteral("  Trafostasjon Nord "));
    const QVariantList fields = s->documentView(QStringLiteral("notification_plan")).value("fields").toList();
    // The first notification field mirrors the footer and cannot be edited; the second can.
    QVERIFY(fields.at(0).toMap().value("readOnly").toBool());
    QVERIFY(!fields.at(1).toMap().value("readOnly").toBool());
}

void GeneratorTest::lfsTyping()
{
    const auto s = makeState();
    QCOMPARE(fieldText(*s, "organization_plan", "ansvarlig_for_sikkerhet"), QStringLiteral("LFS - "));
    // The organization and notification LFS fields mirror each other in both directions, copying
    // the whole text, including over the "LFS - " default.
    setField(*s, "notification_plan", "lfs_phone", QStringLiteral("Ola Lie 900 00 000"));
    QCOMPARE(fieldText(*s, "organization_plan", "ansvarlig_for_sikkerhet"), QStringLiteral("Ola Lie 900 00 000"));
    setField(*s, "organization_plan", "ansvarlig_for_sikkerhet", QStringLiteral("LFS - Siv Ås 911"));
    QCOMPARE(fieldText(*s, "notification_plan", "lfs_phone"), QStringLiteral("LFS - Siv Ås 911"));
    // Once each write has finished the sync flag is down again, so a later edit is treated as a
    // new one.
    QVERIFY(!s->fields()->isSyncingLfs());
}

void GeneratorTest::lfsReconcile_data()
{
    QTest::addColumn<QString>("organization");
    QTest::addColumn<QString>("notification");
    QTest::addColumn<QString>("expectedBoth"); // "-" when nothing changes

    // A real organization value wins. One that is empty or only a placeholder ("LFS" or "LFS -" in
    // any case or spacing) yields the notification value unchanged, blanks included.
    QTest::newRow("organization value wins") << "Siv Ås 911" << "Ola 900" << "Siv Ås 911";
    QTest::newRow("placeholder in lower case") << "lfs  -" << "Ola 900" << "Ola 900";
    QTest::newRow("bare LFS") << " LFS " << " Ola 900 " << " Ola 900 ";
    QTest::newRow("empty organization") << "" << "Ola 900" << "Ola 900";
    QTest::newRow("organization placeholder, notification placeholder") << "LFS - " << "lfs" << "lfs";
    // When the organization side is empty or a placeholder and the notification side is empty or
    // blank, there is no value, and the row expects "-".
    QTest::newRow("placeholder and empty") << "LFS - " << "" << "-";
    QTest::newRow("both empty") << "" << "  " << "-";
    // Text after the placeholder makes it a real value.
    QTest::newRow("placeholder then more text counts") << "LFS - Siv" << "" << "LFS - Siv";
}

void GeneratorTest::lfsReconcile()
{
    QFETCH(QString, organization);
    QFETCH(QString, notification);
    QFETCH(QString, expectedBoth);
    // An empty optional is turned into "-" so that it can be compared with the row.
    QCOMPARE(org::reconciledLfsValue(organization, notification).value_or(QStringLiteral("-")), expectedBoth);
}

void GeneratorTest::residualRisk_data()
{
    QTest::addColumn<QString>("consequence");
    QTest::addColumn<QString>("likelihood");
    QTest::addColumn<QString>("residual");
    const QStringList levels{"Lav", "Middels", "Høy"};
    // The table is read row-major by consequence then likelihood: Middels/Høy is index 1·3+2 = 5,
    // which is "Høy".
    const QStringList table{"Lav", "Lav", "Middels", "Lav", "Middels", "Høy", "Middels", "Høy", "Høy"};
    for (int c = 0; c < 3; ++c) {
        for (int l = 0; l < 3; ++l)
            QTest::addRow("%s/%s", qPrintable(levels[c]), qPrintable(levels[l])) << levels[c] << levels[l] << table[c * 3 + l];
    }
    // A lower-case "høy" is not a level, and paired with a Høy likelihood the result is Lav.
    QTest::newRow("lower-case level has no points") << "høy" << "Høy" << "Lav";
}

void GeneratorTest::residualRisk()
{
    QFETCH(QString, consequence);
    QFETCH(QString, likelihood);
    QFETCH(QString, residual);
    QCOMPARE(generator::residualRisk(consequence, likelihood), residual);
}

void GeneratorTest::otherRiskFromState_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("expected"); // task, risk, action, consequence, likelihood, residual
    QTest::addColumn<bool>("complete");

    QTest::newRow("whole") << QByteArray(R"({"task":"Løft","risk":"Klem","action":"Hansker","consequence":"Høy","likelihood":"Lav"})")
                           << QStringList{"Løft", "Klem", "Hansker", "Høy", "Lav", "Middels"} << true;
    // A consequence that is not an exact level falls back to Middels, and the residual follows:
    // Middels with Høy gives Høy.
    QTest::newRow("level in lower case") << QByteArray(R"({"task":"a","risk":"b","action":"c","consequence":"høy","likelihood":"Høy"})")
                                         << QStringList{"a", "b", "c", "Middels", "Høy", "Høy"} << true;
    // Missing or null texts become empty, a number is not a level, and such a risk is incomplete.
    QTest::newRow("texts missing or null") << QByteArray(R"({"risk":null,"consequence":3})")
                                           << QStringList{"", "", "", "Middels", "Middels", "Middels"} << false;
    // A number in a text field becomes its digits, and a blank action still leaves the risk
    // incomplete.
    QTest::newRow("number as text") << QByteArray(R"({"task":42,"risk":"r","action":" "})")
                                    << QStringList{"42", "r", " ", "Middels", "Middels", "Middels"} << false;
    // Stored data that is not an object gives the defaults of a fresh risk.
    QTest::newRow("not a map") << QByteArray(R"([1,2])") << QStringList{"", "", "", "Middels", "Middels", "Middels"} << false;
}

void GeneratorTest::otherRiskFromState()
{
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, expected);
    QFETCH(bool, complete);
    // fromState hands back a new object, and the unique_ptr deletes it when the test ends.
    std::unique_ptr<VekGeneratorOtherRisk> risk(VekGeneratorOtherRisk::fromState(json::parse(stored)));
    QCOMPARE(QStringList({risk->task()->text(), risk->risk()->text(), risk->action()->text(), risk->consequence(),
                          risk->likelihood(), risk->residualRisk()}),
             expected);
    QCOMPARE(risk->isComplete(), complete);
}

void GeneratorTest::otherRisksAddAndRemove()
{
    const auto s = makeState();
    VekGeneratorRiskAssessment *content = s->riskAssessment();
    const QString key = QStringLiteral("risk_assessment");
    for (const char *task : {"Første", "Andre", "Tredje"}) {
        content->addOtherRisk(key);
        content->otherRisks(key).last()->task()->setText(QString::fromUtf8(task));
    }
    // The first risk added is "Første", checked here while its levels are still the defaults.
    VekGeneratorOtherRisk *fresh = content->otherRisks(key).first();
    QCOMPARE(fresh->consequence(), QStringLiteral("Middels"));
    QCOMPARE(fresh->residualRisk(), QStringLiteral("Middels"));
    QVERIFY(!fresh->isComplete());
    fresh->setConsequence(QStringLiteral("høy")); // not a level: ignored
    QCOMPARE(fresh->consequence(), QStringLiteral("Middels"));

    // The QPointer becomes null once the removed risk is deleted.
    QPointer<VekGeneratorOtherRisk> removed = fresh;
    // Indexes past the end and negative ones are ignored, leaving all three risks.
    content->removeOtherRisk(key, 5);
    content->removeOtherRisk(key, -1);
    QCOMPARE(content->otherRisks(key).size(), 3);
    // Removing index 0 moves the remaining risks forward in their order.
    content->removeOtherRisk(key, 0);
    QStringList tasks;
    for (VekGeneratorOtherRisk *risk : content->otherRisks(key))
        tasks.append(risk->task()->text());
    QCOMPARE(tasks, QStringList({"Andre", "Tredje"}));
    // Polled rather than checked once, so a deletion that happens on a later pass of the event
    // loop still passes.
    QTRY_VERIFY(removed.isNull()); // released
    // Risks of other documents are their own.
    QVERIFY(content->otherRisks(QStringLiteral("vek_plan")).isEmpty());
}

void GeneratorTest::statusPill_data()
{
    QTest::addColumn<bool>("used");
    QTest::addColumn<bool>("needsInput");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    const QColor green = QColor::fromRgba(0xFF57D68D);
    // A used document shows "Brukt" even when it is not ready.
    QTest::newRow("used, not ready") << true << true << false << "Brukt" << green;
    QTest::newRow("used, no input") << true << false << true << "Brukt" << green;
    QTest::newRow("ready") << false << true << true << "Klar til bruk" << green;
    // Only an unused document that needs input and is not ready gets the missing text and the
    // second color.
    QTest::newRow("missing") << false << true << false << "Mangler påkrevde felt" << QColor::fromRgba(0xFFFF8DA1);
    QTest::newRow("no input") << false << false << true << "Trenger ikke input" << green;
}

void GeneratorTest::statusPill()
{
    QFETCH(bool, used);
    QFETCH(bool, needsInput);
    QFETCH(bool, ready);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    const StatusPill pill = generator::statusPill(used, needsInput, ready);
    QCOMPARE(pill.text, text);
    QCOMPARE(pill.color, color);
}

void GeneratorTest::sheetTexts()
{
    const auto s = makeState();
    const QVariantMap organization = s->documentView(QStringLiteral("organization_plan"));
    // Documents with role fields get this heading, and their hints name the field.
    QCOMPARE(organization.value("fieldsHeading").toString(), QStringLiteral("Rolleinnehavere"));
    QCOMPARE(organization.value("instruction").toString(),
             QStringLiteral("Fyll ut feltene som gjelder for dokumentet før det legges til."));
    const QVariantMap first = organization.value("fields").toList().at(0).toMap();
    QCOMPARE(first.value("hint").toString(), QStringLiteral("Skriv inn prosjektleder"));

    const QVariantMap plan = s->documentView(QStringLiteral("vek_plan"));
    // The vek_plan fields get a different heading and a general hint.
    QCOMPARE(plan.value("fieldsHeading").toString(), QStringLiteral("Tekstbokser"));
    QCOMPARE(plan.value("fields").toList().at(0).toMap().value("hint").toString(), QStringLiteral("Skriv inn tekst"));
    QCOMPARE(s->documentView(QStringLiteral("notification_plan")).value("fields").toList().at(1).toMap().value("hint").toString(),
             QStringLiteral("Skriv inn stasjon adresse"));

    const QVariantMap program = s->documentView(QStringLiteral("vek_program"));
    // A document without fields has no heading, and its instruction points straight to "Bruk
    // dokument".
    QCOMPARE(program.value("fieldsHeading").toString(), QString());
    QCOMPARE(program.value("instruction").toString(),
             QStringLiteral("Ingen ekstra felt må fylles ut. Trykk på Bruk dokument for å legge dokumentet inn i "
                            "genereringslisten."));
    QCOMPARE(s->documentView(QStringLiteral("risk_assessment")).value("instruction").toString(),
             QStringLiteral("Velg ABRA-er og eventuelle punkter som skal være med før dokumentet legges til."));
    // An unknown key gives an empty view instead of failing.
    QVERIFY(s->documentView(QStringLiteral("no_such_document")).isEmpty());
}

void GeneratorTest::sheetSize_data()
{
    QTest::addColumn<double>("windowWidth");
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<double>("width");
    QTest::newRow("wide") << 1280.0 << false << 640.0;
    // The width is capped at 640 from a 720-wide window upward, takes the whole window below that,
    // and is always the whole window when expanded.
    QTest::newRow("exactly 720") << 720.0 << false << 640.0;
    QTest::newRow("narrower than 720") << 719.0 << false << 719.0;
    QTest::newRow("expanded") << 1280.0 << true << 1280.0;
}

void GeneratorTest::sheetSize()
{
    QFETCH(double, windowWidth);
    QFETCH(bool, expanded);
    QFETCH(double, width);
    QCOMPARE(sheetWidth(windowWidth, expanded), width);
    // With a height of 1000 the sheet is 880 tall, or the whole 1000 when expanded with nothing to
    // subtract.
    QCOMPARE(sheetHeight(1000, 0, expanded), expanded ? 1000.0 : 880.0);
    // When expanded, the second argument is subtracted: 1000 and 300 give 700.
    QCOMPARE(sheetHeight(1000, 300, true), 700.0);
}

void GeneratorTest::useAndClear()
{
    const auto s = makeState();
    QSignalSpy messages(s.get(), &VekGeneratorScreenState::message);
    const QString key = QStringLiteral("vek_plan");
    // vek_plan has required fields, so using it is refused with a message and it stays unused.
    QVERIFY(!s->useDocument(key));
    QCOMPARE(messages.takeFirst().at(0).toString(), QStringLiteral("Fyll ut påkrevde felt først."));
    QVERIFY(!s->fields()->isUsed(key));

    // These two fields are enough to make vek_plan ready.
    setField(*s, "vek_plan", "project_text", QStringLiteral("Nytt bygg"));
    setField(*s, "vek_plan", "project_goals", QStringLiteral("Ingen skader"));
    QCOMPARE(s->documentView(key).value("pillText").toString(), QStringLiteral("Klar til bruk"));
    QVERIFY(s->useDocument(key));
    QVariantMap view = s->documentView(key);
    QCOMPARE(view.value("stateLine").toString(), QStringLiteral("Klar til generering"));
    // Emptied after use: still used.
    setField(*s, "vek_plan", "project_goals", QString());
    view = s->documentView(key);
    QCOMPARE(view.value("pillText").toString(), QStringLiteral("Brukt"));
    QVERIFY(!view.value("ready").toBool());

    // Clearing takes back the use but keeps what was typed, so the document is missing fields
    // again.
    s->clearDocument(key);
    view = s->documentView(key);
    QCOMPARE(view.value("stateLine").toString(), QStringLiteral("Åpne og bruk dokument"));
    QCOMPARE(view.value("pillText").toString(), QStringLiteral("Mangler påkrevde felt"));
    QCOMPARE(fieldText(*s, "vek_plan", "project_text"), QStringLiteral("Nytt bygg"));
}

// The Q_OBJECT class is declared in this .cpp, so the moc output for this file is included right
// after it.
VEK_TEST_MAIN(GeneratorTest)
#include "tst_generator.moc"
