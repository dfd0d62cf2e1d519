// The generator's pure rules: the ABRA picker's options and filters, output file names and
// messages, the delivery dialog's search and tiles, and the readers of the saved work.

#include "TestSupport.h"
#include "VekGeneratorAbraRules.h"
#include "VekGeneratorDeliveryRules.h"
#include "VekGeneratorDocuments.h"
#include "VekGeneratorSavedState.h"

#include "platform/AppFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vek;
using namespace vek::test;
using namespace vek::generator;

namespace {

// Builds a summary whose title is "ABRA " plus the id, and keeps lbu, lpg and phase as raw joined
// text, so each row exercises the rules' own splitting; phase defaults to empty, which gives an
// ABRA with no phase.
AbraSummary summary(std::int64_t id, const char *lbu, const char *lpg, const char *phase = "")
{
    AbraSummary a;
    a.id = id;
    a.title = QStringLiteral("ABRA %1").arg(id);
    a.lbu = QString::fromUtf8(lbu);
    a.lpg = QString::fromUtf8(lpg);
    a.phase = QString::fromUtf8(phase);
    return a;
}

// Lets data rows write an expected option list as one pipe-joined QString column; empty text gives
// an empty list, because QString::split would otherwise return one empty element.
QStringList list(const char *joined)
{
    const QString text = QString::fromUtf8(joined);
    return text.isEmpty() ? QStringList() : text.split(u'|');
}

} // namespace

// Each slot ending in _data fills a table that QTest runs row by row through the slot of the same
// name without the suffix.
class GeneratorRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void splitMetaValues_data();
    void splitMetaValues();
    void filterMatching_data();
    void filterMatching();
    void pickerOptions_data();
    void pickerOptions();
    void abrasOnOfferLeaveOutAddedAndFiltered();
    void outputFilenames_data();
    void outputFilenames();
    void savedToJob_data();
    void savedToJob();
    void deliverySearch_data();
    void deliverySearch();
    void deliveryTile();
    void stateReaders();
    void savedAbraEntries();
    void defaultReplaces_data();
    void defaultReplaces();
    void savedStateBounds();
    void localFileBelongsToOneAccount();
    void localFileReading_data();
    void localFileReading();
};

// Together the rows fix the splitting rule: parts are cut at ';', ',', '\n' and "\r\n", trimmed
// with inner white space collapsed, and empty parts dropped. Duplicates are matched without case,
// and the first spelling wins. The result is sorted by character code: in the last row Z (0x5A) <
// a (0x61) < Ø (0xD8) < æ (0xE6).
void GeneratorRulesTest::splitMetaValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("first spelling kept") << "grke, GRKE" << QStringList{"grke"};
    // "C" sorts before "a" because upper-case codes are lower.
    QTest::newRow("all separators") << "b;a,C\nd\r\ne" << QStringList{"C", "a", "b", "d", "e"};
    QTest::newRow("inner white space collapsed") << "  Fase   1 ;\tFase 1 " << QStringList{"Fase 1"};
    QTest::newRow("empty parts dropped") << ";; , \n" << QStringList{};
    QTest::newRow("character codes, upper case first") << "ære;Zulu;alfa;Øst" << QStringList{"Zulu", "alfa", "Øst", "ære"};
}

void GeneratorRulesTest::splitMetaValues()
{
    QFETCH(QString, text);
    QFETCH(QStringList, values);
    QCOMPARE(splitAbraMetaValues(text), values);
}

// "Alle" or an empty filter passes anything. Otherwise the filter must equal one whole split
// value, ignoring case, so "GR" fails against "GRKE" and an empty text fails any real filter.
void GeneratorRulesTest::filterMatching_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passes");
    QTest::newRow("Alle") << "Alle" << "GRKE" << true;
    QTest::newRow("empty filter") << "" << "" << true;
    QTest::newRow("one of several, case ignored") << "grni" << "GRKE;GRNI" << true;
    QTest::newRow("part of a value is not enough") << "GR" << "GRKE" << false;
    QTest::newRow("nothing carried") << "GRKE" << "" << false;
}

