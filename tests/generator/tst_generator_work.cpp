// The generator's work against the stand-in server, without a window: the ABRA picker's additions,
// filters and point dialog; the saved work (which copy is read, how it is applied, its ABRAs and
// the server's defaults, saving); and the generation with its delivery dialog and request.

#include "FakePlatformServices.h"
#include "TestSupport.h"
#include "VekGeneratorScreenState.h"
#include "VekGeneratorSavedState.h"

#include "platform/AppFolders.h"
#include "platform/PrivateFiles.h"
#include "services/jobs/AbraApi.h"
#include "services/net/ApiClient.h"
#include "services/auth/AuthSession.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vek;
using namespace vek::test;
using namespace vek::generator;

namespace {

// Drives VekGeneratorScreenState without a window against the ServerFixture's scripted server,
// covering the ABRA picker, reading and applying the saved generator state, document defaults,
// saving, and generation through the delivery dialog. init() gives each test its own home, support
// and temp folders, an empty ABRA cache and a signed-in session, and cleanup() tears them down
// again. The state starts loading from its constructor, so server answers are scripted, held or
// stored before it is built. Most tests then call open(), which waits for the load to finish.
// Tests that must watch the load part-way build the state themselves and attach their spies first.
const QDate kToday(2026, 3, 5);
// Document key under which the tests add ABRAs, other risks and notes. It matches the
// risk_assessment entries in savedState().
const QString kRisk = QStringLiteral("risk_assessment");

QString fieldText(VekGeneratorScreenState &s, const char *document, const char *field)
{
    // Values are compared as the controller's text, so a number stored or defaulted for a field
    // reads back as its decimal text, for example 42 as "42".
    return s.fields()->controller(QLatin1String(document), QLatin1String(field))->text();
}

QList<std::int64_t> abraIds(VekGeneratorScreenState &s, const QString &document = kRisk)
{
    // Ids come out in the order the state keeps its selections, which is how tests check ordering
    // and that duplicates collapse.
    QList<std::int64_t> ids;
    for (const VekGeneratorAbraSelection &selection : s.riskAssessment()->abraSelections(document))
        ids.append(selection.detail.id);
    return ids;
}

QStringList texts(const QSignalSpy &spy)
{
    // Takes the first argument of each message emission in emission order, so a whole sequence of
    // messages can be compared in one QCOMPARE.
    QStringList out;
    for (const QList<QVariant> &call : spy)
        out.append(call.at(0).toString());
    return out;
}

// A saved state with every section; the parts a test changes are replaced.
Json savedState()
{
    // Each section holds a case the loader must handle: a null used flag for vek_plan, an unknown
    // gone_field, a numeric kpi, ABRA ids given as the string "2", as the non-number "abc", as 99
    // which the server lacks, and with an empty point set, and a blank phase filter.
    return json::parse(R"({"version":1,
        "used_documents":{"risk_assessment":true,"emergency_plan":true,"environment_plan":false,
            "organization_plan":false,"vek_plan":null,"vek_program":false,"notification_plan":false},
        "footer":{"project_name":"Trafo Nord","project_id":"4711","external_doc_id":"EXT-9","customer":"Nettselskapet",
            "document_id":"gammel","prepared":"01.02.2026 - Ola"},
        "abra_filters":{"lbu":"GRNI","lpg":"4103","phase":""},
        "document_fields":{"organization_plan":{"prosjektleder":"Kari","gone_field":"x"},"vek_plan":{"kpi":42}},
        "document_abras":{"risk_assessment":[{"id":"2","selected_item_ids":[202]},{"id":"abc"},{"id":99},{"id":1,"selected_item_ids":[]}]},
        "document_other_risks":{"risk_assessment":[{"task":"Løft","risk":"Klem","action":"","consequence":"Høy","likelihood":"Lav"}]},
        "document_notes":{"risk_assessment":"Husk sperring","vek_plan":null}})");
}

} // namespace

// Qt Test runs each private slot as a test function, with init() before and cleanup() after every
// one, so no test sees another's files, caches or server data.
class GeneratorWorkTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> m_home;
    // Root for the support and temp folders handed to AppFolders. localDeliveryAndItsFailures also
    // writes its save targets inside it.
    std::unique_ptr<QTemporaryDir> m_folders;
    // The fixture's server holds the data, scripted answers and request log through which tests
    // set up and check everything the screen state asks for.
    std::unique_ptr<ServerFixture> m_fx;

    // Opened and done with its saved state, ABRAs and defaults.
    std::unique_ptr<VekGeneratorScreenState> open()
    {
        // The fixed today keeps the default prepared text and other date-based values the same on
        // every run.
        auto s = std::make_unique<VekGeneratorScreenState>(vekGeneratorDocuments(), kToday);
        // Waits up to 20 seconds for both the initial load and the ABRA list. On a timeout it
        // returns null, so the caller's QVERIFY(s) fails instead of testing a half-loaded state.
        if (!QTest::qWaitFor([&] { return s->initialLoadDone() && !s->abrasLoading(); }, 20000))
            return nullptr;
        return s;
    }
    void writeLocal(const QByteArray &content)
    {
        // The path depends on the signed-in account. whichCopyIsRead signs in as account 2 to put
        // a file where account 1 does not read.
        const QString path = VekGeneratorScreenState::localGeneratorStateFile();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // QVERIFY inside a void helper only returns from the helper, so after a failed open the
        // test is marked failed but the caller carries on.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    void putServerCopy(const Json &state)
    {
        // Assigning the whole preferences object for user 1 replaces any other preference stored
        // for that user.
        m_fx->server.data()["preferences"]["1"] = Json{{"vek_generator_state", state}};
    }
    Json serverCopy()
    {
        // Yields a null Json when no state has been stored, so savingWritesBothCopies can compare
        // it with the bytes of the local file.
        return m_fx->server.data()["preferences"]["1"].value("vek_generator_state", Json());
    }
    void noDefaults()
    {
        // The -1 count keeps this answer for later requests as well, such as the second opening in
        // savingWritesBothCopies. A script without a count answers once, which is why the retry in
        // abraListFailureAndRetry reaches the normal list.
        m_fx->server.script("GET", QStringLiteral("/vek-generator/document-defaults"),
                            StandinResponse::json(Json{{"document_fields", Json::object()}}), -1);
    }
    // Used documents and a filled footer, so that a generation may start.
    static void readyToGenerate(VekGeneratorScreenState &s, const QStringList &documents)
    {
        for (const QString &key : documents)
            s.fields()->setUsed(key, true);
        s.projectNameController()->setText(QStringLiteral("Trafo Nord"));
        // The surrounding spaces test trimming: requestToAJob sends project_id as "4711" and a
        // derived document_id of "4711-xxxx".
        s.projectIdController()->setText(QStringLiteral(" 4711 "));
        s.customerController()->setText(QStringLiteral("Nettselskapet"));
    }

private slots:
    void init()
    {
        // Clears ABRA lists and details that an earlier test cached, which would otherwise hide
        // this test's scripted answers and request counts.
        AbraApi::clearCaches();
        m_home = std::make_unique<TempHome>();
        m_folders = std::make_unique<QTemporaryDir>();
        // Set before the fixture is made, so the local state file and working copies land in this
        // test's temporary folders.
        AppFolders::setSupport(m_folders->filePath(QStringLiteral("support")));
        AppFolders::setTemp(m_folders->filePath(QStringLiteral("temp")));
        m_fx = std::make_unique<ServerFixture>();
        m_fx->signIn(1); // admin level 2, LBU1 / Elektro
    }
    void cleanup()
    {
        // Torn down in the reverse order of init(): the server first, then the folder settings,
        // the folders and the home.
        m_fx.reset();
        AppFolders::setSupport({});
        AppFolders::setTemp({});
        m_folders.reset();
        m_home.reset();
        // Drops the session so the next test's signIn starts from a signed-out state.
        AuthSession::reset();
    }

    void quickAdditionsAreBothKept();
    void addingTwiceOrFailing();
    void filtersResetTheOnesAfter();
    void abraListFailureAndRetry();
    void pointDialog();
    // A _data function adds rows, and QTest runs the matching test once per row with QFETCH
    // reading that row's values.
    void whichCopyIsRead_data();
    void whichCopyIsRead();
    void applyingTheSavedState();
    void aFaultyUsedFlagStopsTheLoad();
    void inputsWaitForTheLoad();
    void savedAbrasLoadTogether();
    void changedPointIdsShowWhatIsSent();
    void documentDefaults();
    void savingWritesBothCopies();
    void savingFailures();
    void requestToAJob();
    void localDeliveryAndItsFailures_data();
    void localDeliveryAndItsFailures();
    void deliveryDialog();
};

