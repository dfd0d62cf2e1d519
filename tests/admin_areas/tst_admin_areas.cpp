/*
 * Tests the admin screen's ABRA catalogue, statistics, document defaults and notices areas at
 * three levels. The first level is the pure rule functions in the admin namespace. The second is
 * each area object of an AdminScreenState, driven against a scripted StandinServer. The third is
 * the whole page opened by route in a PageHarness. Area tests sign in through a ServerFixture,
 * script answers per method and path, await the operation an area call returns, and then compare
 * the recorded requests and the texts the state emits. Screenshots are taken only when an
 * environment variable names a folder.
 */
#include "AdminAbraArea.h"
#include "AdminAreaRules.h"
#include "AdminRules.h"
#include "AdminDocumentDefaultsArea.h"
#include "AdminNoticesArea.h"
#include "AdminScreenState.h"
#include "AdminStatisticsArea.h"
#include "FakePlatformServices.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "TestSupport.h"
#include "services/jobs/AbraApi.h"
#include "services/saves/PendingSaves.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

using namespace vek;
using namespace vek::test;

// These declarations let Json and StandinResponse be QTest data columns: lfsReconcile_data and
// defaultsTypingAndSave_data add them with addColumn, and the tests read them back with QFETCH.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(vek::test::StandinResponse)

