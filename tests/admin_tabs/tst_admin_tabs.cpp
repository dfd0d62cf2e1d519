// The states of the admin page's embedded tabs against the stand-in server: site-report access
// rules, instructions with their module access, useful links and courses: their loads, editors,
// saves and deletes with their failures, and slow answers to an older filter or user.

#include "AdminCodeEditorState.h"
#include "CoursesAdminTabState.h"
#include "FakePlatformServices.h"
#include "InstructionsAdminTabState.h"
#include "SiteReportAccessAdminTabState.h"
#include "TestSupport.h"
#include "UsefulLinksAdminTabState.h"
#include "text/Text.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace vek;
using namespace vek::test;

namespace {

// Records every text the tab emits through message, in order. It must be created before the action
// whose messages a test checks. The tab is the connection context, so the connection ends with the
// tab.
struct Messages
{
    explicit Messages(AdminTabState &state)
    {
        QObject::connect(&state, &AdminTabState::message, &state, [this](const QString &text) { list << text; });
    }
    QStringList list;
};

// Spins the event loop until loading() turns false or ten seconds pass. A timeout returns false,
// so the surrounding QVERIFY fails instead of hanging.
template<typename State>
bool loaded(State &state)
{
    return QTest::qWaitFor([&] { return !state.loading(); }, 10000);
}

// Reads one key from every row map as a string. A missing key gives an empty string, and a bool
// field reads as "true" or "false", which the "deleting" and "renaming" checks rely on.
QStringList field(const QVariantList &rows, const char *key)
{
    QStringList out;
    for (const QVariant &row : rows)
        out << row.toMap().value(QString::fromLatin1(key)).toString();
    return out;
}

// Gives the texts of a row's "chips" list, in the order the tab built them.
QStringList chipTexts(const QVariant &row)
{
    return field(row.toMap().value(QStringLiteral("chips")).toList(), "text");
}

Json bodyOf(const RecordedRequest &request)
{
    return request.json();
}

// A 500 answer carrying a detail text. The instruction save shows that the editor displays that
// detail as its message.
StandinResponse serverError()
{
    return StandinResponse::detail(QStringLiteral("Serverfeil."), 500);
}

// An answer that takes its time, so that a newer request overtakes it.
StandinResponse slow(const Json &body)
{
    // The 800 ms delay stays below the 1200 ms the tests wait afterwards, so the late answer does
    // arrive before the final checks.
    StandinResponse response = StandinResponse::json(body);
    response.delayMs = 800;
    return response;
}

// Returns the id of the first row whose key equals the value, or -1 when no row matches.
qint64 idOfRow(const QVariantList &rows, const char *key, const QString &value)
{
    for (const QVariant &row : rows) {
        if (row.toMap().value(QString::fromLatin1(key)).toString() == value)
            return row.toMap().value(QStringLiteral("id")).toLongLong();
    }
    return -1;
}

// A small course file to upload.
bool writeCertificate(const QString &path)
{
    // Succeeds only when all 14 bytes are written. The upload test later compares the decoded
    // content with exactly these bytes.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("%PDF-1.4 bevis") == 14;
}

} // namespace

class AdminTabsTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        fx = std::make_unique<ServerFixture>();
        fx->signIn(1);
    }
    void cleanup() { fx.reset(); }

    // ---- site-report access ----------------------------------------------------------------

    void siteReportRules()
    {
        // The site-report access rules in server order: their display texts, search, and how an
        // empty BU list is shown.
        SiteReportAccessAdminTabState tab;
        // loading() is already true right after construction, so the tab starts its first load
        // without a call.
        QVERIFY(tab.loading());
        QVERIFY(loaded(tab));
        const QVariantList rows = tab.visibleRules();
        // Server order, never sorted; codes as stored, "ALL" not renamed.
        QCOMPARE(field(rows, "buText"),
                 (QStringList{"BU: LBU1", "BU: GRKE, GRPA", "BU: GRLU", "BU: ALL"}));
        // An empty product group is shown as "Alle", not as an empty text.
        QCOMPARE(field(rows, "groupText"), (QStringList{"GR: Alle", "GR: Alle", "GR: 4101, 4102", "GR: Alle"}));
        QCOMPARE(field(rows, "sortText").last(), QStringLiteral("Sortering: 4"));
        QCOMPARE(rows.last().toMap().value("active").toBool(), false);

        // The search is trimmed and matches group codes. Only the GRLU rule holds 4102.
        tab.setSearchText(QStringLiteral(" 4102 "));
        QCOMPARE(field(tab.visibleRules(), "buText"), QStringList{"BU: GRLU"});
        tab.setSearchText(QStringLiteral("finnes ikke"));
        QVERIFY(tab.visibleRules().isEmpty());

        // An empty BU list shows "-".
        fx->server.data()["site_report_access"][0]["bu_code"] = "";
        await(tab.loadRules(true));
        tab.setSearchText(QString());
        QCOMPARE(field(tab.visibleRules(), "buText").first(), QStringLiteral("BU: -"));
    }

    void siteReportEditorStart()
    {
        // A new rule starts with GRLU, its four chips, sort text "0" and active. Stored rule 4
        // keeps ALL, sort order 4 and inactive.
        SiteReportAccessAdminTabState tab;
        QVERIFY(loaded(tab));
        AdminCodeEditorState fresh;
        tab.prepareNew(&fresh);
        QVERIFY(fresh.isNew());
        QCOMPARE(fresh.buCodes(), QStringList{"GRLU"});
        QCOMPARE(fresh.groupChips(), (QStringList{"4101", "4102", "4103", "4104"}));
        QCOMPARE(fresh.sortText(), QStringLiteral("0"));
        QVERIFY(fresh.active());

        AdminCodeEditorState stored;
        tab.prepareExisting(&stored, 4);
        QVERIFY(!stored.isNew());
        QCOMPARE(stored.buCodes(), QStringList{"ALL"});
        QCOMPARE(stored.sortText(), QStringLiteral("4"));
        QVERIFY(!stored.active());
    }

    void siteReportSave_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("sortText");
        QTest::addColumn<int>("status");     // 0: the stand-in's own answer
        QTest::addColumn<QByteArray>("body"); // of a scripted answer
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::addColumn<qint64>("sortSent");
        QTest::newRow("create") << false << " 12 " << 0 << QByteArray() << "" << qint64(12);
        QTest::newRow("update keeps ALL") << true << "abc" << 0 << QByteArray() << "" << qint64(0);
        QTest::newRow("create answered 201 without a body") << false << "0x10" << 201 << QByteArray() << ""
                                                            << qint64(16);
        QTest::newRow("create answered 200") << false << "1" << 200 << QByteArray("{}") << "" << qint64(1);
        QTest::newRow("update answered 204") << true << "1" << 204 << QByteArray() << "" << qint64(1);
        QTest::newRow("create refused") << false << "1" << 500 << QByteArray(R"({"detail":"Serverfeil."})")
                                        << "Kunne ikke opprette anleggsrapport-regel." << qint64(1);
    }
    void siteReportSave()
    {
        QFETCH(bool, existing);
        QFETCH(QString, sortText);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(qint64, sortSent);
        SiteReportAccessAdminTabState tab;
        Messages messages(tab);
        QVERIFY(loaded(tab));
        // An existing rule (id 4) is saved with PUT to its own path, and a new one with POST to
        // the collection.
        const QByteArray method = existing ? "PUT" : "POST";
        const QString path = existing ? QStringLiteral("/admin/site-report-access/4")
                                      : QStringLiteral("/admin/site-report-access");
        if (status)
            fx->server.script(method, path, StandinResponse::raw(body, status, "application/json"));
        AdminCodeEditorState editor;
        QSignalSpy closed(&editor, &AdminCodeEditorState::closeRequested);
        if (existing)
            tab.prepareExisting(&editor, 4);
        else
            tab.prepareNew(&editor);
        editor.toggleBuCode(QStringLiteral("GRKE"), true);
        editor.toggleProductGroup(QStringLiteral("4105"), true);
        editor.setSortText(sortText);
        // Counts the list reads before saving. A success must add exactly one reload, and a
        // failure none.
        const qsizetype gets = fx->server.requestsTo("GET", "/admin/site-report-access").size();
        await(tab.runSave(&editor));

        const QList<RecordedRequest> sent = fx->server.requestsTo(method, path);
        QCOMPARE(sent.size(), 1);
        const Json sentBody = bodyOf(sent.first());
        // GRKE is appended after the codes already there: ALL for stored rule 4, the default GRLU
        // for a new rule.
        QCOMPARE(QString::fromStdString(sentBody["bu_code"]), existing ? QStringLiteral("ALL,GRKE") : QStringLiteral("GRLU,GRKE"));
        QCOMPARE(QString::fromStdString(sentBody["product_group"]), QStringLiteral("4105"));
        QCOMPARE(sentBody["sort_order"].get<qint64>(), sortSent);
        // The active flag is sent as prepared: true for a new rule, false for stored rule 4.
        QCOMPARE(sentBody["is_active"].get<bool>(), !existing);
        if (message.isEmpty()) {
            QCOMPARE(closed.size(), 1);
            // The close request carries true as its first argument after a successful save.
            QCOMPARE(closed.first().first().toBool(), true);
            QCOMPARE(fx->server.requestsTo("GET", "/admin/site-report-access").size(), gets + 1);
            QVERIFY(messages.list.isEmpty());
        } else {
            QCOMPARE(closed.size(), 0);
            QVERIFY(!editor.saving());
            QCOMPARE(editor.messageText(), message);
            QCOMPARE(messages.list, QStringList{message});
            QCOMPARE(fx->server.requestsTo("GET", "/admin/site-report-access").size(), gets);
        }
    }

    // When the stored BU list is empty, prepareExisting leaves it empty rather than filling in a
    // default. The save is then refused locally and no PUT is sent.
    void siteReportSaveWithoutBu()
    {
        fx->server.data()["site_report_access"][0]["bu_code"] = "";
        SiteReportAccessAdminTabState tab;
        QVERIFY(loaded(tab));
        AdminCodeEditorState editor;
        tab.prepareExisting(&editor, 1);
        QVERIFY(editor.buCodes().isEmpty());
        await(tab.runSave(&editor));
        QCOMPARE(editor.messageText(), QStringLiteral("Velg minst én BU Code."));
        QVERIFY(fx->server.requestsTo("PUT", "/admin/site-report-access/1").isEmpty());
    }

    // A delete that fails and then succeeds, and a load that fails after that.
    void siteReportDeleteAndLoadFailures()
    {
        SiteReportAccessAdminTabState tab;
        Messages messages(tab);
        QVERIFY(loaded(tab));
        // A refused delete fails and the mark goes.
        fx->server.script("DELETE", "/admin/site-report-access/2", StandinResponse::json(Json::object(), 500));
        await(tab.runDelete(2));
        QCOMPARE(messages.list, QStringList{"Kunne ikke slette anleggsrapport-regel."});
        QCOMPARE(tab.visibleRules().size(), 4);
        // The row's deleting mark is cleared again after the refused delete.
        QVERIFY(!field(tab.visibleRules(), "deleting").contains("true"));

        await(tab.runDelete(2));
        QCOMPARE(field(tab.visibleRules(), "buText"), (QStringList{"BU: LBU1", "BU: GRLU", "BU: ALL"}));

        // A failed load keeps the list; a missing sign-in fails the same way.
        fx->server.script("GET", "/admin/site-report-access", serverError());
        // The scripted 500 makes the reload fail. The three rows stay, one message is emitted, and
        // loading ends.
        await(tab.loadRules(true));
        QCOMPARE(tab.visibleRules().size(), 3);
        QCOMPARE(messages.list.last(), QStringLiteral("Kunne ikke hente anleggsrapport-oppsett akkurat nå."));
        QVERIFY(!tab.loading());
    }

    // ---- instructions ------------------------------------------------------------------------

    void instructionsLoad()
    {
        // The instructions and the module-access rules load together. They are filtered by one BU
        // filter and searched by one text.
        InstructionsAdminTabState tab;
        QVERIFY(loaded(tab));
        // The first filter label is "Alle LBU", while the useful-links tab uses "Alle BU".
        QCOMPARE(tab.filterLabels().first(), QStringLiteral("Alle LBU"));
        // Links by sort order, then title in any case; rules by sort order.
        QCOMPARE(field(tab.visibleInstructions(), "title"),
                 (QStringList{"Arbeid i høyden", "Låsing og merking", "Arbeid nær spenning", "Varme arbeider"}));
        const QVariantList rules = tab.visibleRules();
        QCOMPARE(rules.size(), 3);
        QCOMPARE(chipTexts(rules.last()), (QStringList{"LBU: GRKE, GRPA", "LPG: 4105", "Sortering: 2", "Inaktiv"}));
        QCOMPARE(chipTexts(tab.visibleInstructions().last()),
                 (QStringList{"LBU: Alle LBU", "LPG: Alle", "Sortering: 3", "Inaktiv"}));

        // The search ignores case. Here it matches one access rule and no instruction.
        tab.setSearchText(QStringLiteral("GRpa"));
        QCOMPARE(tab.visibleInstructions().size(), 0);
        QCOMPARE(tab.visibleRules().size(), 1);
        // The search also matches the text of an instruction's URL.
        tab.setSearchText(QStringLiteral("spenning.pdf"));
        QCOMPARE(field(tab.visibleInstructions(), "title"), QStringList{"Arbeid nær spenning"});

        // A filter loads both lists with its code.
        tab.chooseFilter(QStringLiteral("GRLU"));
        QVERIFY(tab.loading());
        QVERIFY(loaded(tab));
        QCOMPARE(fx->server.requestsTo("GET", "/admin/instructions").last().target,
                 QByteArray("/admin/instructions?bu_code=GRLU"));
        QCOMPARE(fx->server.requestsTo("GET", "/admin/instruction-module-access").last().target,
                 QByteArray("/admin/instruction-module-access?bu_code=GRLU"));
        tab.setSearchText(QString());
        QCOMPARE(field(tab.visibleInstructions(), "title"), QStringList{"Arbeid i høyden"});

        // A failed load keeps both lists.
        Messages messages(tab);
        // Failing only the access list fails the whole load with one message, and the filtered
        // contents of both lists stay.
        fx->server.script("GET", "/admin/instruction-module-access", serverError());
        await(tab.loadData(true));
        QCOMPARE(messages.list, QStringList{"Kunne ikke hente instrukser akkurat nå."});
        QCOMPARE(tab.visibleInstructions().size(), 1);
        QCOMPARE(tab.visibleRules().size(), 1);
    }

    void instructionEditorStart()
    {
        // A new instruction starts with the chosen filter's code, or GRLU while every BU is shown.
        // A new access rule starts with GRLU even under the GRKE filter.
        InstructionsAdminTabState tab;
        QVERIFY(loaded(tab));
        AdminCodeEditorState link;
        tab.prepareNewInstruction(&link);
        QCOMPARE(link.buCodes(), QStringList{"GRLU"});
        tab.chooseFilter(QStringLiteral("GRKE"));
        QVERIFY(loaded(tab));
        tab.prepareNewInstruction(&link);
        QCOMPARE(link.buCodes(), QStringList{"GRKE"});
        AdminCodeEditorState access;
        tab.prepareNewAccess(&access);
        QCOMPARE(access.buCodes(), QStringList{"GRLU"});
    }

    void instructionSave_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("status"); // 0: the stand-in's own answer
        QTest::addColumn<QString>("message");
        QTest::newRow("saved, address trimmed") << " Stillas " << "  https://rezed.no/stillas.pdf " << 0 << "";
        QTest::newRow("accepted without a body") << "Stillas" << "https://rezed.no/stillas.pdf" << 204 << "";
        QTest::newRow("blank title") << "   " << "https://rezed.no/x.pdf" << 0
                                     << "Fyll ut tittel, lenke og minst én LBU.";
        QTest::newRow("blank link") << "Stillas" << " " << 0 << "Fyll ut tittel, lenke og minst én LBU.";
        QTest::newRow("file address") << "Stillas" << "file:///C:/instrukser/x.pdf" << 0
                                      << "Lenken må starte med http://, https:// eller mailto:.";
        QTest::newRow("server refuses: its text") << "Stillas" << "https://rezed.no/stillas.pdf" << 500
                                                  << "Serverfeil.";
    }
    void instructionSave()
    {
        QFETCH(QString, title);
        QFETCH(QString, url);
        QFETCH(int, status);
        QFETCH(QString, message);
        InstructionsAdminTabState tab;
        Messages messages(tab);
        QVERIFY(loaded(tab));
        if (status == 500)
            fx->server.script("POST", "/admin/instructions", serverError());
        else if (status)
            fx->server.script("POST", "/admin/instructions", StandinResponse::empty(status));
        AdminCodeEditorState editor;
        QSignalSpy closed(&editor, &AdminCodeEditorState::closeRequested);
        tab.prepareNewInstruction(&editor);
        editor.setTitleText(title);
        editor.setUrlText(url);
        await(tab.runSaveInstruction(&editor));
        const QList<RecordedRequest> posts = fx->server.requestsTo("POST", "/admin/instructions");
        // The local refusals are recognized by their message texts. None of them may reach the
        // server.
        if (message.startsWith(QStringLiteral("Fyll")) || message.startsWith(QStringLiteral("Lenken"))) {
            QVERIFY(posts.isEmpty());
        } else {
            QCOMPARE(posts.size(), 1);
            const Json body = bodyOf(posts.first());
            // The address is never sent as "url". It goes in "url_b64", compared here with
            // text::base64UrlEncode of the trimmed address, and the title is trimmed as well.
            QVERIFY(!body.contains("url"));
            QCOMPARE(QString::fromStdString(body["url_b64"]),
                     text::base64UrlEncode(QByteArrayLiteral("https://rezed.no/stillas.pdf")));
            QCOMPARE(QString::fromStdString(body["title"]), QStringLiteral("Stillas"));
            QCOMPARE(QString::fromStdString(body["bu_code"]), QStringLiteral("GRLU"));
        }
        if (message.isEmpty()) {
            QCOMPARE(closed.size(), 1);
            QVERIFY(messages.list.isEmpty());
        } else {
            QCOMPARE(closed.size(), 0);
            QVERIFY(!editor.saving());
            QCOMPARE(editor.messageText(), message);
            QCOMPARE(messages.list, QStringList{message});
        }
    }

    // Saving a stored instruction resends its inactive flag and sort order 3 unchanged, with GRKE
    // appended after ALL.
    void instructionStoredCodesSavedAgain()
    {
        InstructionsAdminTabState tab;
        QVERIFY(loaded(tab));
        const qint64 id = idOfRow(tab.visibleInstructions(), "title", QStringLiteral("Varme arbeider"));
        AdminCodeEditorState editor;
        tab.prepareInstruction(&editor, id);
        QCOMPARE(editor.buCodes(), QStringList{"ALL"});
        editor.toggleBuCode(QStringLiteral("GRKE"), true);
        await(tab.runSaveInstruction(&editor));
        const Json body = bodyOf(fx->server.requestsTo("PUT", QStringLiteral("/admin/instructions/%1").arg(id)).first());
        QCOMPARE(QString::fromStdString(body["bu_code"]), QStringLiteral("ALL,GRKE"));
        QCOMPARE(body["is_active"].get<bool>(), false);
        QCOMPARE(body["sort_order"].get<int>(), 3);
    }

    // The first save is refused by the script with its own message. The same editor then saves
    // again, and the new rule appears last, starting with GRLU.
    void accessRuleSaveAndDeletes()
    {
        InstructionsAdminTabState tab;
        Messages messages(tab);
        QVERIFY(loaded(tab));
        AdminCodeEditorState editor;
        tab.prepareNewAccess(&editor);
        editor.setSortText(QStringLiteral("7"));
        fx->server.script("POST", "/admin/instruction-module-access", serverError());
        await(tab.runSaveAccess(&editor));
        QCOMPARE(messages.list, QStringList{"Kunne ikke lagre modultilgang."});
        await(tab.runSaveAccess(&editor));
        QCOMPARE(tab.visibleRules().size(), 4);
        QCOMPARE(chipTexts(tab.visibleRules().last()).first(), QStringLiteral("LBU: GRLU"));

        // Deletes: a failure says which kind and skips the reload.
        const qsizetype gets = fx->server.requestsTo("GET", "/admin/instructions").size();
        fx->server.script("DELETE", "/admin/instructions/1", serverError());
        // The first argument picks the kind: false deletes an instruction and true deletes an
        // access rule, as the paths show.
        await(tab.runDelete(false, 1));
        QCOMPARE(messages.list.last(), QStringLiteral("Kunne ikke slette instruks."));
        QCOMPARE(fx->server.requestsTo("GET", "/admin/instructions").size(), gets);
        fx->server.script("DELETE", "/admin/instruction-module-access/1", serverError());
        await(tab.runDelete(true, 1));
        QCOMPARE(messages.list.last(), QStringLiteral("Kunne ikke slette modultilgang."));
        // With no script left, the instruction delete succeeds, three instructions remain, and no
        // deleting mark is left.
        await(tab.runDelete(false, 1));
        QCOMPARE(tab.visibleInstructions().size(), 3);
        QVERIFY(!field(tab.visibleInstructions(), "deleting").contains("true"));
        // The question quotes the title of instruction 2.
        QCOMPARE(tab.instructionDeleteQuestion(2), QStringLiteral("Vil du slette \"Arbeid nær spenning\"?"));
    }

    // ---- useful links ------------------------------------------------------------------------

    void linksLoad()
    {
        // The useful links: their order, their chips and chip colours, search, delete questions,
        // filter and a failed load.
        UsefulLinksAdminTabState tab;
        QVERIFY(loaded(tab));
        QCOMPARE(tab.filterLabels().first(), QStringLiteral("Alle BU"));
        // By the stored BU text, then sort order, then title.
        QCOMPARE(field(tab.visibleLinks(), "title"),
                 (QStringList{"Sikkerhet for gjester", "Beredskapsplan", "Kvalitetssystem", "Verneombud", "Intranett",
                              "HMS-håndbok", "Avvik og forbedring"}));
        const QVariantList rows = tab.visibleLinks();
        // A guest-only link shows no BU chip, only its audience, sort order and state.
        QCOMPARE(chipTexts(rows.at(0)), (QStringList{"Kategori: Gjestebrukere", "Sortering: 1", "Aktiv"}));
        QCOMPARE(chipTexts(rows.at(1)), (QStringList{"BU: Alle BU", "Kategori: Vanlige brukere",
                                                     "Kategori: Gjestebrukere", "Sortering: 2", "Aktiv"}));
        // The BU, internal-audience and sort chips share one colour. The guest chip and the active
        // chip each have their own.
        QCOMPARE(field(rows.at(1).toMap().value("chips").toList(), "color"),
                 (QStringList{"#44D0C6", "#44D0C6", "#73A7FF", "#44D0C6", "#50D66C"}));
        QCOMPARE(chipTexts(rows.at(2)), (QStringList{"BU: GRKE", "GR: 4105", "Kategori: Vanlige brukere",
                                                     "Sortering: 1", "Aktiv"}));
        QCOMPARE(chipTexts(rows.at(3)).last(), QStringLiteral("Inaktiv"));

        // The search is trimmed and ignores case. It matches the guest audience of two links.
        tab.setSearchText(QStringLiteral(" GUEST "));
        QCOMPARE(field(tab.visibleLinks(), "title"), (QStringList{"Sikkerhet for gjester", "Beredskapsplan"}));
        // The delete question shows the stored ALL by its label and lists other codes joined with
        // ", ".
        QCOMPARE(tab.deleteQuestion(2), QStringLiteral("Vil du slette \"Sikkerhet for gjester\" fra Alle BU? Dette kan ikke angres."));
        QCOMPARE(tab.deleteQuestion(7), QStringLiteral("Vil du slette \"Verneombud\" fra GRKE, GRPA? Dette kan ikke angres."));

        tab.chooseFilter(QStringLiteral("GRKE"));
        QVERIFY(loaded(tab));
        QCOMPARE(fx->server.requestsTo("GET", "/admin/useful-links").last().target,
                 QByteArray("/admin/useful-links?bu_code=GRKE"));
        tab.setSearchText(QString());
        QCOMPARE(field(tab.visibleLinks(), "title"), QStringList{"Kvalitetssystem"});

        // A failed reload under the GRKE filter keeps that filter's single link.
        Messages messages(tab);
        fx->server.script("GET", "/admin/useful-links", serverError());
        await(tab.loadLinks(true));
        QCOMPARE(messages.list, QStringList{"Kunne ikke hente lenker akkurat nå."});
        QCOMPARE(tab.visibleLinks().size(), 1);
    }

    // The first load (every BU) answers late; the newer filter's answer stays.
    void olderFilterAnswer()
    {
        // Both tabs go through the same race, each with its own path, filter and expected titles.
        olderFilterAnswerIn<InstructionsAdminTabState>("/admin/instructions", QStringLiteral("GRLU"),
                                                       [](auto &tab) { return tab.visibleInstructions(); },
                                                       QStringList{"Arbeid i høyden"});
        olderFilterAnswerIn<UsefulLinksAdminTabState>("/admin/useful-links", QStringLiteral("GRKE"),
                                                      [](auto &tab) { return tab.visibleLinks(); },
                                                      QStringList{"Kvalitetssystem"});
    }

    // A new link starts with GRLU, the internal audience and active. A stored link whose audience
    // holds no known word also starts with "internal", and the filter code becomes the default BU
    // of a new link.
    void linkEditorStart()
    {
        UsefulLinksAdminTabState tab;
        QVERIFY(loaded(tab));
        AdminCodeEditorState fresh;
        tab.prepareNew(&fresh);
        QCOMPARE(fresh.buCodes(), QStringList{"GRLU"});
        QCOMPARE(fresh.audiences(), QStringList{"internal"});
        QVERIFY(fresh.active());
        QCOMPARE(fresh.audienceText(), QStringLiteral("Vises bare for interne brukere."));
        // A stored audience of other words starts with "internal".
        fx->server.data()["useful_links"][0]["audience"] = "staff";
        await(tab.loadLinks(true));
        AdminCodeEditorState stored;
        tab.prepareExisting(&stored, 1);
        QCOMPARE(stored.audiences(), QStringList{"internal"});
        QCOMPARE(stored.titleText(), QStringLiteral("Intranett"));
        QCOMPARE(stored.buCodes(), QStringList{"LBU1"});
        tab.chooseFilter(QStringLiteral("GRPA"));
        QVERIFY(loaded(tab));
        tab.prepareNew(&fresh);
        QCOMPARE(fresh.buCodes(), QStringList{"GRPA"});
    }

    void linkSave_data()
    {
        // Each step is "+name" or "-name" and is applied after the editor's default "internal". An
        // empty audience column marks rows refused before any request.
        QTest::addColumn<QStringList>("audiences"); // switched on after "internal", then off
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("buCode");
        QTest::addColumn<QString>("productGroup");
        QTest::addColumn<QString>("audience");
        QTest::addColumn<QString>("message");
        // Guest only sends ALL and no group, although GRKE and 4105 were chosen.
        QTest::newRow("guest only: every BU, no group")
            << QStringList{"+guest", "-internal"} << "https://rezed.no/gjest" << "ALL" << "" << "guest"
            << "Lenke er lagret.";
        QTest::newRow("both keep their codes, in the order chosen")
            << QStringList{"+guest"} << "mailto:hms@rezed.no" << "GRLU,GRKE" << "4105" << "internal,guest"
            << "Lenke er lagret.";
        // A bare www address is accepted and sent as typed after trimming, not rewritten.
        QTest::newRow("bare www address") << QStringList{} << "www.rezed.no" << "GRLU,GRKE" << "4105" << "internal"
                                          << "Lenke er lagret.";
        QTest::newRow("javascript address refused") << QStringList{} << "javascript:alert(1)" << "" << "" << ""
                                                    << "Lenken må starte med http://, https:// eller mailto:.";
        QTest::newRow("blank address") << QStringList{} << "  " << "" << "" << "" << "Fyll ut tittel og URL.";
    }
    void linkSave()
    {
        QFETCH(QStringList, audiences);
        QFETCH(QString, url);
        QFETCH(QString, buCode);
        QFETCH(QString, productGroup);
        QFETCH(QString, audience);
        QFETCH(QString, message);
        UsefulLinksAdminTabState tab;
        Messages messages(tab);
        QVERIFY(loaded(tab));
        AdminCodeEditorState editor;
        QSignalSpy closed(&editor, &AdminCodeEditorState::closeRequested);
        tab.prepareNew(&editor);
        editor.setTitleText(QStringLiteral(" Vær "));
        editor.setUrlText(url);
        editor.toggleBuCode(QStringLiteral("GRKE"), true);
        editor.toggleProductGroup(QStringLiteral("4105"), true);
        for (const QString &step : audiences)
            editor.toggleAudience(step.mid(1), step.startsWith(u'+'));
        // The list is read again before the dialog closes.
        QStringList order;
        // Logs every request method and the close request in one list. This proves the order POST,
        // then the reloading GET, then the close.
        connect(&fx->server, &StandinServer::requestReceived, &editor,
                [&order](const RecordedRequest &r) { order << QString::fromLatin1(r.method); });
        connect(&editor, &AdminCodeEditorState::closeRequested, &editor, [&order] { order << "closed"; });
        await(tab.runSave(&editor));
        QCOMPARE(messages.list, QStringList{message});
        const QList<RecordedRequest> posts = fx->server.requestsTo("POST", "/admin/useful-links");
        // A local refusal sends no POST, keeps the dialog open and shows the message in the
        // editor.
        if (audience.isEmpty()) {
            QVERIFY(posts.isEmpty());
            QCOMPARE(closed.size(), 0);
            QCOMPARE(editor.messageText(), message);
            return;
        }
        QCOMPARE(order, (QStringList{"POST", "GET", "closed"}));
        const Json body = bodyOf(posts.first());
        QCOMPARE(QString::fromStdString(body["bu_code"]), buCode);
        QCOMPARE(QString::fromStdString(body["product_group"]), productGroup);
        QCOMPARE(QString::fromStdString(body["audience"]), audience);
        QCOMPARE(QString::fromStdString(body["title"]), QStringLiteral("Vær"));
        QCOMPARE(QString::fromStdString(body["url"]), text::trim(url));
        QVERIFY(field(tab.visibleLinks(), "title").contains("Vær"));
    }

    // An unparsable sort text is sent as 0 even in a PUT that fails. A delete fails once, then
    // succeeds with a message naming the deleted title.
    void linkSaveFailsAndDeletes()
    {
        UsefulLinksAdminTabState tab;
        Messages messages(tab);
        QVERIFY(loaded(tab));
        AdminCodeEditorState editor;
        QSignalSpy closed(&editor, &AdminCodeEditorState::closeRequested);
        tab.prepareExisting(&editor, 1);
        editor.setSortText(QStringLiteral("abc"));
        fx->server.script("PUT", "/admin/useful-links/1", serverError());
        await(tab.runSave(&editor));
        QCOMPARE(messages.list, QStringList{"Kunne ikke lagre lenke."});
        QCOMPARE(closed.size(), 0);
        QVERIFY(!editor.saving());
        QCOMPARE(bodyOf(fx->server.requestsTo("PUT", "/admin/useful-links/1").first())["sort_order"].get<int>(), 0);

        fx->server.script("DELETE", "/admin/useful-links/1", serverError());
        await(tab.runDelete(1));
        QCOMPARE(messages.list.last(), QStringLiteral("Kunne ikke slette lenke."));
        await(tab.runDelete(1));
        QCOMPARE(messages.list.last(), QStringLiteral("\"Intranett\" er slettet."));
        QVERIFY(!field(tab.visibleLinks(), "title").contains("Intranett"));
    }

    // ---- courses -----------------------------------------------------------------------------

    void coursesStart()
    {
        fx->server.data()["users"][0]["is_active"] = false;
        fx->server.data()["users"][1].erase("is_active");
        CoursesAdminTabState tab;
        // The user load starts in the constructor, so loadingUsers() is true at once.
        QVERIFY(tab.loadingUsers());
        QTRY_VERIFY_WITH_TIMEOUT(!tab.loadingUsers() && !tab.loadingCourses(), 10000);
        // Only active users; the first of them (Per) is chosen and his courses are listed.
        QCOMPARE(tab.selectedUserText(), QStringLiteral("Per Arbeider (per@rezed.no)"));
        QCOMPARE(field(tab.matchingUsers(QString()), "fullName").first(), QStringLiteral("Per Arbeider"));
        QVERIFY(!field(tab.matchingUsers(QString()), "fullName").contains("Kari Prosjekt"));
        QCOMPARE(field(tab.courseRows(), "courseName"), QStringList{"Stillasmontør"});
        QVERIFY(tab.errorText().isEmpty());
    }

    void coursesUsersFail()
    {
        // With no users, the error text is set, nothing is selected, and an upload stops at the
        // user check.
        fx->server.script("GET", "/admin/users", serverError());
        CoursesAdminTabState tab;
        Messages messages(tab);
        QTRY_VERIFY_WITH_TIMEOUT(!tab.loadingUsers(), 10000);
        QCOMPARE(tab.errorText(), QStringLiteral("Kunne ikke hente brukere akkurat nå."));
        QVERIFY(!tab.hasUsers());
        QVERIFY(tab.selectedUserText().isEmpty());
        await(tab.runUpload());
        QCOMPARE(messages.list, QStringList{"Velg en bruker først."});
    }

    void coursesOlderUserAnswer()
    {
        // User 1's list answers late; user 2, chosen meanwhile, keeps the list.
        fx->server.script("GET", "/admin/courses",
                          slow(Json::array({Json{{"id", 90}, {"user_name", "Ola Nordmann"},
                                                 {"course_name", "Gammel"}, {"filename", "gammel.pdf"},
                                                 {"content_type", "application/pdf"}}})));
        // The slow scripted courses answer is outstanding while user 2 is chosen. After it
        // arrives, user 2's rows and selection must be unchanged.
        CoursesAdminTabState tab;
        QTRY_VERIFY_WITH_TIMEOUT(!tab.loadingUsers(), 10000);
        tab.chooseUser(2);
        QTRY_VERIFY_WITH_TIMEOUT(!tab.loadingCourses(), 10000);
        QCOMPARE(field(tab.courseRows(), "userName").first(), QStringLiteral("Kari Prosjekt"));
        QTest::qWait(1200);
        QVERIFY(!field(tab.courseRows(), "courseName").contains("Gammel"));
        QCOMPARE(tab.selectedUserText(), QStringLiteral("Kari Prosjekt (kari@rezed.no)"));
    }

    // The checks run in this order: user, then the course name (blank after trimming counts as
    // empty), then the attachment. Only the first failing one is told, and no POST is sent.
    void courseUploadChecks_data()
    {
        QTest::addColumn<bool>("withUser");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing: the user first") << false << "" << false << "Velg en bruker først.";
        QTest::newRow("no name") << true << "   " << true << "Legg inn kursnavn først.";
        QTest::newRow("no file") << true << "Førstehjelp" << false << "Velg et vedlegg først.";
    }
    void courseUploadChecks()
    {
        QFETCH(bool, withUser);
        QFETCH(QString, name);
        QFETCH(bool, withFile);
        QFETCH(QString, message);
        // An empty user list leaves no user to choose, so the user check fails first.
        if (!withUser)
            fx->server.data()["users"] = Json::array();
        TempHome home;
        FakePlatformServices platform;
        CoursesAdminTabState tab;
        Messages messages(tab);
        QTRY_VERIFY_WITH_TIMEOUT(!tab.loadingUsers() && !tab.loadingCourses(), 10000);
        tab.setCourseName(name);
        if (withFile) {
            platform.pickedFiles.enqueue({home.path("bevis.pdf")});
            await(tab.runPick());
        }
        await(tab.runUpload());
        QCOMPARE(messages.list, QStringList{message});
        QVERIFY(fx->server.requestsTo("POST", "/admin/courses").isEmpty());
    }

    void courseUpload()
    {
        TempHome home;
        FakePlatformServices platform;
        QVERIFY(writeCertificate(home.path("kurs.pdf")));
        CoursesAdminTabState tab;
        Messages messages(tab);
        QTRY_VERIFY_WITH_TIMEOUT(!tab.loadingUsers() && !tab.loadingCourses(), 10000);
        // The picker offers one group of eleven kinds; a cancelled pick changes nothing.
        await(tab.runPick());
        QCOMPARE(platform.pickCalls.first().nameFilters,
                 QStringList{"Vedlegg (*.pdf *.doc *.docx *.xls *.xlsx *.jpg *.jpeg *.png *.heic *.heif *.txt)"});
        QVERIFY(tab.attachmentPath().isEmpty());
        // A Windows path is sent by its last part.
        const QString windowsLike = home.path("mappe\\underkurs.pdf");
        QFile::copy(home.path("kurs.pdf"), windowsLike);
        platform.pickedFiles.enqueue({windowsLike});
        await(tab.runPick());
        QCOMPARE(tab.attachmentPath(), windowsLike);
        tab.setCourseName(QStringLiteral("  Førstehjelp "));

        // A failed upload keeps the untrimmed name and the file, and clears the uploading state.
        fx->server.script("POST", "/admin/courses", serverError());
        await(tab.runUpload());
        QCOMPARE(messages.list, QStringList{"Kunne ikke laste opp kurs akkurat nå."});
        QCOMPARE(tab.courseName(), QStringLiteral("  Førstehjelp "));
        QCOMPARE(tab.attachmentPath(), windowsLike);
        QVERIFY(!tab.uploading());

        await(tab.runUpload());
        QCOMPARE(messages.list.last(), QStringLiteral("Kurs lastet opp."));
        const Json body = bodyOf(fx->server.requestsTo("POST", "/admin/courses").last());
        QCOMPARE(body["user_id"].get<int>(), 1);
        QCOMPARE(QString::fromStdString(body["course_name"]), QStringLiteral("Førstehjelp"));
        QCOMPARE(QString::fromStdString(body["filename"]), QStringLiteral("underkurs.pdf"));
        // The content type is sent as octet-stream even for a .pdf file.
        QCOMPARE(QString::fromStdString(body["content_type"]), QStringLiteral("application/octet-stream"));
        QCOMPARE(QByteArray::fromBase64(QByteArray::fromStdString(body["content_base64"])),
                 QByteArray("%PDF-1.4 bevis"));
        // After success, the name and the file are cleared and the new course appears in the list.
        QVERIFY(tab.courseName().isEmpty());
        QVERIFY(tab.attachmentPath().isEmpty());
        QVERIFY(field(tab.courseRows(), "courseName").contains("Førstehjelp"));
    }

    // The connection closes before the upload's answer: it is not sent again, and the tab tells
    // it uploaded when the user's list read again holds a new course of that name and file, else
    // failed with the name and file kept for another try. An older course of that name and file
    // is not taken for it.
    void courseUploadWithNoAnswer_data()
    {
        QTest::addColumn<QString>("courseName");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("told");
        QTest::newRow("kept") << "Førstehjelp" << "kurs.pdf" << true << "Kurs lastet opp.";
        QTest::newRow("not kept") << "Førstehjelp" << "kurs.pdf" << false << "Kunne ikke laste opp kurs akkurat nå.";
        QTest::newRow("not kept, an older one listed") << "Arbeid i høyden" << "hoyde.pdf" << false
                                                       << "Kunne ikke laste opp kurs akkurat nå.";
    }
    void courseUploadWithNoAnswer()
    {
        QFETCH(QString, courseName);
        QFETCH(QString, fileName);
        QFETCH(bool, kept);
        QFETCH(QString, told);
        TempHome home;
        FakePlatformServices platform;
        QVERIFY(writeCertificate(home.path(fileName)));
        CoursesAdminTabState tab;
        Messages messages(tab);
        QTRY_VERIFY_WITH_TIMEOUT(!tab.loadingUsers() && !tab.loadingCourses(), 10000);
        const auto stored = [this, &courseName] {
            int count = 0;
            for (const Json &course : fx->server.data()["courses"]["items"])
                count += course["user_id"] == 1 && json::toQString(course["course_name"].get<std::string>()) == courseName;
            return count;
        };
        const int before = stored();
        platform.pickedFiles.enqueue({home.path(fileName)});
        await(tab.runPick());
        tab.setCourseName(courseName);
        // keptThenDropped stores the course before dropping the connection, and dropped stores
        // nothing. In both cases the tab receives no answer.
        fx->server.script("POST", "/admin/courses",
                          kept ? StandinResponse::keptThenDropped() : StandinResponse::dropped());
        await(tab.runUpload());
        QCOMPARE(messages.list, QStringList{told});
        QCOMPARE(fx->server.requestsTo("POST", "/admin/courses").size(), 1);
        QCOMPARE(stored(), before + (kept ? 1 : 0));
        // The tab's list must agree with the server's count, so an older course of the same name
        // is not counted as the new one.
        QCOMPARE(field(tab.courseRows(), "courseName").count(courseName), before + (kept ? 1 : 0));
        QCOMPARE(tab.courseName(), kept ? QString() : courseName);
        QVERIFY(!tab.uploading());
    }

    void courseRenameAndDelete()
    {
        CoursesAdminTabState tab;
        Messages messages(tab);
        QTRY_VERIFY_WITH_TIMEOUT(!tab.loadingUsers() && !tab.loadingCourses(), 10000);
        const qint64 id = idOfRow(tab.courseRows(), "courseName", QStringLiteral("Arbeid i høyden"));
        const QString path = QStringLiteral("/admin/courses/%1").arg(id);
        // The same name after trimming sends nothing and says nothing; an empty one is refused.
        await(tab.runRename(id, QStringLiteral("  Arbeid i høyden  ")));
        await(tab.runRename(id, QStringLiteral("   ")));
        QCOMPARE(messages.list, QStringList{"Kursnavn kan ikke være tomt."});
        QVERIFY(fx->server.requestsTo("PATCH", path).isEmpty());
        fx->server.script("PATCH", path, serverError());
        await(tab.runRename(id, QStringLiteral("Høydekurs")));
        QCOMPARE(messages.list.last(), QStringLiteral("Kunne ikke oppdatere kurs akkurat nå."));
        await(tab.runRename(id, QStringLiteral(" Høydekurs ")));
        QCOMPARE(messages.list.last(), QStringLiteral("Kursnavn oppdatert."));
        // The successful rename is sent trimmed, and no renaming mark is left on any row.
        QCOMPARE(QString::fromStdString(bodyOf(fx->server.requestsTo("PATCH", path).last())["course_name"]),
                 QStringLiteral("Høydekurs"));
        QVERIFY(field(tab.courseRows(), "courseName").contains("Høydekurs"));
        QVERIFY(!field(tab.courseRows(), "renaming").contains("true"));

        // The delete question names the course and the user it belongs to.
        QCOMPARE(tab.deleteQuestion(id), QStringLiteral("Vil du slette kursen \"Høydekurs\" for Ola Nordmann?"));
        fx->server.script("DELETE", path, serverError());
        await(tab.runDelete(id));
        QCOMPARE(messages.list.last(), QStringLiteral("Kunne ikke slette kurs akkurat nå."));
        await(tab.runDelete(id));
        QCOMPARE(messages.list.last(), QStringLiteral("Kurs slettet."));
        QVERIFY(!field(tab.courseRows(), "courseName").contains("Høydekurs"));
    }

    void courseOpening()
    {
        CoursesAdminTabState tab;
        Messages messages(tab);
        QTRY_VERIFY_WITH_TIMEOUT(!tab.loadingUsers() && !tab.loadingCourses(), 10000);
        const QVariantList rows = tab.courseRows();
        // PDF by name or type only.
        for (const QVariant &row : rows) {
            const QVariantMap course = row.toMap();
            // canOpen is checked here only against a ".pdf" file name.
            QCOMPARE(course.value("canOpen").toBool(), course.value("fileName").toString().endsWith(".pdf"));
        }
        const qint64 word = idOfRow(rows, "fileName", QStringLiteral("varme-arbeider.docx"));
        // A non-PDF is refused locally. A PDF whose file request fails gets the open-failure
        // message, and no opening mark is left.
        await(tab.runOpen(word));
        QCOMPARE(messages.list, QStringList{"Bare PDF kan åpnes direkte her foreløpig."});
        const qint64 pdf = idOfRow(rows, "fileName", QStringLiteral("hoyde.pdf"));
        fx->server.script("GET", QStringLiteral("/courses/%1/file").arg(pdf), serverError());
        await(tab.runOpen(pdf));
        QCOMPARE(messages.list.last(), QStringLiteral("Kunne ikke åpne PDF akkurat nå."));
        QVERIFY(!field(tab.courseRows(), "opening").contains("true"));
    }

private:
    // Scripts a slow answer for the first read, which asks for every BU, and chooses the filter at
    // once. The filtered titles must show, still be there after the stale answer has arrived, and
    // loading must have stayed off.
    template<typename Tab, typename Rows>
    void olderFilterAnswerIn(const char *path, const QString &filter, Rows rowsOf, const QStringList &titles)
    {
        fx->server.script("GET", QString::fromLatin1(path),
                          slow(Json::array({Json{{"id", 99}, {"bu_code", "GRKE"}, {"title", "Gammel"},
                                                 {"url", "https://rezed.no/gammel"}}})));
        Tab tab;
        tab.chooseFilter(filter);
        QVERIFY(loaded(tab));
        QCOMPARE(field(rowsOf(tab), "title"), titles);
        QTest::qWait(1200);
        QCOMPARE(field(rowsOf(tab), "title"), titles);
        QVERIFY(!tab.loading());
    }

    std::unique_ptr<ServerFixture> fx;
};

VEK_TEST_MAIN(AdminTabsTest)
#include "tst_admin_tabs.moc"