void GeneratorWorkTest::quickAdditionsAreBothKept()
{
    const auto s = open();
    QVERIFY(s);
    // The server offers four ABRAs at the start, and none is chosen yet.
    QVERIFY(s->abraPicker(kRisk).value("offered").toList().size() == 4);
    // The first asked for comes last: the list keeps the order in which they were asked for.
    const QByteArray third = await(ApiClient().getText(QStringLiteral("/abras/3")));
    // ABRA 3's detail is fetched once and replayed 600 ms late, while every other answer waits 150
    // ms. ABRA 1's detail therefore arrives first, yet the list must still read 3, 1.
    StandinResponse late = StandinResponse::raw(third, 200, "application/json");
    late.delayMs = 600;
    m_fx->server.script("GET", QStringLiteral("/abras/3"), late);
    m_fx->server.setGlobalDelay(150);
    s->addAbraToDocument(kRisk, 3);
    s->addAbraToDocument(kRisk, 1);
    QTRY_COMPARE(abraIds(*s), QList<std::int64_t>({3, 1}));
    // Each comes with every point selected and leaves the menu.
    const QVariantMap picker = s->abraPicker(kRisk);
    // Index 1 is ABRA 1. A new addition has both of its points selected, so the count reads "2 av
    // 2".
    QCOMPARE(picker.value("selections").toList().at(1).toMap().value("countText").toString(),
             QStringLiteral("2 av 2 punkter legges inn"));
    QList<qint64> offered;
    for (const QVariant &entry : picker.value("offered").toList())
        offered.append(entry.toMap().value("id").toLongLong());
    // Added ABRAs leave the menu: of the four offered, 3 and 1 are taken, which leaves 2 and 4.
    QCOMPARE(offered, QList<qint64>({2, 4}));

    // Removing offers it again.
    s->removeAbraFromDocument(kRisk, 3);
    QCOMPARE(abraIds(*s), QList<std::int64_t>({1}));
    // Removing ABRA 3 puts it back on offer, which makes three entries: 2, 3 and 4.
    QCOMPARE(s->abraPicker(kRisk).value("offered").toList().size(), 3);
}

void GeneratorWorkTest::addingTwiceOrFailing()
{
    const auto s = open();
    QVERIFY(s);
    QSignalSpy messages(s.get(), &VekGeneratorScreenState::message);
    s->addAbraToDocument(kRisk, 2);
    QTRY_COMPARE(abraIds(*s), QList<std::int64_t>({2}));
    // The second addition is refused at once, with no request and no wait, and the list stays at
    // one entry.
    s->addAbraToDocument(kRisk, 2);
    QCOMPARE(texts(messages), QStringList({"ABRA er allerede lagt til."}));

    // A refused detail adds nothing and says why.
    m_fx->server.script("GET", QStringLiteral("/abras/3"), StandinResponse::detail(QStringLiteral("Ingen tilgang."), 403));
    s->addAbraToDocument(kRisk, 3);
    // The refusal arrives after the request, so the test waits for the second message.
    QTRY_COMPARE(messages.size(), 2);
    QCOMPARE(messages.at(1).at(0).toString(), QStringLiteral("Ingen tilgang."));
    QCOMPARE(abraIds(*s), QList<std::int64_t>({2}));
}

void GeneratorWorkTest::filtersResetTheOnesAfter()
{
    const auto s = open();
    QVERIFY(s);
    // The user's division and product group are no options: "Alle" shows, the stored values stay.
    QVariantMap picker = s->abraPicker(kRisk);
    // The signed-in user's LBU1 is not among the offered divisions, so the picker shows "Alle"
    // while the stored filter stays LBU1.
    QCOMPARE(picker.value("lbu").toString(), QStringLiteral("Alle"));
    QCOMPARE(picker.value("lbuOptions").toStringList(), QStringList({"GRKE", "GRLU", "GRNI"}));
    QCOMPARE(s->abraLbuFilter(), QStringLiteral("LBU1"));
    QCOMPARE(s->abraLpgFilter(), QStringLiteral("Elektro"));

    s->setAbraPhaseFilter(QStringLiteral("Montasje"));
    // The filters form a chain: changing the product group clears the phase after it, while
    // changing the phase leaves the product group alone.
    s->setAbraLpgFilter(QStringLiteral("4102"));
    QCOMPARE(s->abraPhaseFilter(), QStringLiteral("Alle"));
    s->setAbraPhaseFilter(QStringLiteral("Montasje"));
    QCOMPARE(s->abraLpgFilter(), QStringLiteral("4102"));
    // Changing the division clears both filters after it.
    s->setAbraLbuFilter(QStringLiteral("GRNI"));
    QCOMPARE(s->abraLpgFilter(), QStringLiteral("Alle"));
    QCOMPARE(s->abraPhaseFilter(), QStringLiteral("Alle"));
    picker = s->abraPicker(kRisk);
    // With GRNI chosen, only its product groups are offered.
    QCOMPARE(picker.value("lpgOptions").toStringList(), QStringList({"4101", "4102"}));
}