namespace {

// The messages a state shows, in order.
struct Messages
{
    // Appends each text the state's message signal carries to list, so list holds every message in
    // emission order and a test can check the latest after an awaited call.
    explicit Messages(AdminScreenState &state)
    {
        QObject::connect(&state, &AdminScreenState::message, &state, [this](const QString &text) { list << text; });
    }
    // Uses value() rather than last(), so before any message it returns an empty QString instead
    // of asserting on an empty list.
    QString last() const { return list.value(list.size() - 1); }
    QStringList list;
};

// Sets only id, title and sourceFile; every other AbraSummary field keeps its default. This is
// enough for the target rule, which compares ids and file names.
AbraSummary abraOf(std::int64_t id, const QString &sourceFile, const QString &title = QStringLiteral("T"))
{
    AbraSummary abra;
    abra.id = id;
    abra.title = title;
    abra.sourceFile = sourceFile;
    return abra;
}

// The non-GET requests since `from` as "METHOD path body".
QStringList writesSince(const StandinServer &server, qsizetype from)
{
    // Starts at index `from`, so a test can take requests().size() before an action and see only
    // what that action wrote. A PUT to /admin/abras/101 becomes "PUT /admin/abras/101 {json
    // body}", with the body decoded as UTF-8.
    QStringList out;
    for (qsizetype i = from; i < server.requests().size(); ++i) {
        const RecordedRequest &r = server.requests().at(i);
        if (r.method != "GET")
            out << QString::fromLatin1(r.method) + u' ' + r.path() + u' ' + QString::fromUtf8(r.body);
    }
    return out;
}

// The request targets (path and query) of the GET requests since `from`.
QStringList getsSince(const StandinServer &server, qsizetype from)
{
    QStringList out;
    for (qsizetype i = from; i < server.requests().size(); ++i) {
        const RecordedRequest &r = server.requests().at(i);
        // Takes the raw target rather than path(), as writesSince does, so query parameters such
        // as ?year= or ?lbu=&lpg= stay in the text and take part in the comparison.
        if (r.method == "GET")
            out << QString::fromUtf8(r.target);
    }
    return out;
}

// The statistics calls carry the current year by default, so every expected URL and year choice is
// built from the run's date rather than a fixed year.
QString thisYear()
{
    return QString::number(QDate::currentDate().year());
}

// A small workbook stand-in in the folder; its path.
QString workbook(const QTemporaryDir &dir, const QString &name)
{
    // Returns an empty string when the file cannot be opened; callers pass that on to
    // setImportPath unchanged. Only a few bytes are written; the "large" import case grows the
    // file afterwards with QFile::resize.
    QFile out(dir.filePath(name));
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write("PK\x03\x04 abra");
    return out.fileName();
}

// Sets the delay on the copy it receives and returns it. The server then answers late, which keeps
// a load running while a test acts on the area.
StandinResponse slow(StandinResponse response, int ms)
{
    response.delayMs = ms;
    return response;
}

// A picture of the window into $VEK_ADMIN_SHOTS, with the page scrolled to y.
void shot(PageHarness &harness, const QString &name, qreal y = 0)
{
    // Without the variable the function returns before touching the window, so ordinary runs take
    // no pictures. Otherwise it resizes the window to 1200×1700, scrolls the item named
    // adminScroll to y if there is one, and waits 400 ms so the layout settles before the grab.
    const QString folder = qEnvironmentVariable("VEK_ADMIN_SHOTS");
    if (folder.isEmpty())
        return;
    harness.window()->resize(1200, 1700);
    if (QQuickItem *scroller = harness.find(QStringLiteral("adminScroll")))
        scroller->setProperty("contentY", y);
    QTest::qWait(400);
    harness.window()->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

// QTest runs these private slots in declaration order. A slot with a matching _data slot runs once
// per row added there, and init runs before each test function.
class AdminAreasTest : public QObject
{
    Q_OBJECT

private slots:
    // Each test starts with empty AbraApi caches, so no answer held from an earlier test serves as
    // a fallback. abraLoads relies on this when it checks a failed reload.
    void init() { AbraApi::clearCaches(); }

    // ---- rules ----
    void importTarget_data();
    void importTarget();
    void abraSearch_data();
    void abraSearch();
    void rankedBars_data();
    void rankedBars();
    void segmentAndTexts();
    void productGroupChoices_data();
    void productGroupChoices();

    // ---- ABRA ----
    void importDialogChoices();
    void abraLoads();
    void importAbra_data();
    void importAbra();
    void closingTheWindowFinishesTheImport_data();
    void closingTheWindowFinishesTheImport();
    void importMetadataNeedsFreshList_data();
    void importMetadataNeedsFreshList();
    void metadataAndDelete();
    void acceptedAnswers();

    // ---- statistics ----
    void statisticsLoad_data();
    void statisticsLoad();
    void statisticsYearChangeDuringLoad();
    void deleteFromStatistics_data();
    void deleteFromStatistics();

    // ---- document defaults ----
    void lfsReconcile_data();
    void lfsReconcile();
    void defaultsTypingAndSave_data();
    void defaultsTypingAndSave();
    void defaultsScopeChangeDuringLoad();

    // ---- notices ----
    void sendNotice_data();
    void sendNotice();
    void noticeFormAndDelete();

    // ---- the page ----
    void pageAreas();
    void fieldsKeepWhatIsTyped();
};

// ---- rules ----------------------------------------------------------------------------------------

void AdminAreasTest::importTarget_data()
{
    // The rule these rows fix: an id in `after` that is not in `before` and whose sourceFile
    // equals the imported name exactly wins, the highest such id if several. Without a new one,
    // the highest known id with that name wins. So {9,12,4} with {4} known gives 12, and {3,5}
    // both known gives 5.
    QTest::addColumn<QList<AbraSummary>>("after");
    QTest::addColumn<QList<std::int64_t>>("before");
    QTest::addColumn<std::int64_t>("target"); // 0: none
    const QString file = QStringLiteral("ABRA_ny.xlsx");
    QTest::newRow("one new") << QList<AbraSummary>{abraOf(1, "ABRA_a.xlsx"), abraOf(7, file)}
                             << QList<std::int64_t>{1} << std::int64_t(7);
    QTest::newRow("known one updated by the server")
        << QList<AbraSummary>{abraOf(3, file), abraOf(5, file)} << QList<std::int64_t>{3, 5} << std::int64_t(5);
    QTest::newRow("several new: the highest")
        << QList<AbraSummary>{abraOf(9, file), abraOf(12, file), abraOf(4, file)} << QList<std::int64_t>{4}
        << std::int64_t(12);
    // The new id 8 beats the known id 20, even though 20 is higher: new ids are preferred before
    // ids are compared.
    QTest::newRow("a known higher id loses to a new one")
        << QList<AbraSummary>{abraOf(20, file), abraOf(8, file)} << QList<std::int64_t>{20} << std::int64_t(8);
    // The name match is case-sensitive and takes the whole name, extension included, so neither
    // lower-case "abra_ny.xlsx" nor ".xls" matches and the result is nullopt, compared as 0.
    QTest::newRow("none: another letter case is another file")
        << QList<AbraSummary>{abraOf(2, "abra_ny.xlsx"), abraOf(3, "ABRA_ny.xls")} << QList<std::int64_t>{}
        << std::int64_t(0);
}

void AdminAreasTest::importTarget()
{
    QFETCH(QList<AbraSummary>, after);
    QFETCH(QList<std::int64_t>, before);
    QFETCH(std::int64_t, target);
    // The known ids go in as a QSet built from the row's list. The comparison maps a nullopt
    // result to 0, so the "none" row can state its expectation as a plain id.
    const std::optional<AbraSummary> found =
        admin::abraImportTarget(after, QSet<std::int64_t>(before.begin(), before.end()), QStringLiteral("ABRA_ny.xlsx"));
    QCOMPARE(found ? found->id : 0, target);
}

void AdminAreasTest::abraSearch_data()
{
    // From the rows, the search is trimmed and case-insensitive. A blank search matches
    // everything. Its words must appear in field order across title, activity, lbu, lpg, phase and
    // version, so "stillas høyden" fails because the title comes before the activity. The source
    // file is never searched.
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("match");
    QTest::newRow("empty") << "  " << true;
    QTest::newRow("across title and activity") << "høyden stillas" << true;
    QTest::newRow("case and blanks") << "  HØYDEN " << true;
    QTest::newRow("lbu then lpg") << "grlu 4101" << true;
    QTest::newRow("phase then version") << "(dem) 3" << true;
    QTest::newRow("fields keep their order") << "stillas høyden" << false;
    QTest::newRow("the source file is no part") << "abra_h" << false;
}

void AdminAreasTest::abraSearch()
{
    QFETCH(QString, search);
    QFETCH(bool, match);
    // Each row can hit a different field. The source file "ABRA_hoyde.xlsx" contains "abra_h" when
    // case is ignored, so a false for that row proves the file name is left out of the search.
    AbraSummary abra = abraOf(1, QStringLiteral("ABRA_hoyde.xlsx"), QStringLiteral("Arbeid i høyden"));
    abra.activity = QStringLiteral("Stillas og lift");
    abra.lbu = QStringLiteral("GRLU");
    abra.lpg = QStringLiteral("4101, 4103");
    abra.phase = QStringLiteral("De-/Montering (Dem)");
    abra.version = QStringLiteral("3");
    QCOMPARE(admin::abraMatchesSearch(abra, search), match);
}

using Bars = QList<QPair<QString, double>>;

void AdminAreasTest::rankedBars_data()
{
    // Each fraction is the value divided by the largest value, with ties keeping input order. For
    // {2,8,4} the largest is 8, so index 1 gets 1.0, index 2 gets 4/8 = 0.5 and index 0 gets 2/8 =
    // 0.25. Zero or negative values give 0.0, and an all-zero list divides by nothing.
    QTest::addColumn<QList<std::int64_t>>("values");
    QTest::addColumn<Bars>("ranked"); // label (the value's index) and share
    QTest::newRow("largest first, shares of the largest")
        << QList<std::int64_t>{2, 8, 4} << Bars{{"1", 1.0}, {"2", 0.5}, {"0", 0.25}};
    QTest::newRow("equal values keep their order") << QList<std::int64_t>{3, 3} << Bars{{"0", 1.0}, {"1", 1.0}};
    QTest::newRow("all zero: every bar empty") << QList<std::int64_t>{0, 0} << Bars{{"0", 0.0}, {"1", 0.0}};
    QTest::newRow("below zero counts as empty") << QList<std::int64_t>{-2, 4} << Bars{{"1", 1.0}, {"0", 0.0}};
    QTest::newRow("none") << QList<std::int64_t>{} << Bars{};
}

void AdminAreasTest::rankedBars()
{
    QFETCH(QList<std::int64_t>, values);
    QFETCH(Bars, ranked);
    QList<admin::BarEntry> entries;
    // Each label is the value's index as text, so the ranked output shows where every bar came
    // from. The colour is the same for all entries and is not compared.
    for (qsizetype i = 0; i < values.size(); ++i)
        entries.append({QString::number(i), values.at(i), QStringLiteral("#44D0C6")});
    Bars out;
    for (const admin::BarEntry &entry : admin::rankedBars(entries))
        out.append({entry.label, entry.fraction});
    QCOMPARE(out, ranked);
}

void AdminAreasTest::segmentAndTexts()
{
    using Weights = QPair<double, double>;
    QCOMPARE(admin::segmentWeights(0, 0), Weights(1, 1)); // two zeros split the bar in half
    // Non-negative weights pass through unchanged; only a negative one is clamped to zero, and
    // only two zeros are replaced by an even split.
    QCOMPARE(admin::segmentWeights(0, 5), Weights(0, 5));
    QCOMPARE(admin::segmentWeights(31, 5), Weights(31, 5));
    QCOMPARE(admin::segmentWeights(4, -1), Weights(4, 0)); // more approved than used

    // Judged from the four cases, the count shown is the first argument minus the second. 3−1
    // gives the plural form with 2, 2−1 gives the singular form with 1, and a difference of zero
    // or less gives an empty string, so no line is shown.
    QCOMPARE(admin::missingFilenamesText(3, 1), QStringLiteral("2 genereringer mangler filnavn fra eldre logg."));
    QCOMPARE(admin::missingFilenamesText(2, 1), QStringLiteral("1 generering mangler filnavn fra eldre logg."));
    QCOMPARE(admin::missingFilenamesText(1, 1), QString());
    QCOMPARE(admin::missingFilenamesText(1, 3), QString());

    VekGeneratedDocumentStatistics document;
    // A document with no job title gives the fixed unknown-project text. Once a title is set, the
    // line is the title, " - ", and createdAt converted to local time and formatted by
    // formatDateTime.
    QCOMPARE(admin::generatedDocumentLine(document), QStringLiteral("Ukjent prosjekt"));
    document.jobTitle = QStringLiteral("Trafo Nord");
    const DateTime at = DateTime::utc(2026, 3, 5, 7, 4);
    document.createdAt = at;
    QCOMPARE(admin::generatedDocumentLine(document),
             QStringLiteral("Trafo Nord - ") + admin::formatDateTime(at.toLocal()));
    // A notice's time is shown as read, a UTC time in UTC.
    QCOMPARE(admin::noticeTimeText(at), QStringLiteral("05.03.2026 07:04"));

    // The choices start with "Alle år", then the selected year when it is a specific year other
    // than the current one, then the current year. So "2024" in 2026 gives three entries, and
    // "Alle år" gives two.
    QCOMPARE(admin::statisticsYearChoices(QStringLiteral("Alle år"), 2026), QStringList({"Alle år", "2026"}));
    QCOMPARE(admin::statisticsYearChoices(QStringLiteral("2024"), 2026), QStringList({"Alle år", "2024", "2026"}));
}

void AdminAreasTest::productGroupChoices_data()
{
    // One LBU keeps its table order. "Alle LBU" gives every code once, sorted, which puts numeric
    // codes such as 4086 first and the GR codes last. An unknown LBU yields only the leading
    // all-groups entry, hence a count of 0.
    QTest::addColumn<QString>("lbu");
    QTest::addColumn<int>("count"); // without "Alle Production Group"
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("last");
    QTest::newRow("GRKE in table order") << "GRKE" << 12 << QStringList{"4102", "4105"} << QStringList{"4116"};
    QTest::newRow("all: every code once, sorted") << "Alle LBU" << 27 << QStringList{"4086", "4087"}
                                                  << QStringList{"GRLU", "GRNI", "GRPA"};
    QTest::newRow("an unknown code offers none") << "GRMO" << 0 << QStringList{} << QStringList{};
}

void AdminAreasTest::productGroupChoices()
{
    QFETCH(QString, lbu);
    QFETCH(int, count);
    QFETCH(QStringList, first);
    QFETCH(QStringList, last);
    // Entry 0 must always be the all-groups text, whatever the LBU, so the counts and the first
    // and last slices are taken from mid(1).
    const QStringList choices = admin::noticeProductGroupChoices(lbu);
    QCOMPARE(choices.value(0), QStringLiteral("Alle Production Group"));
    const QStringList codes = choices.mid(1);
    QCOMPARE(codes.size(), count);
    QCOMPARE(codes.mid(0, first.size()), first);
    QCOMPARE(codes.mid(codes.size() - last.size()), last);
    // The scope LBU list takes no argument: it is the same fixed, unsorted order in every row.
    QCOMPARE(admin::scopeLbuChoices(), QStringList({"Alle LBU", "GRKE", "GRPA", "GRNI", "GRLU"}));
}

// ---- ABRA -----------------------------------------------------------------------------------------

void AdminAreasTest::importDialogChoices()
{
    // A new state starts the import dialog on GRLU, LPG 4101 and the Dem phase. The later steps
    // change these, and openImport must bring them back.
    AdminScreenState state;
    AdminAbraArea *abra = state.abra();
    QCOMPARE(abra->importBu(), QStringLiteral("GRLU"));
    QCOMPARE(abra->importLpgSelected(), QStringList{"4101"});
    QCOMPARE(abra->importPhase(), QStringLiteral("De-/Montering (Dem)"));

    // The only chosen chip stays chosen.
    abra->setImportLpg(QStringLiteral("4101"), false);
    QCOMPARE(abra->importLpgSelected(), QStringList{"4101"});
    // The text keeps the list's order, not the order of choosing.
    const QStringList list = abra->importLpgChoices();
    // Index 3 is chosen before index 1, so if the text followed the order of choosing it would
    // differ. The expectation assumes list.at(0) is the default 4101 and that it stays selected.
    abra->setImportLpg(list.at(3), true);
    abra->setImportLpg(list.at(1), true);
    QCOMPARE(abra->importLpgText(), list.at(0) + ", " + list.at(1) + ", " + list.at(3));
    // Once other chips are chosen, the default can be deselected, because it is no longer the only
    // one.
    abra->setImportLpg(QStringLiteral("4101"), false);
    QCOMPARE(abra->importLpgText(), list.at(1) + ", " + list.at(3));
    // Another BU replaces the choice with its first code.
    abra->chooseImportBu(QStringLiteral("GRKE"));
    QCOMPARE(abra->importLpgSelected(), QStringList{abra->importLpgChoices().first()});
    // A new opening starts from the defaults.
    abra->setImportTitle(QStringLiteral("x"));
    abra->openImport();
    QCOMPARE(abra->importBu(), QStringLiteral("GRLU"));
    QCOMPARE(abra->importTitle(), QString());

    // The editor starts on the ABRA's phase only when it is one of the list.
    QCOMPARE(admin::editorPhaseOf(QStringLiteral("Prøving og testing(Prøv)")), QStringLiteral("Prøving og testing(Prøv)"));
    QCOMPARE(admin::editorPhaseOf(QStringLiteral("Utførelse")), QStringLiteral("De-/Montering (Dem)"));
}

void AdminAreasTest::abraLoads()
{
    ServerFixture fx;
    fx.signIn(1);
    AdminScreenState state;
    Messages messages(state);
    AdminAbraArea *abra = state.abra();
    // enter starts the first load of the catalogue. The forced call right after falls on that
    // running load.
    abra->enter();
    // A load asked for while one runs returns at once.
    await(abra->loadAbras(true));
    // The area is still loading after the awaited call, which proves the call returned without
    // waiting for the load already running.
    QVERIFY(abra->loading());
    QTRY_VERIFY(!abra->loading());
    QCOMPARE(abra->abras().size(), 4);
    // Held: entering again fetches nothing; refresh does.
    abra->enter();
    QVERIFY(!abra->loading());
    // One GET in total: neither the forced call during the load nor the second enter sent another
    // request.
    QCOMPARE(fx.server.requestsTo("GET", "/abras").size(), 1);
    // The blanks and case in the search are ignored; exactly one of the server's four ABRAs
    // matches.
    abra->setSearch(QStringLiteral("  sveising "));
    QCOMPARE(abra->rows().size(), 1);
    // Each row's pills prefix every field with its label. An empty version shows as "-", and the
    // point count is shown too.
    QCOMPARE(abra->rows().first().toMap().value("pills").toStringList(),
             QStringList({"LBU: GRKE;GRLU;Salg", "LPG: VVS", "Fase: Utførelse", "Versjon: -", "Punkter: 0"}));

    // A failed reload keeps the list (with no earlier answer of this process to fall back on).
    AbraApi::clearCaches();
    // From here on the server answers the catalogue GET with a 400 error carrying a detail text.
    fx.server.script("GET", "/abras", StandinResponse::detail(QStringLiteral("Nede"), 400));
    await(abra->loadAbras(true));
    // The failure is reported with a fixed text rather than the server's detail, and the four
    // ABRAs loaded before stay in place.
    QCOMPARE(messages.last(), QStringLiteral("Kunne ikke hente ABRA-metadata akkurat nå."));
    QCOMPARE(abra->abras().size(), 4);
}

void AdminAreasTest::importAbra_data()
{
    QTest::addColumn<QString>("file");   // "" leaves the field empty; "missing" names no file; "large" one over the limit
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("serverFails");
    QTest::addColumn<QString>("metadata"); // the metadata PUT, "" when none
    QTest::addColumn<QString>("message");
    QTest::newRow("no file") << "" << "" << "" << false << "" << "Velg én ABRA-fil.";
    QTest::newRow("no such file") << "missing" << "" << "" << false << "" << "Fant ikke ABRA-filen.";
    // The title is blank and the version empty, so the metadata PUT to the new id 101 carries the
    // server's own title for the file (its base name) and version "1". The BU, LPG and phase are
    // the dialog's defaults.
    QTest::newRow("new ABRA, blanks keep the server's title and version")
        << "ABRA_stillas.xlsx" << "  " << "" << false
        << R"x(PUT /admin/abras/101 {"title":"ABRA_stillas","activity":"","version":"1","lbu":"GRLU","lpg":"4101","phase":"De-/Montering (Dem)"})x"
        << "ABRA er importert og metadata lagret.";
    // ABRA_varme.xlsx is already ABRA 4 in the server's list, so the PUT goes to id 4. It carries
    // the trimmed title and typed version, and keeps the server's activity.
    QTest::newRow("an existing ABRA updated by the server")
        << "ABRA_varme.xlsx" << " Varme arbeider " << "2" << false
        << R"x(PUT /admin/abras/4 {"title":"Varme arbeider","activity":"Sveising","version":"2","lbu":"GRLU","lpg":"4101","phase":"De-/Montering (Dem)"})x"
        << "ABRA er importert og metadata lagret.";
    QTest::newRow("import refused") << "ABRA_stillas.xlsx" << "" << "" << true << "" << "Kunne ikke importere ABRA.";
    // The limit is 50 MB, and the file is made one byte over it below. The import is refused
    // before any request is sent.
    QTest::newRow("over the limit") << "large" << "" << "" << false << ""
                                    << "Filen er større enn 50 MB og kan ikke lastes opp.";
}

void AdminAreasTest::importAbra()
{
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(QString, version);
    QFETCH(bool, serverFails);
    QFETCH(QString, metadata);
    QFETCH(QString, message);
    ServerFixture fx;
    fx.signIn(1);
    QTemporaryDir dir;
    AdminScreenState state;
    Messages messages(state);
    AdminAbraArea *abra = state.abra();
    // importFinished fires only on a successful import; the failure rows expect zero emissions.
    QSignalSpy finished(abra, &AdminAbraArea::importFinished);
    // The catalogue is loaded first so the ids held before the import are known. The target rule
    // needs those ids to tell a new ABRA from a known one.
    await(abra->loadAbras());
    abra->openImport();
    if (file == QLatin1String("missing")) {
        abra->setImportPath(dir.filePath(QStringLiteral("borte.xlsx")));
    } else if (file == QLatin1String("large")) {
        const QString path = workbook(dir, QStringLiteral("ABRA_stor.xlsx"));
        // 50 × 1024 × 1024 + 1 bytes puts the file exactly one byte past the limit.
        QVERIFY(QFile::resize(path, 50 * 1024 * 1024 + 1));
        abra->setImportPath(path);
    } else if (!file.isEmpty()) {
        // The path is padded with blanks on both sides to show they are trimmed before the file is
        // opened.
        abra->setImportPath(QStringLiteral("  ") + workbook(dir, file) + QStringLiteral(" "));
    }
    abra->setImportTitle(title);
    abra->setImportVersion(version);
    if (serverFails)
        fx.server.script("POST", "/admin/abras/import-single", StandinResponse::detail(QStringLiteral("Feil"), 500));
    // Request count before the import, so writesSince and getsSince see only the import's traffic.
    const qsizetype before = fx.server.requests().size();
    await(abra->importAbra());

    QCOMPARE(messages.last(), message);
    QVERIFY(!abra->importing());
    QStringList writes = writesSince(fx.server, before);
    // Only a real file reaches the server. A refused import writes the POST alone; a successful
    // one writes the POST and then the metadata PUT.
    const bool sent = !file.isEmpty() && file != QLatin1String("missing") && file != QLatin1String("large");
    QCOMPARE(writes.size(), sent ? (metadata.isEmpty() ? 1 : 2) : 0);
    if (sent) {
        // Only the file's own name and the chosen LPG codes go with the file.
        const Json posted = fx.server.requestsTo("POST", "/admin/abras/import-single").last().json();
        QVERIFY(posted.value("filename", std::string()) == file.toStdString());
        QVERIFY(posted.value("lpg", std::string()) == "4101");
        // The default "x" makes the check fail when the key is missing, so the POST must carry a
        // title key whose value is an empty string.
        QVERIFY(posted.value("title", std::string("x")).empty());
    }
    // writes.value(1) is an empty string when there is no second write, which matches the ""
    // expected by rows with no PUT.
    QCOMPARE(writes.value(1), metadata);
    if (message.startsWith(QLatin1String("ABRA er importert"))) {
        QCOMPARE(finished.size(), 1);
        // A successful import also sets a result message that starts with the counts prefix. Only
        // its start is compared.
        QVERIFY(abra->resultMessage().startsWith(QLatin1String("ABRA er importert. Nye: ")));
        // The statistics are read again after an import.
        QVERIFY(getsSince(fx.server, before).contains("/admin/abra-statistics?year=" + thisYear()));
    } else {
        // The dialog stays open with its inputs and repeats the message.
        QCOMPARE(finished.size(), 0);
        QCOMPARE(abra->importMessage(), message);
        // Because the failed import keeps the dialog's inputs, the typed title must still be there
        // unchanged.
        QCOMPARE(abra->importTitle(), title);
    }
}

// The metadata of an import goes only to an ABRA of the server's own list read after the import:
// never to one of a list held from before or of the client's last good list.
void AdminAreasTest::importMetadataNeedsFreshList_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("during");  // "list fails" or "slow load"
    QTest::addColumn<QString>("put");     // the metadata PUT's path, "" when none
    QTest::addColumn<QString>("message");
    QTest::newRow("the list cannot be read: no ABRA of the old list gets it")
        << "ABRA_varme.xlsx" << "list fails" << "" << "ABRA er importert, men metadata ble ikke lagret.";
    QTest::newRow("another load runs: the new ABRA still gets it")
        << "ABRA_ny.xlsx" << "slow load" << "/admin/abras/101" << "ABRA er importert og metadata lagret.";
}

void AdminAreasTest::importMetadataNeedsFreshList()
{
    QFETCH(QString, file);
    QFETCH(QString, during);
    QFETCH(QString, put);
    QFETCH(QString, message);
    ServerFixture fx;
    fx.signIn(1);
    QTemporaryDir dir;
    AdminScreenState state;
    Messages messages(state);
    AdminAbraArea *abra = state.abra();
    await(abra->loadAbras());
    abra->openImport();
    abra->setImportPath(workbook(dir, file));
    abra->setImportTitle(QStringLiteral("Ny tittel"));
    if (during == QLatin1String("list fails")) {
        // Every later catalogue read fails with 500, so the import cannot read a fresh list and
        // must not fall back on the list held from before.
        fx.server.script("GET", "/abras", StandinResponse::detail(QStringLiteral("Nede"), 500), -1);
    } else {
        // A reload that started before the import answers with the list of before.
        fx.server.script("GET", "/abras", slow(StandinResponse::json(Json::array()), 800));
        // The forced reload starts before the import, so its late, empty answer is older than the
        // list the import reads.
        abra->load(true);
        QVERIFY(abra->loading());
    }
    await(abra->importAbra());
    QCOMPARE(messages.last(), message);
    QStringList puts;
    for (const RecordedRequest &r : fx.server.requests()) {
        if (r.method == "PUT")
            puts << r.path();
    }
    // Only PUT paths are kept: one to the new id 101, or none at all when the list cannot be read.
    QCOMPARE(puts, put.isEmpty() ? QStringList() : QStringList{put});
    // Waits up to 10 s for the 800 ms load to finish, so its answer has arrived before the list is
    // inspected.
    QTRY_VERIFY_WITH_TIMEOUT(!abra->loading(), 10000);
    if (during == QLatin1String("slow load")) {
        // The older load's answer, which came last, does not replace the list read afterwards.
        QTest::qWait(100);
        // Id 101 must still be in the list. The empty answer of the older load arrived last, yet
        // must not have replaced the list read after the import.
        QVERIFY(std::any_of(abra->abras().cbegin(), abra->abras().cend(),
                            [](const AbraSummary &held) { return held.id == 101; }));
    }
}

// Without a new or known ABRA of that file name the metadata is not sent, and the page says so.
void AdminAreasTest::metadataAndDelete()
{
    ServerFixture fx;
    fx.signIn(1);
    QTemporaryDir dir;
    AdminScreenState state;
    Messages messages(state);
    AdminAbraArea *abra = state.abra();
    await(abra->loadAbras());
    const QString path = workbook(dir, QStringLiteral("ABRA_ny.xlsx"));
    abra->openImport();
    abra->setImportPath(path);
    // The scripted list after the import holds only id 1, under another file name. No ABRA has
    // "ABRA_ny.xlsx", so no PUT may go out.
    const Json listWithout = Json::array({Json{{"id", 1}, {"title", "Arbeid"}, {"source_file", "ABRA_hoyde.xlsx"}}});
    fx.server.script("GET", "/abras", StandinResponse::json(listWithout));
    await(abra->importAbra());
    QCOMPARE(messages.last(), QStringLiteral("ABRA er importert, men metadata ble ikke lagret."));
    QCOMPARE(fx.server.requestsTo("PUT", "/admin/abras/101").size(), 0);
    // A forced reload brings back the server's full list, so the editor can read ABRA 2's values.
    await(abra->loadAbras(true));

    // The editor's save trims every value.
    const QVariantMap start = abra->editorValues(2);
    QCOMPARE(start.value("phase").toString(), QStringLiteral("De-/Montering (Dem)"));
    // Title, version and the other values are given with blanks; the expected body shows every
    // value trimmed.
    await(abra->saveAbraMetadata(2, " Verktøy ", "Montasje", "3 ", "GRNI", "4101", start.value("phase").toString()));
    QCOMPARE(messages.last(), QStringLiteral("ABRA-metadata er lagret."));
    QCOMPARE(QString::fromUtf8(fx.server.requestsTo("PUT", "/admin/abras/2").last().body),
             QStringLiteral(R"x({"title":"Verktøy","activity":"Montasje","version":"3","lbu":"GRNI","lpg":"4101","phase":"De-/Montering (Dem)"})x"));
    // With the PUT failing, the area must report the fixed failure text and clear its saving flag.
    fx.server.script("PUT", "/admin/abras/2", StandinResponse::detail(QStringLiteral("x"), 500));
    await(abra->saveAbraMetadata(2, "a", "", "", "", "", ""));
    QCOMPARE(messages.last(), QStringLiteral("Kunne ikke lagre ABRA-metadata."));
    QVERIFY(!abra->savingMetadata());

    // Delete: only a yes deletes; a failure says so.
    QSignalSpy asked(abra, &AdminAbraArea::questionAsked);
    abra->askDelete(3);
    // Argument 1 of questionAsked is the question text, which quotes the title of ABRA 3.
    QCOMPARE(asked.last().at(1).toString(),
             QStringLiteral("Vil du slette \"Løfteoperasjoner med kran\" fra databasen? Dette kan ikke angres."));
    // A "no" answer sends no DELETE.
    abra->answerQuestion(false);
    QCOMPARE(fx.server.requestsTo("DELETE", "/admin/abras/3").size(), 0);
    abra->askDelete(3);
    abra->answerQuestion(true);
    // Right after "yes" the delete is still running: the answer starts it without waiting.
    QVERIFY(abra->deleting());
    QTRY_COMPARE(messages.last(), QStringLiteral("\"Løfteoperasjoner med kran\" er slettet."));
    // Besides the short message, the result box gets a longer text naming the deleted ABRA.
    QCOMPARE(abra->resultMessage(), QStringLiteral("ABRA-en \"Løfteoperasjoner med kran\" er slettet fra databasen."));
    QVERIFY(!abra->deleting());
    // Id 99 is unknown to the server, so deleting it reports the fixed failure text.
    await(abra->deleteAbra(abraOf(99, "x", "Borte")));
    QCOMPARE(messages.last(), QStringLiteral("Kunne ikke slette valgt ABRA."));
}

// Closing the window at any step of an import (the file read and encoded, the import sent, the
// list read again to find the new ABRA): the window waits until the metadata the admin typed has
// reached the server.
void AdminAreasTest::closingTheWindowFinishesTheImport_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<bool>("leavePage"); // the admin page closed instead of the window
    QTest::newRow("while the file is read") << "read" << false;
    QTest::newRow("while the import is sent") << "POST" << false;
    QTest::newRow("while the list is read again") << "GET" << false;
    QTest::newRow("page left while the file is read") << "read" << true;
    QTest::newRow("page left while the import is sent") << "POST" << true;
    QTest::newRow("page left while the list is read again") << "GET" << true;
}