void GeneratorRulesTest::filterMatching()
{
    QFETCH(QString, filter);
    QFETCH(QString, text);
    QFETCH(bool, passes);
    QCOMPARE(abraMatchesMetaFilter(filter, text), passes);
}

void GeneratorRulesTest::pickerOptions_data()
{
    QTest::addColumn<QList<AbraSummary>>("abras");
    QTest::addColumn<QString>("storedLbu");
    QTest::addColumn<QString>("storedLpg");
    QTest::addColumn<QString>("storedPhase");
    QTest::addColumn<QString>("lbuOptions");
    QTest::addColumn<QString>("lbu");
    QTest::addColumn<QString>("lpgOptions");
    QTest::addColumn<QString>("lpg");
    QTest::addColumn<QString>("phaseOptions");
    QTest::addColumn<QString>("phase");

    // Traced for the "all" row: LBU options are GRKE and grni, taken from ABRA 1 with their
    // spellings kept. LPG options keep GRNI once, drop "Elektro", which the table does not list,
    // and sort numbers before letters. Phases are sorted to Montasje|Utførelse.
    const QList<AbraSummary> two = {summary(1, "GRKE; grni", "4102;4105;GRNI;grni;Elektro", "Utførelse"),
                                    summary(2, "GRMO", "4086;4117", "Montasje")};
    // GRMO is no key of the table; every table code either ABRA carries is an LPG option.
    QTest::newRow("all") << two << "Alle" << "Alle" << "Alle" << "GRKE|grni" << "Alle"
                         << "4086|4102|4105|4117|GRNI" << "Alle" << "Montasje|Utførelse" << "Alle";
    // The LBU's own list is looked up in upper case; only its codes that ABRAs of it carry.
    QTest::newRow("grni chosen") << two << "grni" << "Alle" << "Alle" << "GRKE|grni" << "grni" << "4102|GRNI"
                                 << "Alle" << "Utførelse" << "Alle";
    // No ABRA of GRNI carries one of its codes: the table's whole list.
    QTest::newRow("fallback to the table") << QList<AbraSummary>{summary(1, "GRNI", "Elektro"), summary(2, "GRKE", "4102")}
                                           << "GRNI" << "4103" << "Alle" << "GRKE|GRNI" << "GRNI"
                                           << "4101|4102|4103|4104|GRNI" << "4103" << "" << "Alle";
    // The user's division and product group that are no options show "Alle"; a stored value in
    // another case takes the option's spelling.
    QTest::newRow("stored values not offered") << two << "GRMO" << "Elektro" << " utførelse " << "GRKE|grni"
                                               << "Alle" << "4086|4102|4105|4117|GRNI" << "Alle"
                                               << "Montasje|Utførelse" << "Utførelse";
    // Blank or empty stored values resolve to "Alle" just as unoffered ones do, and the option
    // lists stay as in the "all" row.
    QTest::newRow("blank stored values") << two << "  " << "" << "" << "GRKE|grni" << "Alle"
                                         << "4086|4102|4105|4117|GRNI" << "Alle" << "Montasje|Utførelse" << "Alle";
    // With no ABRAs every option list is empty, so even stored GRKE and 4102 cannot be kept and
    // resolve to "Alle".
    QTest::newRow("no ABRAs") << QList<AbraSummary>{} << "GRKE" << "4102" << "Alle" << "" << "Alle" << ""
                              << "Alle" << "" << "Alle";
}

// Expected lists are compared in order, so each row also fixes the sort order of the options, not
// just their members.
void GeneratorRulesTest::pickerOptions()
{
    QFETCH(QList<AbraSummary>, abras);
    QFETCH(QString, storedLbu);
    QFETCH(QString, storedLpg);
    QFETCH(QString, storedPhase);
    QFETCH(QString, lbuOptions);
    QFETCH(QString, lbu);
    QFETCH(QString, lpgOptions);
    QFETCH(QString, lpg);
    QFETCH(QString, phaseOptions);
    QFETCH(QString, phase);
    // Options and chosen values come from one call, so a chosen value is always checked against
    // the options it was resolved with.
    const AbraPickerFilters f = resolveAbraPickerFilters(abras, storedLbu, storedLpg, storedPhase);
    QCOMPARE(f.lbuOptions, list(qPrintable(lbuOptions)));
    QCOMPARE(f.lbu, lbu);
    QCOMPARE(f.lpgOptions, list(qPrintable(lpgOptions)));
    QCOMPARE(f.lpg, lpg);
    QCOMPARE(f.phaseOptions, list(qPrintable(phaseOptions)));
    QCOMPARE(f.phase, phase);
}