void GeneratorWorkTest::abraListFailureAndRetry()
{
    // The 403 is scripted for one answer, so the list fails at opening and the retry gets the
    // normal list.
    m_fx->server.script("GET", QStringLiteral("/abras"), StandinResponse::detail(QStringLiteral("Ingen tilgang."), 403));
    const auto s = open();
    QVERIFY(s);
    QVERIFY(s->abraPicker(kRisk).value("failed").toBool());
    s->retryAbras();
    // retryAbras sets the loading flag before it returns, so the picker can show progress straight
    // away.
    QVERIFY(s->abraPicker(kRisk).value("loading").toBool());
    QTRY_VERIFY(!s->abrasLoading());
    const QVariantMap picker = s->abraPicker(kRisk);
    QVERIFY(!picker.value("failed").toBool());
    QCOMPARE(picker.value("offered").toList().size(), 4);
}

void GeneratorWorkTest::pointDialog()
{
    const auto s = open();
    QVERIFY(s);
    s->addAbraToDocument(kRisk, 1);
    QTRY_COMPARE(abraIds(*s), QList<std::int64_t>({1}));

    // Closed without applying: nothing changes.
    s->openAbraPointSelector(kRisk, 1);
    // The selector is owned by the screen state, and tests reach it only through pointSelector().
    VekAbraPointSelector *selector = s->pointSelector();
    QVERIFY(selector);
    QCOMPARE(selector->countText(), QStringLiteral("2 av 2 punkter valgt"));
    QCOMPARE(selector->points().at(0).toMap().value("hazardLine").toString(), QStringLiteral("Risiko: Fall fra høyde"));
    selector->setSelected(101, false);
    QCOMPARE(selector->countText(), QStringLiteral("1 av 2 punkter valgt"));
    // Rejecting discards the working selection and closes the selector, so pointSelector() becomes
    // null and the stored ids stay 101 and 102.
    selector->reject();
    QCOMPARE(s->pointSelector(), nullptr);
    QCOMPARE(s->riskAssessment()->abraSelections(kRisk).first().selectedItemIds, QList<std::int64_t>({101, 102}));

    // "Fjern alle" and applied: none selected, and the document is no longer ready by it.
    s->openAbraPointSelector(kRisk, 1);
    s->pointSelector()->clearAll();
    // Accepting writes the cleared selection back to the ABRA.
    s->pointSelector()->accept();
    QVERIFY(s->riskAssessment()->abraSelections(kRisk).first().selectedItemIds.isEmpty());
    QCOMPARE(s->abraPicker(kRisk).value("selections").toList().first().toMap().value("countText").toString(),
             QStringLiteral("0 av 2 punkter legges inn"));
    // An ABRA with no selected points makes its document not ready.
    QVERIFY(!s->documentIsReady(kRisk));

    // Ticked in another order: kept in that order.
    s->openAbraPointSelector(kRisk, 1);
    s->pointSelector()->setSelected(102, true);
    s->pointSelector()->setSelected(101, true);
    s->pointSelector()->accept();
    // Points are stored in the order they were ticked, not in item order.
    QCOMPARE(s->riskAssessment()->abraSelections(kRisk).first().selectedItemIds, QList<std::int64_t>({102, 101}));
}

void GeneratorWorkTest::whichCopyIsRead_data()
{
    QTest::addColumn<QByteArray>("local");
    QTest::addColumn<bool>("otherAccount");
    QTest::addColumn<QString>("projectName");
    QTest::addColumn<bool>("serverAsked");
    // The server copy names "Fra server".
    QTest::newRow("no local file") << QByteArray() << false << "Fra server" << true;
    QTest::newRow("an empty object") << QByteArray("{}") << false << "Fra server" << true;
    QTest::newRow("not JSON") << QByteArray("{\"footer\":") << false << "Fra server" << true;
    QTest::newRow("another account's file") << QByteArray(R"({"footer":{"project_name":"Lokal"}})") << true
                                            << "Fra server" << true;
    QTest::newRow("a local object wins") << QByteArray(R"({"footer":{"project_name":"Lokal"}})") << false << "Lokal"
                                         << false;
}

void GeneratorWorkTest::whichCopyIsRead()
{
    QFETCH(QByteArray, local);
    QFETCH(bool, otherAccount);
    QFETCH(QString, projectName);
    QFETCH(bool, serverAsked);
    noDefaults();
    putServerCopy(Json{{"footer", Json{{"project_name", "Fra server"}}}});
    // An empty local value means no file is written at all.
    if (!local.isEmpty()) {
        if (otherAccount) {
            // Writing while account 2 is signed in places the file at account 2's path, and
            // account 1 then opens with no file of its own.
            m_fx->signIn(2);
            writeLocal(local);
            m_fx->signIn(1);
        } else {
            writeLocal(local);
        }
    }
    const auto s = open();
    QVERIFY(s);
    QCOMPARE(s->projectNameController()->text(), projectName);
    // Whether the server was asked is judged by whether a GET for the preferences was recorded.
    QCOMPARE(m_fx->server.requestsTo("GET", QStringLiteral("/users/me/preferences")).isEmpty(), !serverAsked);
    QVERIFY(!s->isLoadingState());
}