void AdminAreasTest::closingTheWindowFinishesTheImport()
{
    QFETCH(QString, stage);
    QFETCH(bool, leavePage);
    ServerFixture fx;
    fx.signIn(1);
    PageHarness h;
    h.navigator()->openNamed(QStringLiteral("/admin"));
    QVERIFY(h.waitForPage(QStringLiteral("AdminScreen")));
    // Held in a QPointer, so the test can see the state destroyed when the page is left.
    QPointer<AdminScreenState> state = h.currentPage()->findChild<AdminScreenState *>();
    QVERIFY(state);
    // The users area loads when the page opens. The test waits for it to finish before switching
    // to the ABRA area.
    QTRY_VERIFY(!state->users()->loadingUsers());
    state->setTab(admin::AbraArea);
    QTRY_VERIFY(h.isShown(QStringLiteral("abraRow_4")));
    QTemporaryDir dir;
    AdminAbraArea *abra = state->abra();
    h.click(QStringLiteral("newAbraButton"));
    QTRY_VERIFY(h.isShown(QStringLiteral("abraImportRun"), false));
    abra->setImportPath(workbook(dir, QStringLiteral("ABRA_stillas.xlsx")));
    abra->setImportTitle(QStringLiteral("Stillas"));
    // Request count before the import, so later checks see only the import's requests.
    const qsizetype before = fx.server.requests().size();
    // The import's six requests on a slow server take longer than a tenth of the quit bound.
    const TimeoutScale fullBound(1.0);
    std::optional<ReaderPoolGate> reading;
    // At the read stage the reader gate is held until released below. At the other stages every
    // server answer is delayed 300 ms, so the import is still at the chosen step when the window
    // or page goes.
    if (stage == QLatin1String("read"))
        reading.emplace();
    else
        fx.server.setGlobalDelay(300);
    QVERIFY(h.nothingHeld());
    h.clickItem(h.find(QStringLiteral("abraImportRun"), false));
    QTRY_VERIFY(abra->importing());
    // Waits until the import POST has been written, or until the catalogue has been read again, so
    // the close happens at that step.
    if (stage == QLatin1String("POST"))
        QTRY_COMPARE(writesSince(fx.server, before).size(), 1);
    if (stage == QLatin1String("GET"))
        QTRY_VERIFY(getsSince(fx.server, before).contains(QStringLiteral("/abras")));
    if (leavePage) {
        // The rest of the import runs without the page, and is told on the page shown then.
        h.navigator()->pop();
        QVERIFY(h.waitForPage(QStringLiteral("LoginScreen")));
        // The page's state must be destroyed before the gate is released, so the rest of the
        // import runs without it.
        QTRY_VERIFY(!state);
        if (reading)
            reading->release();
        // The success text appears as a snack bar on the login screen shown after the pop.
        QTRY_COMPARE(h.snackBarText(), QStringLiteral("ABRA er importert og metadata lagret."));
        const QStringList writes = writesSince(fx.server, before);
        // Exactly two writes: the import POST, then the PUT carrying the typed title to the new id
        // 101.
        QCOMPARE(writes.size(), 2);
        QVERIFY(writes.at(0).startsWith(QLatin1String("POST /admin/abras/import-single ")));
        QCOMPARE(writes.at(1),
                 QStringLiteral(R"x(PUT /admin/abras/101 {"title":"Stillas","activity":"","version":"1","lbu":"GRLU","lpg":"4101","phase":"De-/Montering (Dem)"})x"));
        // Nothing may be left registered with PendingSaves once the import has finished.
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        return;
    }
    // An empty string from closeDuringAction means the check passed. The lambda releases the read
    // gate when that stage holds it.
    QCOMPARE(h.closeDuringAction(fx.server, "PUT", QStringLiteral("/admin/abras/101"), 1, [&] {
        if (reading)
            reading->release();
    }), QString());
    // The PUT that reached the server must carry the title typed before the close.
    QCOMPARE(fx.server.requestsTo("PUT", QStringLiteral("/admin/abras/101")).first().json().value("title", std::string()),
             std::string("Stillas"));
}