// abrasOnOffer takes the summaries, the ids already added and resolved filters, and returns the
// survivors in input order.
void GeneratorRulesTest::abrasOnOfferLeaveOutAddedAndFiltered()
{
    const QList<AbraSummary> abras = {summary(1, "GRKE", "4102", "Utførelse"), summary(2, "GRKE; GRPA", "4102", "Montasje"),
                                      summary(3, "GRMO", "", "Utførelse"), summary(4, "GRNI", "Elektro", "")};
    // Reduces the offered summaries to their ids so that each comparison checks both membership
    // and order.
    const auto ids = [](const QList<AbraSummary> &offered) {
        QList<std::int64_t> out;
        for (const AbraSummary &a : offered)
            out.append(a.id);
        return out;
    };
    // "Alle" lists every ABRA, also those whose codes are no options; added ones are left out.
    AbraPickerFilters all = resolveAbraPickerFilters(abras, "GRMO", "Alle", "Alle");
    QCOMPARE(ids(abrasOnOffer(abras, {}, all)), QList<std::int64_t>({1, 2, 3, 4}));
    // ABRA 2 is already added, so it is left out while the others keep their order.
    QCOMPARE(ids(abrasOnOffer(abras, {2}, all)), QList<std::int64_t>({1, 3, 4}));
    // Filters narrow in list order.
    const AbraPickerFilters grke = resolveAbraPickerFilters(abras, "grke", "4102", "utførelse");
    QCOMPARE(grke.lbu, QStringLiteral("GRKE"));
    QCOMPARE(ids(abrasOnOffer(abras, {}, grke)), QList<std::int64_t>({1}));
    // GRNI falls back to the table's list; 4103 then offers nothing.
    const AbraPickerFilters grni = resolveAbraPickerFilters(abras, "GRNI", "4103", "Alle");
    QCOMPARE(grni.lpg, QStringLiteral("4103"));
    QVERIFY(abrasOnOffer(abras, {}, grni).isEmpty());
    // Counts read chosen or added first, then the total, in the Norwegian wording the page shows.
    QCOMPARE(pointsChosenText(3, 14), QStringLiteral("3 av 14 punkter valgt"));
    QCOMPARE(pointsAddedText(14, 14), QStringLiteral("14 av 14 punkter legges inn"));
}

// The kind column picks the function under test: document names, archive names, or the bare
// sanitising rule. For document rows, the Project ID/NR is trimmed, a blank one adds no suffix,
// and "/" becomes "_" while inner spaces stay.
void GeneratorRulesTest::outputFilenames_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QString>("projectName");
    QTest::addColumn<QString>("name");

    QTest::newRow("one document without Project ID/NR") << "document" << "risk_assessment" << "  " << ""
                                                         << "VEK risikovurdering.docx";
    QTest::newRow("one document with Project ID/NR") << "document" << "emergency_plan" << " 4711 " << ""
                                                     << "VEK Beredskapsplan_4711.docx";
    QTest::newRow("a slash in Project ID/NR") << "document" << "risk_assessment" << "A/B 12" << ""
                                              << "VEK risikovurdering_A_B 12.docx";
    // The archive name prefers the trimmed Project ID/NR and falls back to the project name with
    // inner white space collapsed.
    QTest::newRow("several, Project ID/NR first") << "archive" << "" << " P-1 " << "Trafo Nord" << "VEK dokumenter_P-1.zip";
    QTest::newRow("several, else the project name") << "archive" << "" << "" << " Trafo  Nord " << "VEK dokumenter_Trafo Nord.zip";
    // All nine characters between a and b form one run, so they yield a single "_".
    QTest::newRow("a run of bad characters is one _") << "safe" << "a<>:\"/\\|?*b" << "" << "" << "a_b";
    // The literal is split after \x1f because a following 'b' would otherwise be read as a further
    // hex digit of the escape. The \x01\x1f run becomes one "_", and the tab becomes another.
    QTest::newRow("control characters") << "safe" << QStringLiteral("a\x01\x1f" "b\tc") << "" << "" << "a_b_c";
    // The no-break space U+00A0 counts as white space: it is collapsed and trimmed like an
    // ordinary blank.
    QTest::newRow("white space") << "safe" << "  x \u00a0  y.docx " << "" << "" << "x y.docx";
    // When sanitising leaves nothing, the risk assessment's default file name is returned instead
    // of an empty name.
    QTest::newRow("nothing left") << "safe" << "   " << "" << "" << "VEK risikovurdering.docx";
}