void GeneratorWorkTest::applyingTheSavedState()
{
    noDefaults();
    putServerCopy(savedState());
    // Built here, not with open(), so the message spy is attached before the load could emit
    // anything.
    auto s = std::make_unique<VekGeneratorScreenState>(vekGeneratorDocuments(), kToday);
    QSignalSpy messages(s.get(), &VekGeneratorScreenState::message);
    QTRY_VERIFY(s->initialLoadDone());
    // Footer: the Document ID follows the loaded Project ID/NR; the notification plan's name the footer.
    QCOMPARE(s->projectNameController()->text(), QStringLiteral("Trafo Nord"));
    QCOMPARE(s->externalDocIdController()->text(), QStringLiteral("EXT-9"));
    // The saved document ID is not kept: it is derived again from the loaded project ID as
    // "4711-xxxx".
    QCOMPARE(s->documentIdController()->text(), QStringLiteral("4711-xxxx"));
    QCOMPARE(s->preparedController()->text(), QStringLiteral("01.02.2026 - Ola"));
    // The notification plan's project_name mirrors the footer's project name.
    QCOMPARE(fieldText(*s, "notification_plan", "project_name"), QStringLiteral("Trafo Nord"));
    // Used flags: null counts as not used.
    QCOMPARE(s->fields()->usedDocumentKeys(), QStringList({"risk_assessment", "emergency_plan"}));
    // Values in text form; unknown keys ignored; other fields keep their defaults.
    QCOMPARE(fieldText(*s, "organization_plan", "prosjektleder"), QStringLiteral("Kari"));
    QCOMPARE(fieldText(*s, "vek_plan", "kpi"), QStringLiteral("42"));
    // A field the saved state does not mention keeps its default, here "LFS - ".
    QCOMPARE(fieldText(*s, "organization_plan", "ansvarlig_for_sikkerhet"), QStringLiteral("LFS - "));
    QCOMPARE(s->riskAssessment()->notes(kRisk)->text(), QStringLiteral("Husk sperring"));
    const QList<VekGeneratorOtherRisk *> risks = s->riskAssessment()->otherRisks(kRisk);
    QCOMPARE(risks.size(), 1);
    QCOMPARE(risks.first()->consequence(), QStringLiteral("Høy"));
    // Filters: blank keeps the opening value.
    QCOMPARE(s->abraLbuFilter(), QStringLiteral("GRNI"));
    QCOMPARE(s->abraLpgFilter(), QStringLiteral("4103"));
    QCOMPARE(s->abraPhaseFilter(), QStringLiteral("Alle"));
    // ABRAs: "2" taken as 2 with its one point, "abc" skipped, 99 (gone from the server) kept on
    // a card that says so, without a message; an empty set selects every point.
    QVERIFY(messages.isEmpty());
    // "abc" is dropped, "2" is read as 2, and the saved order 2, 99, 1 is kept.
    QCOMPARE(abraIds(*s), QList<std::int64_t>({2, 99, 1}));
    const QList<VekGeneratorAbraSelection> restored = s->riskAssessment()->abraSelections(kRisk);
    QCOMPARE(restored.at(0).selectedItemIds, QList<std::int64_t>({202}));
    QCOMPARE(int(restored.at(1).status), int(VekGeneratorAbraSelection::Status::Failed));
    QCOMPARE(restored.at(2).selectedItemIds, QList<std::int64_t>({101, 102}));
    // Counting requests to /abras/2 and /abras/1 shows that each saved detail was fetched exactly
    // once.
    const auto details = m_fx->server.requestsTo("GET", QStringLiteral("/abras/2")).size()
        + m_fx->server.requestsTo("GET", QStringLiteral("/abras/1")).size();
    QCOMPARE(int(details), 2);
}

void GeneratorWorkTest::aFaultyUsedFlagStopsTheLoad()
{
    noDefaults();
    Json state = savedState();
    // A string is neither a boolean nor null, so applying the used flags stops at
    // environment_plan.
    state["used_documents"]["environment_plan"] = "ja";
    // The blank prepared value leaves the default prepared text in place.
    state["footer"]["prepared"] = "  ";
    putServerCopy(state);
    // A missing ABRA is left out without a word; here the load stops before the ABRAs anyway.
    const auto s = std::make_unique<VekGeneratorScreenState>(vekGeneratorDocuments(), kToday);
    QSignalSpy messages(s.get(), &VekGeneratorScreenState::message);
    QTRY_VERIFY(s->initialLoadDone());
    // The failed load ends with one message and does not leave the state loading.
    QCOMPARE(texts(messages), QStringList({"Kunne ikke hente lagret VEK-generatoroppsett."}));
    QVERIFY(!s->isLoadingState());
    // The footer and the documents before the faulty flag stay applied; the rest is untouched.
    QCOMPARE(s->projectNameController()->text(), QStringLiteral("Trafo Nord"));
    QCOMPARE(s->preparedController()->text(), QStringLiteral("05.03.2026 - Ola Nordmann"));
    // Flags that come before environment_plan in the saved order are already applied.
    QCOMPARE(s->fields()->usedDocumentKeys(), QStringList({"risk_assessment", "emergency_plan"}));
    // Document fields come after the used flags, so the saved organization plan value is never
    // applied.
    QCOMPARE(fieldText(*s, "organization_plan", "prosjektleder"), QString());
    // The saved document ID stays as stored. In a complete load it is replaced by one derived from
    // the project ID, as applyingTheSavedState shows.
    QCOMPARE(s->documentIdController()->text(), QStringLiteral("gammel"));
    // The filters are applied after the point where the load stopped, so the user's own LBU1
    // remains.
    QCOMPARE(s->abraLbuFilter(), QStringLiteral("LBU1"));
    QVERIFY(abraIds(*s).isEmpty());
    QVERIFY(m_fx->server.requestsTo("GET", QStringLiteral("/abras/2")).isEmpty());
}

void GeneratorWorkTest::inputsWaitForTheLoad()
{
    noDefaults();
    putServerCopy(savedState());
    // The saved work comes once the test has looked; the ABRA list at once.
    StandinResponse slow = StandinResponse::json(Json{{"vek_generator_state", savedState()}});
    // Held answers wait until releaseHeld(), so the load stays open while the test acts. This
    // scripted answer, not the stored copy, is what the load receives.
    slow.held = true;
    m_fx->server.script("GET", QStringLiteral("/users/me/preferences"), slow);
    const auto s = std::make_unique<VekGeneratorScreenState>(vekGeneratorDocuments(), kToday);
    // The ABRA list is not held, so it finishes while the saved state is still loading.
    QTRY_VERIFY(!s->abrasLoading());
    QVERIFY(s->isLoadingState());
    // Nothing that the load would overwrite or drop can be changed meanwhile.
    s->addAbraToDocument(kRisk, 3);
    QVERIFY(!s->useDocument(QStringLiteral("vek_program")));
    s->saveGeneratorState();
    // Only the preferences request is held. This confirms the load is still waiting when the
    // answer is released.
    QTRY_COMPARE(m_fx->server.heldCount(), 1);
    m_fx->server.releaseHeld();
    QTRY_VERIFY(s->initialLoadDone());
    // The state shows exactly the saved ABRAs; the ABRA 3 tried during the load was never added.
    QCOMPARE(abraIds(*s), QList<std::int64_t>({2, 99, 1}));
    QVERIFY(!s->fields()->isUsed(QStringLiteral("vek_program")));
    // The save attempted during the load sent nothing to the server.
    QVERIFY(m_fx->server.requestsTo("PUT", QStringLiteral("/users/me/preferences")).isEmpty());
}