// A 2xx answer is a success whatever its body: the server has acted.
void AdminAreasTest::acceptedAnswers()
{
    ServerFixture fx;
    fx.signIn(1);
    QTemporaryDir dir;
    AdminScreenState state;
    Messages messages(state);
    AdminAbraArea *abra = state.abra();
    await(abra->loadAbras());
    const QString path = workbook(dir, QStringLiteral("ABRA_varme.xlsx"));
    abra->openImport();
    abra->setImportPath(path);
    // The POST gets a plain-text 201 and the PUT a JSON array. Neither is the expected shape, and
    // both must still count as success.
    fx.server.script("POST", "/admin/abras/import-single", StandinResponse::raw("OK", 201, "text/plain"));
    fx.server.script("PUT", "/admin/abras/4", StandinResponse::raw("[]", 200, "application/json"));
    await(abra->importAbra());
    QCOMPARE(messages.last(), QStringLiteral("ABRA er importert og metadata lagret."));
    // The answer gave no counts: none are claimed.
    QCOMPARE(abra->resultMessage(), QStringLiteral("ABRA er importert."));
    // An empty 204 answer to the editor's save also counts as saved.
    fx.server.script("PUT", "/admin/abras/4", StandinResponse::empty(204));
    await(abra->saveAbraMetadata(4, "Varmt arbeid", "", "", "", "", ""));
    QCOMPARE(messages.last(), QStringLiteral("ABRA-metadata er lagret."));

    AdminNoticesArea *notices = state.notices();
    notices->setTitle(QStringLiteral("T"));
    notices->setBody(QStringLiteral("B"));
    // A 201 whose id is a string rather than a number still counts as sent, and the form is
    // cleared.
    fx.server.script("POST", "/admin/messages", StandinResponse::raw("{\"id\": \"sju\"}", 201, "application/json"));
    await(notices->sendMessage());
    QCOMPARE(messages.last(), QStringLiteral("Varsel sendt til brukerne."));
    QCOMPARE(notices->title(), QString());
}