// Document rows must name a key that findVekGeneratorDocument finds, since its result is
// dereferenced here without a check.
void GeneratorRulesTest::outputFilenames()
{
    QFETCH(QString, kind);
    QFETCH(QString, input);
    QFETCH(QString, projectId);
    QFETCH(QString, projectName);
    QFETCH(QString, name);
    if (kind == u"document")
        QCOMPARE(documentOutputFilename(*findVekGeneratorDocument(input), projectId), name);
    else if (kind == u"archive")
        QCOMPARE(archiveOutputFilename(projectId, projectName), name);
    else
        QCOMPARE(safeGeneratedFilename(input), name);
}

// deliveredCount uses the answer's "count" only when it is a whole JSON number. A string "2", a
// fractional 2.5 or a non-object answer all fall back to the chosen count. savedToJobText uses the
// singular "VEK-dokument" for 1 and the plural otherwise.
void GeneratorRulesTest::savedToJob_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<qint64>("chosen");
    QTest::addColumn<QString>("text");
    const QString title = QStringLiteral(" VEK Plandokumenter på Trafo Nord.");
    QTest::newRow("count 1") << QByteArray(R"({"count":1})") << qint64(3) << "1 VEK-dokument er lagret i" + title;
    QTest::newRow("count 4") << QByteArray(R"({"count":4,"folder":"x"})") << qint64(1)
                             << "4 VEK-dokumenter er lagret i" + title;
    QTest::newRow("no count") << QByteArray("{}") << qint64(3) << "3 VEK-dokumenter er lagret i" + title;
    QTest::newRow("count as text") << QByteArray(R"({"count":"2"})") << qint64(1) << "1 VEK-dokument er lagret i" + title;
    QTest::newRow("count not whole") << QByteArray(R"({"count":2.5})") << qint64(2) << "2 VEK-dokumenter er lagret i" + title;
    QTest::newRow("not an object") << QByteArray("null") << qint64(2) << "2 VEK-dokumenter er lagret i" + title;
}

void GeneratorRulesTest::savedToJob()
{
    QFETCH(QByteArray, answer);
    QFETCH(qint64, chosen);
    QFETCH(QString, text);
    // The chain mirrors the page: parse the server's answer, settle the count, then build the
    // message with the project title.
    QCOMPARE(savedToJobText(deliveredCount(json::parse(answer), chosen), QStringLiteral("Trafo Nord")), text);
}

namespace {
// Fills every field that search or the tile reads, so each search row can hit exactly one field.
// The year is set to show it is shown but not searched.
Job demoJob()
{
    Job job;
    job.id = 7;
    job.title = QStringLiteral("Trafo Nord");
    job.customer = QStringLiteral("Nettselskapet");
    job.projectNumber = QStringLiteral("P-4711");
    job.location = QStringLiteral("Trondheim");
    job.createdByName = QStringLiteral("Kari Prosjekt");
    job.lbu = QStringLiteral("GRNI");
    job.productGroup = QStringLiteral("4103");
    job.year = QStringLiteral("2026");
    return job;
}
} // namespace