// Saved ABRAs are fetched a few at a time, each id once; the page can be used meanwhile, but a
// generation waits for them (and for the defaults); a detail that cannot be fetched says so on
// its card.
void GeneratorWorkTest::savedAbrasLoadTogether()
{
    noDefaults();
    Json state = savedState();
    Json abras = Json::array();
    // Eight entries with 1 and 2 repeated give six distinct ids, so each should be fetched once.
    for (const int id : {1, 2, 3, 2, 97, 98, 99, 1})
        abras.push_back(Json{{"id", id}, {"selected_item_ids", Json::array()}});
    state["document_abras"]["risk_assessment"] = abras;
    // A local file is used, so the server's preferences play no part here.
    writeLocal(json::compact(state));
    // The details are kept back until the page has been tried, however slow the machine.
    m_fx->server.holdAnswersTo("GET", QStringLiteral("/abras/"));
    QList<QString> asked;
    // Records each detail path as it arrives, before any answer, so the number of requests in
    // flight can be observed.
    connect(&m_fx->server, &test::StandinServer::requestReceived, this, [&asked](const test::RecordedRequest &request) {
        if (request.path().startsWith(QStringLiteral("/abras/")))
            asked.append(request.path());
    });
    const auto s = std::make_unique<VekGeneratorScreenState>(vekGeneratorDocuments(), kToday);
    QSignalSpy generateChanges(s.get(), &VekGeneratorScreenState::canGenerateChanged);
    // Together (the client's own connection limit may hold some back), never more than four.
    QTRY_VERIFY(asked.size() >= 2);
    QTest::qWait(300);
    QVERIFY(asked.size() <= 4);
    // Usable meanwhile: the saved work is in, the cards wait for their details.
    QVERIFY(!s->isLoadingState());
    // The cards already show each id once, in order of first appearance, before any detail has
    // arrived.
    QCOMPARE(abraIds(*s), QList<std::int64_t>({1, 2, 3, 97, 98, 99}));
    QCOMPARE(s->abraPicker(kRisk).value(QStringLiteral("selections")).toList().at(0).toMap().value(QStringLiteral("countText")),
             QVariant(QStringLiteral("Henter ABRA ...")));
    QVERIFY(s->useDocument(QStringLiteral("vek_program")));
    readyToGenerate(*s, {QStringLiteral("vek_program")});
    // ... but a generation waits.
    QVERIFY(!s->canGenerate());
    s->generateSelectedDocuments();
    QVERIFY(!s->deliveryDialog());

    // Every detail asked for so far was kept back; those asked from now on are answered at once.
    const int held = int(asked.size());
    m_fx->server.holdAnswersTo({}, {});
    QTRY_COMPARE(m_fx->server.heldCount(), held);
    m_fx->server.releaseHeld();
    QTRY_VERIFY_WITH_TIMEOUT(s->initialLoadDone(), 20000);
    QCOMPARE(asked.size(), 6);
    // Six requests with six distinct paths: no id was asked twice.
    QCOMPARE(QSet<QString>(asked.begin(), asked.end()).size(), 6);
    QVERIFY(s->canGenerate());
    QVERIFY(!generateChanges.isEmpty());
    const QVariantList cards = s->abraPicker(kRisk).value(QStringLiteral("selections")).toList();
    QCOMPARE(cards.size(), 6);
    for (const QVariant &card : cards) {
        const QVariantMap view = card.toMap();
        // Ids 97, 98 and 99 have no detail on the server, so their cards must be failed and not
        // ready. Every other card must be ready.
        const bool gone = view.value(QStringLiteral("id")).toLongLong() > 90;
        QCOMPARE(view.value(QStringLiteral("failed")).toBool(), gone);
        QCOMPARE(view.value(QStringLiteral("ready")).toBool(), !gone);
    }
    // A card without a detail is titled from its id alone.
    QCOMPARE(cards.at(5).toMap().value(QStringLiteral("title")).toString(), QStringLiteral("ABRA 99"));
    // A failed card can be removed; the others stay in the saved work.
    s->removeAbraFromDocument(kRisk, 98);
    const Json saved = s->buildGeneratorState()["document_abras"]["risk_assessment"];
    // Removing failed card 98 leaves five of the six in the saved state, the other failed cards
    // included.
    QCOMPARE(saved.size(), std::size_t(5));
}

// A restored ABRA whose points changed on the server counts and sends only the points it still
// has; none left means nothing to send.
void GeneratorWorkTest::changedPointIdsShowWhatIsSent()
{
    noDefaults();
    Json state = savedState();
    // ABRA 1 keeps only 101 of its saved ids, which reads as "1 av 2". ABRA 2's only id, 997, is
    // not on the server, which reads as "0 av 2".
    state["document_abras"]["risk_assessment"] =
        Json::array({Json{{"id", 1}, {"selected_item_ids", Json::array({999, 101, 998})}},
                     Json{{"id", 2}, {"selected_item_ids", Json::array({997})}}});
    // Other risks are emptied, so readiness here depends on the ABRAs alone.
    state["document_other_risks"]["risk_assessment"] = Json::array();
    writeLocal(json::compact(state));
    const auto s = open();
    QVERIFY(s);
    const QVariantList cards = s->abraPicker(kRisk).value(QStringLiteral("selections")).toList();
    QCOMPARE(cards.at(0).toMap().value(QStringLiteral("countText")).toString(), QStringLiteral("1 av 2 punkter legges inn"));
    QCOMPARE(cards.at(1).toMap().value(QStringLiteral("countText")).toString(), QStringLiteral("0 av 2 punkter legges inn"));
    // Point 101 of ABRA 1 is enough to make the document ready.
    QVERIFY(s->documentIsReady(kRisk));
    s->removeAbraFromDocument(kRisk, 1);
    // Only stale ids left: nothing would be sent, so the document is not ready.
    QVERIFY(!s->documentIsReady(kRisk));
    QCOMPARE(s->documentView(kRisk).value(QStringLiteral("ready")).toBool(), false);
}