// ---- statistics -------------------------------------------------------------------------------------

void AdminAreasTest::statisticsLoad_data()
{
    QTest::addColumn<QString>("failing"); // the kind whose call fails
    QTest::addColumn<bool>("held");       // statistics already held before the load
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("shown");      // statistics held afterwards
    QTest::addColumn<QString>("error");
    // The three statistics calls, in the order they are made, each with the current year.
    const QString y = QStringLiteral("?year=") + thisYear();
    const QStringList all{"/admin/abra-statistics" + y, "/admin/work-permit-statistics" + y,
                          "/admin/vek-document-statistics" + y};
    const QString error = QStringLiteral("Kunne ikke hente statistikk akkurat nå.");
    // The calls run one after another and stop at the first failure of the ABRA or work-permit
    // call; the expected lists are cut to the calls made. A failing document call alone leaves no
    // error and shows an empty overview.
    QTest::newRow("all three, one after another") << "" << false << all << true << "";
    QTest::newRow("the documents alone: the empty overview") << "vek-document-statistics" << false << all << true << "";
    QTest::newRow("the first, nothing held") << "abra-statistics" << false << all.mid(0, 1) << false << error;
    // When statistics were already held, a failed forced reload keeps showing them but still sets
    // the error.
    QTest::newRow("the first, held kept") << "abra-statistics" << true << all.mid(0, 1) << true << error;
    QTest::newRow("the second, nothing held") << "work-permit-statistics" << false << all.mid(0, 2) << false << error;
}

void AdminAreasTest::statisticsLoad()
{
    QFETCH(QString, failing);
    QFETCH(bool, held);
    QFETCH(QStringList, calls);
    QFETCH(bool, shown);
    QFETCH(QString, error);
    ServerFixture fx;
    fx.signIn(1);
    AdminScreenState state;
    AdminStatisticsArea *statistics = state.statistics();
    // Loads once first so the "held" rows start with statistics in place.
    if (held)
        await(statistics->loadStatistics());
    if (!failing.isEmpty())
        fx.server.script("GET", "/admin/" + failing, StandinResponse::detail(QStringLiteral("Nede"), 500));
    const qsizetype before = fx.server.requests().size();
    // Passes held as the force flag, so the second load of those rows really fetches again instead
    // of keeping what is held.
    await(statistics->loadStatistics(held));
    QCOMPARE(getsSince(fx.server, before), calls);
    QCOMPARE(statistics->hasAbraStatistics(), shown);
    QCOMPARE(statistics->error(), error);
    QVERIFY(!statistics->loading());
    if (failing == QLatin1String("vek-document-statistics")) {
        // After a failed document call, the document view falls back to a zero total and an empty
        // user list.
        QCOMPARE(statistics->documentsView().value("total").toLongLong(), 0);
        QVERIFY(statistics->documentsView().value("users").toList().isEmpty());
    }
    if (shown) {
        // Held statistics are not fetched again without force.
        const qsizetype count = fx.server.requests().size();
        statistics->enter();
        QCOMPARE(fx.server.requests().size(), count);
    }
}

void AdminAreasTest::statisticsYearChangeDuringLoad()
{
    ServerFixture fx;
    fx.signIn(1);
    AdminScreenState state;
    AdminStatisticsArea *statistics = state.statistics();
    await(statistics->loadStatistics());
    // Choosing one ABRA narrows the used cards to one, and one card is expanded so the test can
    // check later that it stays open.
    statistics->chooseAbra(QStringLiteral("Løfteoperasjoner med kran"));
    statistics->toggleExpanded(QStringLiteral("Arbeid i høyden"));
    QCOMPARE(statistics->usedAbraCards().size(), 1);
    QCOMPARE(statistics->abraView().value("chart").toList().size(), 3); // the chart keeps every ABRA

    // The first year change is answered late with empty statistics. The next change is made while
    // that answer is still pending.
    fx.server.script("GET", "/admin/abra-statistics", slow(StandinResponse::json(Json{{"total_confirmed_abras", 0}, {"total_ok", 0}, {"total_na", 0}, {"abras", Json::array()}}), 300));
    statistics->chooseYear(QStringLiteral("Alle år"));
    // The year change empties the area until its statistics are there.
    QVERIFY(!statistics->hasAbraStatistics());
    QVERIFY(!statistics->selectedAbra());
    QVERIFY(statistics->loading());
    // A second year is chosen during the first load. The area must end on this year's answer.
    statistics->chooseYear(QStringLiteral("2024"));
    QTRY_VERIFY_WITH_TIMEOUT(!statistics->loading(), 10000);
    QCOMPARE(statistics->year(), QStringLiteral("2024"));
    // 2024 now appears between "Alle år" and the current year.
    QCOMPARE(statistics->yearChoices(), QStringList({"Alle år", "2024", thisYear()}));
    QVERIFY(fx.server.requestsTo("GET", "/admin/abra-statistics").last().target.endsWith("?year=2024"));
    // Three confirmed ABRAs come from the server's normal 2024 answer. The late empty answer for
    // "Alle år" did not overwrite it.
    QCOMPARE(statistics->abraView().value("confirmed").toLongLong(), 3);
    // The open cards stay open.
    QVERIFY(statistics->usedAbraCards().first().toMap().value("expanded").toBool());
}

void AdminAreasTest::deleteFromStatistics_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("message");
    QTest::newRow("cancelled") << "Varmt arbeid" << false << "";
    QTest::newRow("deleted") << "Varmt arbeid" << true << "\"Varmt arbeid\" er slettet.";
    // "Graving" is not in the catalogue, so no question is asked and the yes flag of this row is
    // never used.
    QTest::newRow("not in the catalogue") << "Graving" << false << "Fant ikke valgt ABRA i databasen.";
}

void AdminAreasTest::deleteFromStatistics()
{
    QFETCH(QString, title);
    QFETCH(bool, yes);
    QFETCH(QString, message);
    ServerFixture fx;
    fx.signIn(1);
    AdminScreenState state;
    Messages messages(state);
    AdminStatisticsArea *statistics = state.statistics();
    AdminAbraArea *abra = state.abra();
    QSignalSpy asked(abra, &AdminAbraArea::questionAsked);
    await(statistics->loadStatistics());
    statistics->chooseAbra(title);
    // The ABRA area was never loaded, so the delete has to read the catalogue itself to find the
    // id behind the title.
    QVERIFY(abra->abras().isEmpty());
    // Statistics GET count before the delete, so the reread after a deletion can be counted.
    const qsizetype statisticsBefore = fx.server.requestsTo("GET", "/admin/abra-statistics").size();
    await(statistics->deleteAbraFromStatistics(title));
    // The catalogue was never opened: it is read first.
    QCOMPARE(fx.server.requestsTo("GET", "/abras").size(), 1);
    // No question means the title was not found in the catalogue. The failure text is shown and
    // the chosen ABRA stays selected.
    if (asked.isEmpty()) {
        QCOMPARE(messages.last(), message);
        QCOMPARE(statistics->selectedAbra(), std::optional<QString>(title));
        return;
    }
    QCOMPARE(statistics->selectedAbra(), std::optional<QString>(title));
    abra->answerQuestion(yes);
    // The choice goes back to all, whatever the answer.
    QTRY_VERIFY(!statistics->selectedAbra());
    QVERIFY(!abra->deleting());
    // "Varmt arbeid" is id 4 in the server's catalogue. Only a "yes" sends its DELETE.
    QCOMPARE(fx.server.requestsTo("DELETE", "/admin/abras/4").size(), yes ? 1 : 0);
    if (yes) {
        QCOMPARE(messages.last(), message);
        // A deletion reads the statistics once more.
        QTRY_COMPARE(fx.server.requestsTo("GET", "/admin/abra-statistics").size(), statisticsBefore + 1);
    }
}