// The query is trimmed and matched without case, and a blank query matches any job. "nord nettsel"
// shows that words found in different fields (title and customer) still match together.
void GeneratorRulesTest::deliverySearch_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("matches");
    QTest::newRow("empty") << "   " << true;
    QTest::newRow("title, case and blanks ignored") << "  TRAFO " << true;
    QTest::newRow("project number") << "p-4711" << true;
    QTest::newRow("creator") << "kari" << true;
    QTest::newRow("product group") << "4103" << true;
    QTest::newRow("across two fields") << "nord nettsel" << true;
    QTest::newRow("year is not searched") << "2026" << false;
    QTest::newRow("no match") << "oslo" << false;
}

void GeneratorRulesTest::deliverySearch()
{
    QFETCH(QString, query);
    QFETCH(bool, matches);
    QCOMPARE(deliveryJobMatches(demoJob(), query), matches);
}

// The subtitle has two lines: project number, location and customer, then LBU, product group and
// year, joined with " | ". Empty parts drop out together with their separators.
void GeneratorRulesTest::deliveryTile()
{
    Job job = demoJob();
    QCOMPARE(deliveryJobTitle(job), QStringLiteral("Trafo Nord"));
    QCOMPARE(deliveryJobSubtitle(job), QStringLiteral("P-4711 | Trondheim | Nettselskapet\nGRNI | 4103 | 2026"));
    job.projectNumber.clear();
    job.lbu.clear();
    job.productGroup.clear();
    QCOMPARE(deliveryJobSubtitle(job), QStringLiteral("Trondheim | Nettselskapet\n2026"));
    Job bare;
    // A job without a title gets a placeholder title, and with every part empty the subtitle is
    // empty too, with no line break left over.
    QCOMPARE(deliveryJobTitle(bare), QStringLiteral("Uten prosjektnavn"));
    QCOMPARE(deliveryJobSubtitle(bare), QString());
}

// stateString renders numbers and booleans as text and gives an empty string for null or a missing
// key. stateMap returns the object or {} for any other type. stateInteger accepts a JSON integer
// or a string of one, and rejects fractions, non-numeric text and null.
void GeneratorRulesTest::stateReaders()
{
    const Json saved = json::parse(R"({"n":42,"t":"tekst","nil":null,"yes":true,"list":[1],"map":{"a":1}})");
    QCOMPARE(stateString(saved, "n"), QStringLiteral("42"));
    QCOMPARE(stateString(saved, "t"), QStringLiteral("tekst"));
    QCOMPARE(stateString(saved, "nil"), QString());
    QCOMPARE(stateString(saved, "missing"), QString());
    QCOMPARE(stateString(saved, "yes"), QStringLiteral("true"));
    QCOMPARE(json::compact(stateMap(saved, "map")), QByteArray(R"({"a":1})"));
    for (const char *notAMap : {"list", "t", "nil", "missing"})
        QCOMPARE(json::compact(stateMap(saved, notAMap)), QByteArray("{}"));

    QCOMPARE(stateInteger(Json("17")), std::optional<std::int64_t>(17));
    QCOMPARE(stateInteger(Json(17)), std::optional<std::int64_t>(17));
    QCOMPARE(stateInteger(Json("abc")), std::nullopt);
    QCOMPARE(stateInteger(Json(17.5)), std::nullopt);
    QCOMPARE(stateInteger(Json()), std::nullopt);
}

// Only object entries whose id reads as an integer count, so "abc" and "junk" are skipped, and the
// first entry for an id wins. Selected ids keep their first occurrences in order and drop
// non-integers. A non-array selection gives an empty list, as does a non-array or missing document
// key.
void GeneratorRulesTest::savedAbraEntries()
{
    const Json abras = json::parse(R"({"risk_assessment":[{"id":"17","selected_item_ids":[3,"1",3,"x",2.5]},
        {"id":"abc"},{"id":5},"junk",{"id":6,"selected_item_ids":"no"},{"id":"17","selected_item_ids":[9]}],"emergency_plan":"no"})");
    const QList<SavedAbraSelection> entries = savedAbraSelections(abras, QStringLiteral("risk_assessment"));
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0].id, 17);
    QCOMPARE(entries[0].selectedItemIds, QList<std::int64_t>({3, 1}));
    QCOMPARE(entries[1].id, 5);
    QVERIFY(entries[1].selectedItemIds.isEmpty());
    QCOMPARE(entries[2].id, 6); // the second 17 dropped
    QVERIFY(savedAbraSelections(abras, QStringLiteral("emergency_plan")).isEmpty());
    QVERIFY(savedAbraSelections(abras, QStringLiteral("vek_plan")).isEmpty());
}