// The defaults are stored for GRNI and 4103, the saved filters, not for the signed-in user's LBU1
// and Elektro.
void GeneratorWorkTest::documentDefaults()
{
    // Defaults stored for the saved filters (GRNI / 4103), not the user's own scope.
    m_fx->server.data()["admin"]["vek_document_defaults"] = Json::array({Json{
        {"lbu", "GRNI"},
        {"lpg", "4103"},
        {"document_fields",
         Json{{"organization_plan", Json{{"prosjektleder", "Fra standard"}, {"anleggsleder", "Ny anleggsleder"},
                                         {"ansvarlig_for_sikkerhet", "LFS - Jonas Berg"}, {"beredskapsleder", nullptr}}},
              {"vek_plan", "not a map"},
              {"notification_plan", Json{{"nearest_hospital", 112}}}}}}});
    // vek_plan's defaults are not a map, nearest_hospital is a number, and beredskapsleder
    // defaults to null. Each shows how one odd entry is handled.
    Json state = savedState();
    // prosjektleder and beredskapsleder are already filled in the saved state, so a default must
    // not replace them.
    state["document_fields"]["organization_plan"] = Json{{"prosjektleder", "Kari"}, {"beredskapsleder", "Per"}};
    putServerCopy(state);
    const auto s = open();
    QVERIFY(s);
    const auto asked = m_fx->server.requestsTo("GET", QStringLiteral("/vek-generator/document-defaults"));
    QCOMPARE(asked.size(), 1);
    // Exactly one request is made, and its query carries the loaded filters.
    QCOMPARE(asked.first().rawQuery, QByteArray("lbu=GRNI&lpg=4103"));
    QCOMPARE(fieldText(*s, "organization_plan", "prosjektleder"), QStringLiteral("Kari")); // typed
    QCOMPARE(fieldText(*s, "organization_plan", "anleggsleder"), QStringLiteral("Ny anleggsleder")); // empty
    // The table's placeholder counts as untouched; the LFS mirror carries it over.
    QCOMPARE(fieldText(*s, "organization_plan", "ansvarlig_for_sikkerhet"), QStringLiteral("LFS - Jonas Berg"));
    // The default for ansvarlig_for_sikkerhet reaches the notification plan's lfs_phone through
    // the mirror between the two.
    QCOMPARE(fieldText(*s, "notification_plan", "lfs_phone"), QStringLiteral("LFS - Jonas Berg"));
    QCOMPARE(fieldText(*s, "organization_plan", "beredskapsleder"), QStringLiteral("Per"));
    // The numeric default is shown as its text.
    QCOMPARE(fieldText(*s, "notification_plan", "nearest_hospital"), QStringLiteral("112"));
}