// ---- document defaults --------------------------------------------------------------------------------

void AdminAreasTest::lfsReconcile_data()
{
    QTest::addColumn<Json>("organization"); // the loaded values; null: missing
    QTest::addColumn<Json>("notification");
    QTest::addColumn<QString>("both");
    // The organisation text wins when it is not blank and not the placeholder. The placeholder is
    // matched after trimming and ignoring case, with a trailing " -" allowed. Otherwise the
    // notification value fills both fields untrimmed, and a number shows as its digits.
    QTest::newRow("organisation text wins over an empty LFS") << Json("Kari") << Json("") << "Kari";
    QTest::newRow("organisation text wins over another LFS") << Json("Kari") << Json("Per") << "Kari";
    QTest::newRow("placeholder LFS") << Json("LFS") << Json("Per") << "Per";
    QTest::newRow("placeholder with blanks, lower case") << Json(" lfs  - ") << Json("Per") << "Per";
    QTest::newRow("missing organisation field") << Json() << Json(" Per ") << " Per ";
    QTest::newRow("a number shows its digits") << Json() << Json(4711) << "4711";
    // When both are blank the organisation field stays empty. The notification field then keeps
    // its own blank, as the expectation below shows.
    QTest::newRow("both empty stay empty") << Json("") << Json(" ") << "";
}

void AdminAreasTest::lfsReconcile()
{
    QFETCH(Json, organization);
    QFETCH(Json, notification);
    QFETCH(QString, both);
    ServerFixture fx;
    fx.signIn(1);
    AdminScreenState state;
    AdminDocumentDefaultsArea *defaults = state.documentDefaults();
    // A field the answer does not name is emptied.
    defaults->setFieldText("vek_plan", "kpi", QStringLiteral("typed"));
    Json fields = Json{{"organization_plan", Json::object()}, {"notification_plan", Json::object()}, {"vek_plan", 3}};
    // A null row value means the key is left out of the answer, not sent as JSON null.
    if (!organization.is_null())
        fields["organization_plan"]["ansvarlig_for_sikkerhet"] = organization;
    fields["notification_plan"]["lfs_phone"] = notification;
    fx.server.script("GET", "/admin/vek-document-defaults", StandinResponse::json(Json{{"document_fields", fields}}));
    await(defaults->loadDefaults());
    // A non-empty result is written into both fields. When the result is empty, the notification
    // field keeps the " " it was loaded with.
    const QString expectedNotification = both.isEmpty() ? QStringLiteral(" ") : both;
    QCOMPARE(defaults->fieldText("organization_plan", "ansvarlig_for_sikkerhet"), both);
    QCOMPARE(defaults->fieldText("notification_plan", "lfs_phone"), expectedNotification);
    QCOMPARE(defaults->fieldText("vek_plan", "kpi"), QString());
}

void AdminAreasTest::defaultsTypingAndSave_data()
{
    QTest::addColumn<StandinResponse>("postAnswer");
    QTest::addColumn<QStringList>("methods");
    QTest::addColumn<QString>("message");
    QTest::newRow("POST") << StandinResponse::empty(204) << QStringList{"POST"} << "VEK-dokument defaults er lagret.";
    // A 404 on the POST is followed by a PUT with the same body, and the save succeeds.
    QTest::newRow("POST not found, then PUT") << StandinResponse::detail(QStringLiteral("Route NOT FOUND"), 404)
                                              << QStringList{"POST", "PUT"} << "VEK-dokument defaults er lagret.";
    // Any other refusal stops after the POST and shows the server's detail text as the message.
    QTest::newRow("another refusal shown unchanged") << StandinResponse::detail(QStringLiteral("Ingen tilgang."), 403)
                                                     << QStringList{"POST"} << "Ingen tilgang.";
}

void AdminAreasTest::defaultsTypingAndSave()
{
    QFETCH(StandinResponse, postAnswer);
    QFETCH(QStringList, methods);
    QFETCH(QString, message);
    ServerFixture fx;
    fx.signIn(1);
    AdminScreenState state;
    Messages messages(state);
    AdminDocumentDefaultsArea *defaults = state.documentDefaults();
    // The pair follows either of its fields from the start.
    defaults->setFieldText("notification_plan", "lfs_phone", QStringLiteral("Per"));
    QCOMPARE(defaults->fieldText("organization_plan", "ansvarlig_for_sikkerhet"), QStringLiteral("Per"));
    defaults->setFieldText("organization_plan", "ansvarlig_for_sikkerhet", QStringLiteral(" Kari "));
    QCOMPARE(defaults->fieldText("notification_plan", "lfs_phone"), QStringLiteral(" Kari "));
    defaults->setFieldText("vek_plan", "kpi", QStringLiteral("  Null skader \n"));
    // Choosing the LBU loads that scope with an empty LPG, and choosing the LPG then loads the
    // narrower scope. The test waits out each load so the two GETs come in order.
    defaults->chooseLbu(QStringLiteral("GRNI"));
    QTRY_VERIFY(!defaults->loading());
    defaults->chooseLpg(QStringLiteral("4103"));
    QTRY_VERIFY(!defaults->loading());
    QCOMPARE(getsSince(fx.server, 0),
             QStringList({"/admin/vek-document-defaults?lbu=GRNI&lpg=", "/admin/vek-document-defaults?lbu=GRNI&lpg=4103"}));
    // The scope has nothing stored: every field is empty again.
    defaults->setFieldText("organization_plan", "ansvarlig_for_sikkerhet", QStringLiteral("LFS -"));
    defaults->setFieldText("vek_plan", "kpi", QStringLiteral("  Null skader \n"));

    fx.server.script("POST", "/admin/vek-document-defaults", postAnswer);
    const qsizetype before = fx.server.requests().size();
    await(defaults->saveDefaults());
    QCOMPARE(messages.last(), message);
    QVERIFY(!defaults->saving());
    QStringList sent;
    QByteArray firstBody;
    // Collects the method of every save request and checks that each body equals the first, so a
    // fallback PUT resends exactly what the POST carried.
    for (qsizetype i = before; i < fx.server.requests().size(); ++i) {
        const RecordedRequest &r = fx.server.requests().at(i);
        sent << QString::fromLatin1(r.method);
        if (firstBody.isEmpty())
            firstBody = r.body;
        QCOMPARE(r.body, firstBody); // the PUT repeats the POST's body
    }
    QCOMPARE(sent, methods);
    const Json body = Json::parse(firstBody.toStdString());
    QVERIFY(body["lbu"] == Json("GRNI"));
    QVERIFY(body["lpg"] == Json("4103"));
    const Json &documents = body["document_fields"];
    // The body carries all three documents and all ten organisation-plan fields, empty ones
    // included.
    QCOMPARE(int(documents.size()), 3);
    QCOMPARE(int(documents["organization_plan"].size()), 10);
    QVERIFY(documents["vek_plan"]["kpi"] == Json("  Null skader \n")); // untrimmed
    QVERIFY(documents["vek_plan"]["project_text"] == Json(""));         // empty ones too
    QVERIFY(documents["notification_plan"]["lfs_phone"] == Json("LFS -"));
}