// What the page takes of a saved object: its own keys, and per document a bounded number of
// other risks, ABRAs (each id once) and points.
void GeneratorRulesTest::savedStateBounds()
{
    // The document list decides which per-document keys and fields survive bounding.
    const QList<VekGeneratorDocument> documents = vekGeneratorDocuments();
    // An empty object stays empty.
    QCOMPARE(json::compact(boundedSavedState(Json::object(), documents)), QByteArray("{}"));
    // An object with only an unknown key still yields a non-empty result, so bounding does not
    // simply copy the keys it recognises.
    QVERIFY(!boundedSavedState(json::parse(R"({"anything":1})"), documents).empty());

    Json state = json::parse(R"({"footer":{"project_name":"Trafo","extra":"x"},"used_documents":{"vek_plan":"ja"},
        "document_fields":{"vek_plan":{"kpi":42,"unknown":"y"}}})");
    // 400,000 entries lie far beyond the cap, so the check below shows truncation rather than
    // pass-through.
    Json risks = Json::array();
    for (int i = 0; i < 400'000; ++i)
        risks.push_back(Json::object());
    state["document_other_risks"]["risk_assessment"] = std::move(risks);
    // Ids cycle through 0 to 2999, so 10,000 entries hold 3000 distinct ids. Only entry 0 carries
    // points, and 5000 of them, to test the per-ABRA point cap.
    Json abras = Json::array();
    for (int i = 0; i < 10'000; ++i) {
        Json points = Json::array();
        if (i == 0) {
            for (int p = 0; p < 5000; ++p)
                points.push_back(p);
        }
        abras.push_back(Json{{"id", i % 3000}, {"selected_item_ids", std::move(points)}});
    }
    state["document_abras"]["risk_assessment"] = std::move(abras);

    const Json bounded = boundedSavedState(state, documents);
    // Other risks are cut to exactly the cap.
    QCOMPARE(bounded["document_other_risks"]["risk_assessment"].size(), std::size_t(kMaxSavedOtherRisks));
    const QList<SavedAbraSelection> kept = savedAbraSelections(bounded["document_abras"], QStringLiteral("risk_assessment"));
    // The kept ABRAs are the first distinct ids in order, so the last is kMaxSavedAbras - 1 and
    // the repeated ids beyond it never count. Only the first entry's point list is capped.
    QCOMPARE(kept.size(), kMaxSavedAbras);
    QCOMPARE(kept.first().selectedItemIds.size(), kMaxSavedPointIds);
    QCOMPARE(kept.last().id, kMaxSavedAbras - 1);
    // Footer and document fields keep only their known keys, so "extra" and "unknown" are dropped.
    QCOMPARE(json::compact(bounded["footer"]), QByteArray(R"({"project_name":"Trafo"})"));
    QCOMPARE(json::compact(bounded["document_fields"]["vek_plan"]), QByteArray(R"({"kpi":42})"));
    // used_documents passes through bounding unchanged.
    QCOMPARE(json::compact(bounded["used_documents"]), QByteArray(R"({"vek_plan":"ja"})")); // still refused when applied
}

// A table default may overwrite the current value only when that value, trimmed, is empty or
// equals the trimmed default. So " LFS -" and "LFS - " count as the same, while anything typed
// over the default blocks it.
void GeneratorRulesTest::defaultReplaces_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("tableDefault");
    QTest::addColumn<bool>("replaces");
    QTest::newRow("empty") << "" << "" << true;
    QTest::newRow("blanks") << "  " << "" << true;
    QTest::newRow("the table default") << "LFS - " << "LFS - " << true;
    QTest::newRow("the table default, trimmed") << " LFS -" << "LFS - " << true;
    QTest::newRow("typed over the default") << "LFS - Per" << "LFS - " << false;
    QTest::newRow("typed, no default") << "Per" << "" << false;
}