void GeneratorWorkTest::savingWritesBothCopies()
{
    noDefaults();
    const auto s = open();
    QVERIFY(s);
    QSignalSpy messages(s.get(), &VekGeneratorScreenState::message);
    // The spaces are kept in the saved copy, unlike in the request built for generation.
    s->projectNameController()->setText(QStringLiteral(" Trafo Nord "));
    s->projectIdController()->setText(QStringLiteral("4711"));
    s->fields()->setUsed(QStringLiteral("vek_program"), true);
    s->riskAssessment()->addOtherRisk(kRisk);
    s->addAbraToDocument(kRisk, 1);
    QTRY_COMPARE(abraIds(*s), QList<std::int64_t>({1}));

    s->saveGeneratorState();
    // The second call arrives while the first is running and starts no second save.
    s->saveGeneratorState(); // ignored while the first runs
    QVERIFY(s->isSavingState());
    QTRY_VERIFY(!s->isSavingState());
    QCOMPARE(texts(messages), QStringList({"VEK-generatoren er lagret."}));
    // Both calls together produced a single PUT.
    QCOMPARE(m_fx->server.requestsTo("PUT", QStringLiteral("/users/me/preferences")).size(), 1);

    QFile file(VekGeneratorScreenState::localGeneratorStateFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // The local file holds the same compact JSON that was sent to the server.
    QCOMPARE(written, json::compact(serverCopy()));
    const Json saved = json::parse(written);
    QStringList keys;
    for (auto it = saved.begin(); it != saved.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    // The saved state keeps this fixed key order.
    QCOMPARE(keys, QStringList({"version", "used_documents", "footer", "abra_filters", "document_fields",
                                "document_abras", "document_other_risks", "document_notes"}));
    QCOMPARE(saved["footer"].dump(), std::string(R"({"project_name":" Trafo Nord ","project_id":"4711",)"
                                                 R"("external_doc_id":"","customer":"","document_id":"4711-xxxx",)"
                                                 R"("prepared":"05.03.2026 - Ola Nordmann"})"));
    // The stored filters LBU1 and Elektro are saved even though the picker shows "Alle" for the
    // division.
    QCOMPARE(saved["abra_filters"].dump(), std::string(R"({"lbu":"LBU1","lpg":"Elektro","phase":"Alle"})"));
    QCOMPARE(saved["document_abras"]["risk_assessment"].dump(), std::string(R"([{"id":1,"selected_item_ids":[101,102]}])"));
    // A document without ABRAs is saved as an empty list, not left out.
    QCOMPARE(saved["document_abras"]["vek_plan"].dump(), std::string("[]"));
    QCOMPARE(saved["document_other_risks"]["risk_assessment"].dump(),
             std::string(R"([{"task":"","risk":"","action":"","consequence":"Middels","likelihood":"Middels"}])"));
    QCOMPARE(saved["document_fields"]["notification_plan"]["project_name"].get<std::string>(), std::string(" Trafo Nord "));
    QCOMPARE(saved["used_documents"]["vek_program"].get<bool>(), true);

    // Read back by the next opening.
    const auto again = open();
    QVERIFY(again);
    QCOMPARE(again->projectNameController()->text(), QStringLiteral(" Trafo Nord "));
    QCOMPARE(abraIds(*again), QList<std::int64_t>({1}));
    QCOMPARE(again->riskAssessment()->otherRisks(kRisk).size(), 1);
}

void GeneratorWorkTest::savingFailures()
{
    noDefaults();
    const auto s = open();
    QVERIFY(s);
    QSignalSpy messages(s.get(), &VekGeneratorScreenState::message);
    // The server copy fails: still saved, the local file holds the work.
    m_fx->server.script("PUT", QStringLiteral("/users/me/preferences"), StandinResponse::detail(QStringLiteral("Nei"), 500));
    s->projectNameController()->setText(QStringLiteral("Lokal kopi"));
    s->saveGeneratorState();
    QTRY_VERIFY(!s->isSavingState());
    QCOMPARE(texts(messages), QStringList({"VEK-generatoren er lagret."}));
    QVERIFY(readLocalGeneratorState(VekGeneratorScreenState::localGeneratorStateFile()).dump().find("Lokal kopi")
            != std::string::npos);

    // The local file cannot be written: nothing goes to the server.
    m_fx->server.clearRequests();
    const QString folder = QFileInfo(VekGeneratorScreenState::localGeneratorStateFile()).absolutePath();
    // Replacing the state folder with a plain file of the same name makes the local write fail.
    QVERIFY(QDir(folder).removeRecursively());
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    s->saveGeneratorState();
    QTRY_VERIFY(!s->isSavingState());
    QCOMPARE(texts(messages).last(), QStringLiteral("Kunne ikke lagre VEK-generatoren."));
    // The local file is written first and the server only afterwards, so a failed local write
    // sends no PUT.
    QVERIFY(m_fx->server.requestsTo("PUT", QStringLiteral("/users/me/preferences")).isEmpty());
}

void GeneratorWorkTest::requestToAJob()
{
    noDefaults();
    const auto s = open();
    QVERIFY(s);
    QSignalSpy messages(s.get(), &VekGeneratorScreenState::message);
    // Only the emergency plan is chosen; the risk assessment's content still goes along.
    s->addAbraToDocument(kRisk, 1);
    QTRY_COMPARE(abraIds(*s), QList<std::int64_t>({1}));
    s->openAbraPointSelector(kRisk, 1);
    s->pointSelector()->setSelected(101, false);
    s->pointSelector()->accept();
    s->riskAssessment()->addOtherRisk(kRisk);
    s->riskAssessment()->addOtherRisk(kRisk);
    VekGeneratorOtherRisk *complete = s->riskAssessment()->otherRisks(kRisk).at(0);
    complete->task()->setText(QStringLiteral(" Løft "));
    complete->risk()->setText(QStringLiteral("Klem"));
    complete->action()->setText(QStringLiteral("Signalmann"));
    complete->setConsequence(QStringLiteral("Høy"));
    // This risk has no action, and it is absent from the request's other_risks.
    VekGeneratorOtherRisk *incomplete = s->riskAssessment()->otherRisks(kRisk).at(1);
    incomplete->task()->setText(QStringLiteral("Uten tiltak"));
    incomplete->risk()->setText(QStringLiteral("Noe"));
    s->riskAssessment()->notes(kRisk)->setText(QStringLiteral("  Notat  "));
    readyToGenerate(*s, {QStringLiteral("emergency_plan")});

    s->generateSelectedDocuments();
    VekGeneratorDeliveryDialog *dialog = s->deliveryDialog();
    QVERIFY(dialog);
    // Only the emergency plan is used, so the dialog lists just its title.
    QCOMPARE(dialog->documentTitles(), QStringLiteral("VEK Beredskapsplan"));
    // Project mode asks the server for jobs, and a job can be chosen once they have loaded.
    dialog->setProjectMode(true);
    QTRY_COMPARE(dialog->jobsState(), QStringLiteral("loaded"));
    dialog->selectJob(1);
    // Finishing with a job closes the dialog and starts the generation at once.
    dialog->finish();
    QCOMPARE(s->deliveryDialog(), nullptr);
    QVERIFY(s->isGenerating());
    QTRY_VERIFY(!s->isGenerating());
    QCOMPARE(texts(messages), QStringList({"1 VEK-dokument er lagret i VEK Plandokumenter på Nytt trafo-anlegg."}));

    const auto sent = m_fx->server.requestsTo("POST", QStringLiteral("/vek-generator/generate-documents-to-job/1"));
    QCOMPARE(sent.size(), 1);
    const Json body = sent.first().json();
    QStringList keys;
    for (auto it = body.begin(); it != body.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    // The request body has this fixed key order.
    QCOMPARE(keys, QStringList({"document_id", "document_ids", "lbu", "lpg", "footer", "document_fields", "abras",
                                "other_risks", "notes"}));
    QCOMPARE(body["document_id"].get<std::string>(), std::string("emergency_plan"));
    QCOMPARE(body["document_ids"].dump(), std::string(R"(["emergency_plan"])"));
    // The user's division and product group are no picker options, but stay the filters sent.
    QCOMPARE(s->abraPicker(kRisk).value("lbu").toString(), QStringLiteral("Alle"));
    // The division and product group sent are the stored filters, not the "Alle" shown in the
    // picker.
    QCOMPARE(body["lbu"].get<std::string>(), std::string("LBU1"));
    QCOMPARE(body["lpg"].get<std::string>(), std::string("Elektro"));
    // The project ID is sent trimmed, and the document ID is derived from it.
    QCOMPARE(body["footer"].dump(), std::string(R"({"project_name":"Trafo Nord","project_id":"4711",)"
                                                R"("external_doc_id":"","customer":"Nettselskapet",)"
                                                R"("document_id":"4711-xxxx","prepared":"05.03.2026 - Ola Nordmann"})"));
    QStringList documents;
    for (auto it = body["document_fields"].begin(); it != body["document_fields"].end(); ++it)
        documents.append(QString::fromStdString(it.key()));
    // Fields for every document are sent in document order, not only those of the chosen
    // documents.
    QCOMPARE(documents, s->documentKeys());
    QCOMPARE(body["document_fields"]["notification_plan"]["project_name"].get<std::string>(), std::string("Trafo Nord"));
    QCOMPARE(body["document_fields"]["risk_assessment"].dump(), std::string("{}"));
    // The ABRA goes with its full detail but only the selected item, 102.
    QCOMPARE(body["abras"].dump(),
             std::string(R"([{"id":1,"title":"Arbeid i høyden","activity":"Stillas og lift","version":"3",)"
                         R"("lbu":"LBU1;LBU2","lpg":"Elektro, VVS","phase":"Utførelse","items":[{"id":102,"row_index":2,)"
                         R"("task":"Arbeid på stillas","step":"Utførelse","hazard":"Fallende gjenstander",)"
                         R"("mitigation":"Sperre av området","initial_risk":"Middels","residual_risk":"Lav"}]}])"));
    // The incomplete risk is dropped and the task is trimmed. risk_label is the value the state
    // derives from consequence Høy and likelihood Middels.
    QCOMPARE(body["other_risks"].dump(),
             std::string(R"([{"task":"Løft","risk":"Klem","action":"Signalmann","consequence":"Høy",)"
                         R"("likelihood":"Middels","risk_label":"Høy"}])"));
    // The notes are sent trimmed.
    QCOMPARE(body["notes"].get<std::string>(), std::string("Notat"));
    // The page keeps its work.
    QCOMPARE(s->riskAssessment()->otherRisks(kRisk).size(), 2);
    QVERIFY(s->fields()->isUsed(QStringLiteral("emergency_plan")));
}

void GeneratorWorkTest::localDeliveryAndItsFailures_data()
{
    QTest::addColumn<QStringList>("documents");
    QTest::addColumn<QString>("savePath"); // empty: the save dialog is cancelled
    QTest::addColumn<bool>("serverFails");
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("message");
    // One document is saved as a .docx and several as a .zip, both named after the project ID. In
    // the server-failure row no save dialog opens, so no name is suggested.
    QTest::newRow("one document") << QStringList{"vek_program"} << "ut.docx" << false << "VEK Program_4711.docx"
                                  << "VEK Program er generert.";
    QTest::newRow("several documents") << QStringList{"emergency_plan", "vek_program"} << "ut.zip" << false
                                       << "VEK dokumenter_4711.zip" << "VEK-dokumentene er generert.";
    QTest::newRow("save dialog cancelled") << QStringList{"vek_program"} << "" << false << "VEK Program_4711.docx"
                                           << "Lagring ble avbrutt.";
    QTest::newRow("server fails") << QStringList{"vek_program"} << "ut.docx" << true << "" << "Serverfeil (500)";
    // The system's reason may only follow the program's own sentence.
    QTest::newRow("folder gone") << QStringList{"vek_program"} << "borte/ut.docx" << false << "VEK Program_4711.docx"
                                 << "Kunne ikke lagre filen ut.docx";
}

void GeneratorWorkTest::localDeliveryAndItsFailures()
{
    QFETCH(QStringList, documents);
    QFETCH(QString, savePath);
    QFETCH(bool, serverFails);
    QFETCH(QString, suggested);
    QFETCH(QString, message);
    noDefaults();
    FakePlatformServices platform;
    // The target lies inside this test's folders. An empty entry makes the platform's save dialog
    // report a cancel.
    const QString target = savePath.isEmpty() ? QString() : m_folders->filePath(savePath);
    platform.savePaths.enqueue(target);
    if (serverFails)
        m_fx->server.script("POST", QStringLiteral("/vek-generator/generate-documents"),
                            StandinResponse::detail(QStringLiteral("Serverfeil (500)"), 500));
    const auto s = open();
    QVERIFY(s);
    QSignalSpy messages(s.get(), &VekGeneratorScreenState::message);
    readyToGenerate(*s, documents);
    s->generateSelectedDocuments();
    // The dialog opens in local mode, where continuing needs no job.
    QVERIFY(s->deliveryDialog());
    QVERIFY(s->deliveryDialog()->canContinue());
    s->deliveryDialog()->finish();
    QTRY_VERIFY(!s->isGenerating());
    QCOMPARE(messages.size(), 1);
    // Exactly one message is expected, and it is checked only for its opening words.
    QVERIFY2(messages.first().at(0).toString().startsWith(message), qPrintable(messages.first().at(0).toString()));
    if (serverFails) {
        // When the server fails, the save dialog is never shown.
        QVERIFY(platform.saveCalls.isEmpty());
        return;
    }
    QCOMPARE(platform.saveCalls.size(), 1);
    QCOMPARE(platform.saveCalls.first().suggestedName, suggested);
    // No name filters are passed to the save dialog.
    QVERIFY(platform.saveCalls.first().nameFilters.isEmpty());
    // The working copy stays in the user's own folder of the temporary folder.
    const QString copy = QDir(AppFolders::temp()).filePath(QStringLiteral("vek-%1/vek_generator/%2")
                                                               .arg(privatefiles::userFolderName(), suggested));
    // The generated file is first written to temp/vek-<user folder>/vek_generator under the
    // suggested name. It remains there even when saving is cancelled or the target folder is
    // missing.
    QVERIFY2(QFile::exists(copy), qPrintable(copy));
    // The saved file is read only when its folder exists. Both .docx and .zip files are zip
    // archives, and a zip archive starts with "PK".
    if (!target.isEmpty() && QFileInfo(target).dir().exists()) {
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().startsWith("PK"));
    }
}

void GeneratorWorkTest::deliveryDialog()
{
    noDefaults();
    const auto s = open();
    QVERIFY(s);
    QSignalSpy messages(s.get(), &VekGeneratorScreenState::message);
    readyToGenerate(*s, {QStringLiteral("risk_assessment"), QStringLiteral("vek_program")});
    // Dismissed: nothing sent, nothing said.
    s->generateSelectedDocuments();
    // Titles of the used documents are joined with a comma.
    QCOMPARE(s->deliveryDialog()->documentTitles(), QStringLiteral("VEK risikovurdering, VEK Program"));
    // Dismissing closes the dialog without sending anything or emitting a message.
    s->deliveryDialog()->dismiss();
    QCOMPARE(s->deliveryDialog(), nullptr);

    s->generateSelectedDocuments();
    VekGeneratorDeliveryDialog *dialog = s->deliveryDialog();
    // Account 1 is an admin, so the dialog offers the choice to see all jobs.
    QVERIFY(dialog->maySeeAll());
    dialog->setProjectMode(true);
    QVERIFY(!dialog->canContinue());
    // In project mode, finishing without a job is ignored and the dialog stays open.
    dialog->finish(); // disabled without a job
    QCOMPARE(s->deliveryDialog(), dialog);
    QTRY_COMPARE(dialog->jobsState(), QStringLiteral("loaded"));
    // The number of jobs within the user's own scope, compared below with the count for the wider
    // scope.
    const int mine = dialog->jobs().size();

    // A search that hides the chosen job keeps it chosen.
    dialog->selectJob(2);
    // The search is trimmed and matched without regard to case, so "  TRAFO " finds the one
    // matching job.
    dialog->setSearch(QStringLiteral("  TRAFO "));
    QCOMPARE(dialog->jobs().size(), 1);
    QCOMPARE(dialog->jobs().first().toMap().value("title").toString(), QStringLiteral("Nytt trafo-anlegg"));
    QVERIFY(dialog->canContinue());
    dialog->setSearch(QStringLiteral("finnes ikke"));
    QVERIFY(dialog->jobs().isEmpty());
    // Job 2 stays chosen even when the search hides it, so the user may still continue.
    QVERIFY(dialog->canContinue());
    dialog->setSearch({});

    // Another scope clears the choice and asks again; the same scope again does nothing.
    dialog->setIncludeAll(true);
    // Changing scope clears the chosen job and loads the list again with include_all=true.
    QVERIFY(!dialog->canContinue());
    QTRY_COMPARE(dialog->jobsState(), QStringLiteral("loaded"));
    QCOMPARE(m_fx->server.requestsTo("GET", QStringLiteral("/jobs")).last().rawQuery, QByteArray("include_all=true"));
    QVERIFY(dialog->jobs().size() >= mine);
    const auto asked = m_fx->server.requestsTo("GET", QStringLiteral("/jobs")).size();
    // Setting the scope it already has sends no request. Changing it back clears the newly chosen
    // job and sends exactly one request.
    dialog->setIncludeAll(true);
    dialog->selectJob(2);
    dialog->setIncludeAll(false);
    QVERIFY(!dialog->canContinue());
    QTRY_COMPARE(dialog->jobsState(), QStringLiteral("loaded"));
    QCOMPARE(m_fx->server.requestsTo("GET", QStringLiteral("/jobs")).size(), asked + 1);

    // A failed list is said inside the dialog; saving locally still works.
    m_fx->server.script("GET", QStringLiteral("/jobs"), StandinResponse::detail(QStringLiteral("Nei"), 500), -1);
    dialog->setIncludeAll(true);
    QTRY_COMPARE(dialog->jobsState(), QStringLiteral("failed"));
    // Local mode needs no job, so the user can continue despite the failed list.
    dialog->setProjectMode(false);
    QVERIFY(dialog->canContinue());
    dialog->dismiss();
    QVERIFY(messages.isEmpty());
    // Dismissing after all this posted no generation and emitted no message.
    QVERIFY(m_fx->server.requestsTo("POST", QStringLiteral("/vek-generator/generate-documents")).isEmpty());
}

VEK_TEST_MAIN(GeneratorWorkTest)
#include "tst_generator_work.moc"