// A scope chosen while a load runs ends with that scope's values, and "Lagre" waits for them.
void AdminAreasTest::defaultsScopeChangeDuringLoad()
{
    ServerFixture fx;
    fx.signIn(1);
    AdminScreenState state;
    AdminDocumentDefaultsArea *defaults = state.documentDefaults();
    // The first load answers late with an empty object, so the LBU is chosen while that load runs.
    fx.server.script("GET", "/admin/vek-document-defaults", slow(StandinResponse::json(Json::object()), 300));
    defaults->enter();
    QVERIFY(defaults->loading());
    defaults->chooseLbu(QStringLiteral("GRLU"));
    await(defaults->saveDefaults()); // refused while loading
    QCOMPARE(fx.server.requestsTo("POST", "/admin/vek-document-defaults").size(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!defaults->loading(), 10000);
    // Two GETs: the first for the empty scope from enter, the second for GRLU chosen during it.
    QCOMPARE(getsSince(fx.server, 0),
             QStringList({"/admin/vek-document-defaults?lbu=&lpg=", "/admin/vek-document-defaults?lbu=GRLU&lpg="}));
    // GRLU holds the organisation plan's person, which "LFS" takes over from its placeholder.
    QCOMPARE(defaults->fieldText("organization_plan", "ansvarlig_for_sikkerhet"), QStringLiteral("Gunnar Lund"));
    QCOMPARE(defaults->fieldText("notification_plan", "lfs_phone"), QStringLiteral("Gunnar Lund"));
    QCOMPARE(defaults->lpgChoices().first(), QStringLiteral("Alle LPG"));

    // A failing reload of the same scope reports the fixed failure text and leaves the fields as
    // they were.
    fx.server.script("GET", "/admin/vek-document-defaults", StandinResponse::detail(QStringLiteral("x"), 500));
    Messages messages(state);
    await(defaults->loadDefaults());
    QCOMPARE(messages.last(), QStringLiteral("Kunne ikke hente VEK-dokument defaults."));
    QCOMPARE(defaults->fieldText("notification_plan", "lfs_phone"), QStringLiteral("Gunnar Lund"));
    // The fields still hold this scope's texts: they may be stored.
    QVERIFY(defaults->canSave());
    QVERIFY(defaults->notLoadedText().isEmpty());

    // Another scope whose load fails: the fields hold GRLU's texts, which must never be stored as
    // that scope's, until a load of it succeeds.
    fx.server.script("GET", "/admin/vek-document-defaults", StandinResponse::detail(QStringLiteral("x"), 500));
    defaults->chooseLpg(QStringLiteral("4101"));
    QTRY_VERIFY_WITH_TIMEOUT(!defaults->loading(), 10000);
    QCOMPARE(messages.last(), QStringLiteral("Kunne ikke hente VEK-dokument defaults."));
    QVERIFY(!defaults->canSave());
    QVERIFY(!defaults->notLoadedText().isEmpty());
    // The save is refused without a request. The failure message is emitted again and stays the
    // latest.
    await(defaults->saveDefaults());
    QCOMPARE(fx.server.requestsTo("POST", "/admin/vek-document-defaults").size(), 0);
    QCOMPARE(messages.last(), QStringLiteral("Kunne ikke hente VEK-dokument defaults."));
    // The reload now gets the server's normal answer, and saving is allowed again.
    await(defaults->loadDefaults());
    QVERIFY(defaults->canSave());
    await(defaults->saveDefaults());
    QCOMPARE(fx.server.requestsTo("POST", "/admin/vek-document-defaults").size(), 1);
    // The one POST is stored for LPG 4101, the scope that was finally loaded.
    QVERIFY(fx.server.requestsTo("POST", "/admin/vek-document-defaults").last().json()["lpg"] == Json("4101"));
}

// ---- notices ----------------------------------------------------------------------------------------

void AdminAreasTest::sendNotice_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("rows"); // "name|url" per row
    QTest::addColumn<QString>("sent");     // the POST body, "" when nothing is sent
    QTest::addColumn<QString>("message");
    // The links check reports this text when a row has only one of its two fields filled.
    const QString links = QStringLiteral("Fyll ut både navn på lenke og URL.");
    // The title and body are checked before the link rows, so a blank title is reported even
    // though the row is also half filled.
    QTest::newRow("blank title first, before a half row")
        << "   " << "Tekst" << QStringList{"Navn|"} << "" << "Fyll ut tittel og meldingstekst.";
    QTest::newRow("a half row, other rows complete")
        << "T" << "B" << QStringList{"A|https://a.no", "|https://b.no"} << "" << links;
    QTest::newRow("another scheme refused")
        << "T" << "B" << QStringList{"Fil|file:///etc/passwd"} << "" << "Lenken må starte med http://, https:// eller mailto:.";
    QTest::newRow("no scheme refused") << "T" << "B" << QStringList{"Web|www.rezed.no"} << ""
                                       << "Lenken må starte med http://, https:// eller mailto:.";
    // The title and body are trimmed. A row whose fields are only blanks is dropped, giving an
    // empty message_links array, and the single-link and target fields go out empty.
    QTest::newRow("blank rows: an empty list")
        << " Ny rutine " << " Les den. " << QStringList{" | "}
        << R"x({"title":"Ny rutine","body":"Les den.","link_title":"","link_url":"","link_url_encoded":"","message_links":[],"target_lbu":"","target_product_group":""})x"
        << "Varsel sendt til brukerne.";
    // Link titles are trimmed and a fully empty row is skipped, keeping row order. The url field
    // is left empty, so only encoded_url carries the address.
    QTest::newRow("two links in row order, encoded only")
        << "T" << "B" << QStringList{" HMS | https://rezed.no/hms ", "|", "Post|mailto:hms@rezed.no"}
        << R"x({"title":"T","body":"B","link_title":"","link_url":"","link_url_encoded":"","message_links":[{"title":"HMS","url":"","encoded_url":"aHR0cHM6Ly9yZXplZC5uby9obXM="},{"title":"Post","url":"","encoded_url":"bWFpbHRvOmhtc0ByZXplZC5ubw=="}],"target_lbu":"","target_product_group":""})x"
        << "Varsel sendt til brukerne.";
}

void AdminAreasTest::sendNotice()
{
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QStringList, rows);
    QFETCH(QString, sent);
    QFETCH(QString, message);
    ServerFixture fx;
    fx.signIn(1);
    AdminScreenState state;
    Messages messages(state);
    AdminNoticesArea *notices = state.notices();
    notices->setTitle(title);
    notices->setBody(body);
    // The form starts with one link row, so an extra row is added only from the second entry on.
    // Each entry is split at '|' into name and URL.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            notices->addLink();
        notices->setLinkTitle(int(i), rows.at(i).section(u'|', 0, 0));
        notices->setLinkUrl(int(i), rows.at(i).section(u'|', 1));
    }
    const qsizetype before = fx.server.requests().size();
    await(notices->sendMessage());
    QCOMPARE(messages.last(), message);
    const QStringList writes = writesSince(fx.server, before);
    // value(0) is empty when nothing was written, which matches rows that expect no POST.
    QCOMPARE(writes.value(0), sent.isEmpty() ? QString() : QStringLiteral("POST /admin/messages ") + sent);
    if (sent.isEmpty()) {
        QCOMPARE(notices->title(), title); // nothing is lost
        QCOMPARE(notices->links().size(), rows.size());
    } else {
        // The form starts over and the list is read again.
        QCOMPARE(notices->title(), QString());
        QCOMPARE(notices->links().size(), 1);
        QCOMPARE(getsSince(fx.server, before), QStringList{"/admin/messages"});
    }
    QVERIFY(!notices->sending());
}

void AdminAreasTest::noticeFormAndDelete()
{
    ServerFixture fx;
    fx.signIn(1);
    AdminScreenState state;
    Messages messages(state);
    AdminNoticesArea *notices = state.notices();

    // A BU change always resets the production group, also to a list that holds the same code.
    notices->chooseLbu(QStringLiteral("GRNI"));
    // The group is chosen under GRNI. The switch to GRPA must drop it even though GRPA also lists
    // 4101.
    notices->chooseProductGroup(QStringLiteral("4101"));
    notices->chooseLbu(QStringLiteral("GRPA"));
    QCOMPARE(notices->targetProductGroup(), QStringLiteral("Alle Production Group"));
    // 4101 is chosen again under GRPA, so the sends below carry it as the target.
    notices->chooseProductGroup(QStringLiteral("4101"));

    // Rows: the only one is emptied; of three, the second goes.
    notices->setLinkTitle(0, QStringLiteral("A"));
    // Removing the only row leaves one empty row rather than none.
    notices->removeLink(0);
    QCOMPARE(notices->links().size(), 1);
    QCOMPARE(notices->links().first().title, QString());
    notices->addLink();
    notices->addLink();
    for (int i = 0; i < 3; ++i)
        notices->setLinkTitle(i, QString::number(i));
    // Of rows "0", "1" and "2", removing index 1 leaves "0" and "2", so "2" is now at index 1.
    notices->removeLink(1);
    QCOMPARE(notices->links().size(), 2);
    QCOMPARE(notices->links().at(1).title, QStringLiteral("2"));

    // A refused send keeps everything; the server's text is shown.
    notices->setTitle(QStringLiteral("Til GRPA"));
    notices->setBody(QStringLiteral("Tekst"));
    // Removing both rows leaves the single empty row, so the send has no links to check.
    notices->removeLink(0);
    notices->removeLink(0);
    fx.server.script("POST", "/admin/messages", StandinResponse::detail(QStringLiteral("Ugyldig mottaker."), 422));
    await(notices->sendMessage());
    // A 422 shows the failure prefix followed by the server's detail, and the chosen targets are
    // kept.
    QCOMPARE(messages.last(), QStringLiteral("Kunne ikke sende varsel: Ugyldig mottaker."));
    QCOMPARE(notices->targetLbu(), QStringLiteral("GRPA"));
    // The second send gets the server's normal answer and carries the kept targets. On success the
    // LBU goes back to all.
    await(notices->sendMessage());
    const Json posted = fx.server.requestsTo("POST", "/admin/messages").last().json();
    QVERIFY(posted["target_lbu"] == Json("GRPA"));
    QVERIFY(posted["target_product_group"] == Json("4101"));
    QCOMPARE(notices->targetLbu(), QStringLiteral("Alle LBU"));

    // The list: pills as the server wrote the notice.
    QVariantMap first;
    // Finds the row of the notice just sent by its title. Its pills must show the BU it was sent
    // to.
    for (const QVariant &row : notices->noticeRows()) {
        if (row.toMap().value("title") == QStringLiteral("Til GRPA"))
            first = row.toMap();
    }
    QVERIFY(first.value("pills").toStringList().contains(QStringLiteral("BU: GRPA")));
    bool sawAll = false;
    // Some notice in the server's list is addressed to every BU, and its pill reads "BU: Alle".
    for (const QVariant &row : notices->noticeRows())
        sawAll = sawAll || row.toMap().value("pills").toStringList().contains(QStringLiteral("BU: Alle"));
    QVERIFY(sawAll);
    const qint64 id = first.value("id").toLongLong();
    QCOMPARE(notices->deleteQuestion(id), QStringLiteral("Vil du slette varselet \"Til GRPA\"?"));
    const qsizetype count = notices->notices().size();
    // Deleting removes exactly one notice from the area's list.
    await(notices->deleteMessage(id));
    QCOMPARE(messages.last(), QStringLiteral("Varsel slettet."));
    QCOMPARE(notices->notices().size(), count - 1);
    // Id 9999 is unknown to the server. The delete fails, and deletingIdValue goes back to -1,
    // meaning no delete is running.
    await(notices->deleteMessage(9999));
    QCOMPARE(messages.last(), QStringLiteral("Kunne ikke slette varselet."));
    QCOMPARE(notices->deletingIdValue(), -1);
}