void GeneratorRulesTest::defaultReplaces()
{
    QFETCH(QString, current);
    QFETCH(QString, tableDefault);
    QFETCH(bool, replaces);
    QCOMPARE(defaultMayReplace(current, tableDefault), replaces);
}

// The support folder is pointed at a temporary directory, so the file path can be checked against
// it.
void GeneratorRulesTest::localFileBelongsToOneAccount()
{
    QTemporaryDir support;
    AppFolders::setSupport(support.path());
    const QString mine = localGeneratorStateFile(QStringLiteral("https://vek.example.no"), 2);
    QVERIFY(mine.startsWith(support.path() + u'/'));
    QVERIFY(mine.endsWith(QStringLiteral("/vek_generator_state.json")));
    // No ':' appears after the support prefix, so the server's scheme separator and port are never
    // copied raw into folder names.
    QVERIFY(!mine.mid(support.path().size()).contains(u':'));
    // Changing the user id, scheme, host or port each gives a different file, so no two accounts
    // share saved work.
    const QStringList others = {localGeneratorStateFile(QStringLiteral("https://vek.example.no"), 3),
                                localGeneratorStateFile(QStringLiteral("http://vek.example.no"), 2),
                                localGeneratorStateFile(QStringLiteral("https://test.example.no"), 2),
                                localGeneratorStateFile(QStringLiteral("https://vek.example.no:8443"), 2)};
    for (const QString &other : others)
        QVERIFY2(other != mine, qPrintable(other));
    // Resetting the support folder keeps later tests from writing into the removed temporary
    // directory.
    AppFolders::setSupport({});
}

// Every failed read yields {}: a missing file, an empty file, broken JSON, a non-object, or
// nesting 200 arrays deep. A valid object is returned as written, with its UTF-8 text intact.
void GeneratorRulesTest::localFileReading_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("read");
    QTest::newRow("missing") << false << QByteArray() << QByteArray("{}");
    QTest::newRow("empty file") << true << QByteArray() << QByteArray("{}");
    QTest::newRow("not JSON") << true << QByteArray("{\"version\":") << QByteArray("{}");
    QTest::newRow("a list") << true << QByteArray("[1,2]") << QByteArray("{}");
    QTest::newRow("an empty object") << true << QByteArray("{}") << QByteArray("{}");
    QTest::newRow("too deep") << true << QByteArray(200, '[') + QByteArray(200, ']') << QByteArray("{}");
    QTest::newRow("an object") << true << QByteArray(R"({"version":1,"footer":{"prepared":"å"}})")
                               << QByteArray(R"({"version":1,"footer":{"prepared":"å"}})");
}

// Each row gets a fresh temporary directory, so the "missing" row truly has no file.
void GeneratorRulesTest::localFileReading()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, read);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vek_generator_state.json"));
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The result is compacted before comparing, so only content and key order matter, not the
    // file's formatting.
    QCOMPARE(json::compact(readLocalGeneratorState(path)), read);

    // Written back compact, and read as written.
    const Json state = json::parse(R"({"version":1,"footer":{"project_name":" Trafo "}})");
    // Writing creates the missing a/b folders. The file holds compact JSON in the given key order,
    // with blanks inside strings kept.
    writeLocalGeneratorState(dir.filePath(QStringLiteral("a/b/vek_generator_state.json")), state);
    QFile written(dir.filePath(QStringLiteral("a/b/vek_generator_state.json")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray(R"({"version":1,"footer":{"project_name":" Trafo "}})"));
}

// The class is declared in this .cpp file with Q_OBJECT, so the generated moc file must be
// included here for its slots to be registered.
VEK_TEST_MAIN(GeneratorRulesTest)
#include "tst_generator_rules.moc"