// ---- the page through the route table ---------------------------------------------------------------

void AdminAreasTest::pageAreas()
{
    ServerFixture fx;
    fx.signIn(1);
    // The platform services queue the file the next pick returns and record each pick call with
    // its filters.
    FakePlatformServices platform;
    PageHarness h;
    h.navigator()->openNamed(QStringLiteral("/admin"));
    QVERIFY(h.waitForPage(QStringLiteral("AdminScreen")));
    auto *state = h.currentPage()->findChild<AdminScreenState *>();
    QVERIFY(state);
    QTRY_VERIFY(!state->users()->loadingUsers());

    state->setTab(admin::AbraArea);
    QTRY_VERIFY(h.isShown(QStringLiteral("abraRow_4")));
    QVERIFY(!h.isEnabled(QStringLiteral("abraImportMetadataButton")));
    QVERIFY(!h.isEnabled(QStringLiteral("deleteAllAbrasButton")));
    shot(h, QStringLiteral("admin-abra"), 500);
    h.typeInto(QStringLiteral("abraSearchField"), QStringLiteral("ingen slik"));
    QTRY_VERIFY(h.isShown(QStringLiteral("noAbraMatches")));
    // The field's text and the area's search are cleared separately, so the rows come back before
    // the import.
    h.find(QStringLiteral("abraSearchField"))->setProperty("text", QString());
    state->abra()->setSearch(QString());

    // The import dialog through its controls.
    QTemporaryDir dir;
    const QString path = workbook(dir, QStringLiteral("ABRA_graving.xlsx"));
    h.click(QStringLiteral("newAbraButton"));
    QTRY_VERIFY(h.isShown(QStringLiteral("abraImportRun"), false));
    // Running the import with no file shows the error inside the dialog.
    h.click(QStringLiteral("abraImportRun"));
    QTRY_COMPARE(h.text(QStringLiteral("abraImportMessage")), QStringLiteral("Velg én ABRA-fil."));
    // The queued path is what the pick button below returns.
    platform.pickedFiles.enqueue({path});
    h.click(QStringLiteral("abraImportPickButton"));
    QTRY_COMPARE(state->abra()->importPath(), path);
    QCOMPARE(platform.pickCalls.last().nameFilters, QStringList{"ABRA-filer (*.xlsx *.xls)"});
    // Clicking the 4103 chip adds it to the default 4101, so the PUT carries "4101, 4103".
    h.click(QStringLiteral("abraImportLpg_4103"));
    shot(h, QStringLiteral("admin-abra-import"));
    h.click(QStringLiteral("abraImportRun"));
    QTRY_COMPARE(h.snackBarText(), QStringLiteral("ABRA er importert og metadata lagret."));
    QTRY_VERIFY(!h.isShown(QStringLiteral("abraImportRun"), false));
    QVERIFY(fx.server.requestsTo("PUT", "/admin/abras/101").last().json()["lpg"] == Json("4101, 4103"));
    QTRY_VERIFY(h.isShown(QStringLiteral("abraResultBox")));

    state->setTab(admin::StatisticsArea);
    QTRY_VERIFY(h.isShown(QStringLiteral("abraStatisticsCard")));
    QVERIFY(h.isShown(QStringLiteral("documentStatisticsCard")));
    QVERIFY(h.isShown(QStringLiteral("usedAbraCard_2")));
    state->statistics()->toggleExpanded(QStringLiteral("Arbeid i høyden"));
    // "Slett" on a used ABRA asks in the page's dialog, with the ABRA area not shown.
    h.click(QStringLiteral("usedAbraDeleteButton"));
    QObject *question = h.currentPage()->findChild<QObject *>(QStringLiteral("adminQuestion"));
    QVERIFY(question);
    QTRY_VERIFY(question->property("opened").toBool());
    h.click(QStringLiteral("confirmDialogCancel"));
    QTRY_VERIFY(!question->property("visible").toBool());
    // Cancelling sends no DELETE for either used ABRA.
    QCOMPARE(fx.server.requestsTo("DELETE", "/admin/abras/4").size() + fx.server.requestsTo("DELETE", "/admin/abras/2").size(), 0);
    shot(h, QStringLiteral("admin-statistics"));
    shot(h, QStringLiteral("admin-statistics-2"), 1500);
    shot(h, QStringLiteral("admin-statistics-3"), 3000);

    state->setTab(admin::NoticesArea);
    QTRY_VERIFY(h.isShown(QStringLiteral("sentNoticesCard")));
    QTRY_VERIFY(!state->notices()->loading());
    h.typeInto(QStringLiteral("noticeTitleField"), QStringLiteral("Strømbrudd"));
    h.click(QStringLiteral("addNoticeLinkButton"));
    QTRY_VERIFY(h.isShown(QStringLiteral("noticeLinkRow_1")));
    shot(h, QStringLiteral("admin-notices"));
    // Only the title is filled, so the send is refused with the title-and-body text.
    h.click(QStringLiteral("sendNoticeButton"));
    QTRY_COMPARE(h.snackBarText(), QStringLiteral("Fyll ut tittel og meldingstekst."));

    state->setTab(admin::DocumentDefaultsArea);
    QTRY_VERIFY(h.isShown(QStringLiteral("defaultsDocument_organization_plan")));
    QTRY_COMPARE(h.text(QStringLiteral("defaultsField_organization_plan_prosjektleder")), QStringLiteral("Ola Nordmann"));
    // Text typed into the notification plan's field is mirrored into the organisation plan's
    // field. The check uses endsWith, and then requires both fields to show the same text.
    h.typeInto(QStringLiteral("defaultsField_notification_plan_lfs_phone"), QStringLiteral(" Nina"));
    QTRY_VERIFY(h.text(QStringLiteral("defaultsField_organization_plan_ansvarlig_for_sikkerhet")).endsWith(" Nina"));
    QCOMPARE(h.text(QStringLiteral("defaultsField_notification_plan_lfs_phone")),
             h.text(QStringLiteral("defaultsField_organization_plan_ansvarlig_for_sikkerhet")));
    shot(h, QStringLiteral("admin-document-defaults"));
    shot(h, QStringLiteral("admin-document-defaults-2"), 1500);
}

// Typing goes on while the rows around the field change, and a field shows what still filters the
// list after the area is left and entered again.
void AdminAreasTest::fieldsKeepWhatIsTyped()
{
    ServerFixture fx;
    fx.signIn(1);
    FakePlatformServices platform;
    PageHarness h;
    h.navigator()->openNamed(QStringLiteral("/admin"));
    QVERIFY(h.waitForPage(QStringLiteral("AdminScreen")));
    auto *state = h.currentPage()->findChild<AdminScreenState *>();
    QVERIFY(state);

    // "Varsler": every keystroke changes the link rows; the field keeps its focus and its row.
    state->setTab(admin::NoticesArea);
    QTRY_VERIFY(h.isShown(QStringLiteral("noticeLinkTitle_0")));
    // The row item is kept so the test can check that typing and adding rows leave the same item
    // in place.
    QQuickItem *row = h.find(QStringLiteral("noticeLinkRow_0"));
    h.typeInto(QStringLiteral("noticeLinkTitle_0"), QStringLiteral("Kart"));
    h.typeInto(QStringLiteral("noticeLinkUrl_0"), QStringLiteral("https://kart.no"));
    h.click(QStringLiteral("addNoticeLinkButton"));
    QTRY_VERIFY(h.isShown(QStringLiteral("noticeLinkRow_1")));
    h.typeInto(QStringLiteral("noticeLinkTitle_1"), QStringLiteral("Plan"));
    QCOMPARE(h.find(QStringLiteral("noticeLinkRow_0")), row);
    QCOMPARE(state->notices()->links().size(), 2);
    QCOMPARE(state->notices()->links().at(0).title, QStringLiteral("Kart"));
    QCOMPARE(state->notices()->links().at(0).url, QStringLiteral("https://kart.no"));
    QCOMPARE(state->notices()->links().at(1).title, QStringLiteral("Plan"));
    // The first row goes; the second keeps its field and what it holds.
    h.click(QStringLiteral("removeNoticeLink_0"));
    QTRY_COMPARE(state->notices()->links().size(), 1);
    // After the first row goes, index 0 shows the former second row's text.
    QTRY_COMPARE(h.text(QStringLiteral("noticeLinkTitle_0")), QStringLiteral("Plan"));

    // "ABRA": the search still shown after another area.
    state->setTab(admin::AbraArea);
    QTRY_VERIFY(h.isShown(QStringLiteral("abraRow_4")));
    // The trailing blank stays in the field while the search matches nothing. After leaving the
    // area and entering it again, the field shows the same text, blank included.
    h.typeInto(QStringLiteral("abraSearchField"), QStringLiteral("ingen slik "));
    QTRY_VERIFY(h.isShown(QStringLiteral("noAbraMatches")));
    state->setTab(admin::NoticesArea);
    QTRY_VERIFY(h.isShown(QStringLiteral("noticeLinkTitle_0")));
    state->setTab(admin::AbraArea);
    QTRY_VERIFY(h.isShown(QStringLiteral("noAbraMatches")));
    QCOMPARE(h.text(QStringLiteral("abraSearchField")), QStringLiteral("ingen slik "));
}

VEK_TEST_MAIN(AdminAreasTest)
#include "tst_admin_areas.moc"
