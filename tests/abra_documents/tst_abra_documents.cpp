#include "TestSupport.h"

#include "config/Durations.h"
#include "models/Abra.h"
#include "models/JobDocuments.h"
#include "models/ListReaders.h"
#include "services/jobs/AbraApi.h"
#include "services/net/ApiException.h"
#include "services/auth/AuthSession.h"
#include "services/documents/DocumentsApi.h"

#include <QElapsedTimer>
#include <QGuiApplication>

Q_DECLARE_METATYPE(vek::test::StandinResponse)

using namespace vek;
using namespace vek::test;

namespace {

QString cp(std::initializer_list<char16_t> units)
{
    return QString(reinterpret_cast<const QChar *>(units.begin()), qsizetype(units.size()));
}

QString compact(const Json &value)
{
    return QString::fromUtf8(json::compact(value));
}

// Reads text as JSON with reader and gives back the compact JSON of what it made, or the kind of
// error it raised.
template<typename Reader>
QString readVia(const QString &text, Reader reader)
{
    try {
        return compact(reader(json::parse(text.toUtf8())));
    } catch (const JsonTypeError &) {
        return QStringLiteral("JsonTypeError");
    } catch (const std::exception &e) {
        return QStringLiteral("other: ") + QString::fromUtf8(e.what());
    }
}

QString pointsText(const QList<SignaturePoint> &points)
{
    QStringList parts;
    for (const SignaturePoint &p : points)
        parts << (p ? QStringLiteral("(%1,%2)").arg(p->x()).arg(p->y()) : QStringLiteral("-"));
    return parts.join(QLatin1Char(' '));
}

QString titles(const QList<AbraSummary> &list)
{
    QStringList out;
    for (const AbraSummary &a : list)
        out << a.title;
    return out.join(QLatin1Char('|'));
}

const QString kOne = QStringLiteral("[{\"id\":1,\"title\":\"Gammel\"}]");

} // namespace

class AbraDocumentsTest : public QObject
{
    Q_OBJECT
private slots:
    void init();

    // ABRA models
    void decodeText_data();
    void decodeText();
    void decodeTextAgreesWithPlainPasses_data();
    void decodeTextAgreesWithPlainPasses();
    void normalizeRiskLevel_data();
    void normalizeRiskLevel();
    void summaryReading_data();
    void summaryReading();
    void itemReading_data();
    void itemReading();
    void itemTexts_data();
    void itemTexts();
    void detailReading_data();
    void detailReading();
    void importResultReading_data();
    void importResultReading();

    // AbraApi
    void fetchesRepairedLibraryFromServer();
    void retryRules_data();
    void retryRules();
    void retryWaitsGrowAndAreScaled();
    void unreachableServerIsNotRetried();
    void listFallsBackToLastGood_data();
    void listFallsBackToLastGood();
    void emptyLastGoodListIsNoFallback();
    void detailFallsBackPerId();
    void adminOperations();
    void adminOperationsAreNotRetried();

    // Document models
    void folderReading_data();
    void folderReading();
    void fileReading_data();
    void fileReading();
    void fileKinds_data();
    void fileKinds();
    void listingReading_data();
    void listingReading();
    void listingRoundTrip();
    void signatureReading_data();
    void signatureReading();

    // DocumentsApi
    void documentRequests_data();
    void documentRequests();
    void documentAnswersMustBeObjects_data();
    void documentAnswersMustBeObjects();
    void psiListSkipsNonObjectsButFailsOnBrokenEntry();
    void downloadErrorAndBytes();
    void psiPdfHasLongerTimeOut();
    void folderTreeWorkflow();
};

void AbraDocumentsTest::init()
{
    AbraApi::clearCaches();
    durations::setScale(0.01);
}

// ---------------------------------------------------------------------------------------------
// ABRA models

void AbraDocumentsTest::decodeText_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ae") << cp({'v', 0xC3, 0xA6, 'r'}) << QStringLiteral("vær");
    QTest::newRow("oe, trailing blank") << (QStringLiteral("H") + cp({0xC3, 0xB8}) + QStringLiteral("yde "))
                                        << QStringLiteral("Høyde");
    QTest::newRow("aa") << cp({'p', 0xC3, 0xA5}) << QStringLiteral("på");
    QTest::newRow("AE OE AA") << cp({0xC3, 0x86, 0xC3, 0x98, 0xC3, 0x85}) << QStringLiteral("ÆØÅ");
    QTest::newRow("twice broken oe") << cp({0xC3, 0x0192, 0xC2, 0xB8}) << QStringLiteral("ø");
    QTest::newRow("twice broken ae aa") << cp({0xC3, 0x0192, 0xC2, 0xA6, 0xC3, 0x0192, 0xC2, 0xA5})
                                        << QStringLiteral("æå");
    QTest::newRow("twice broken capitals") << cp({0xC3, 0x0192, 0xC2, 0x86, 0xC3, 0x0192, 0xC2, 0x98, 0xC3, 0x0192, 0xC2, 0x85})
                                           << QStringLiteral("ÆØÅ");
    QTest::newRow("twice broken AE via euro") << cp({0xC3, 0x0192, 0xE2, 0x20AC, 0xA0}) << QStringLiteral("Æ");
    QTest::newRow("twice broken OE via tilde") << cp({0xC3, 0x0192, 0x02DC, 0x0153}) << QStringLiteral("Ø");
    QTest::newRow("twice broken AA via euro") << cp({0xC3, 0x0192, 0xE2, 0x20AC, 0xA6}) << QStringLiteral("Å");
    QTest::newRow("en dash") << cp({'a', 0xC3, 0xA2, 0xE2, 0x201A, 0xAC, 0x201C, 'b'}) << cp({'a', 0x2013, 'b'});
    QTest::newRow("em dash") << cp({0xC3, 0xA2, 0xE2, 0x201A, 0xAC, 0x201D}) << cp({0x2014});
    QTest::newRow("en dash via quote") << cp({0xC3, 0xA2, 0xE2, 0x201A, 0xAC, '"'}) << cp({0x2013});
    QTest::newRow("apostrophes") << cp({0xC3, 0xA2, 0xE2, 0x201A, 0xAC, 0x02DC, 0xC3, 0xA2, 0xE2, 0x201A, 0xAC, 0x2122})
                                 << QStringLiteral("''");
    QTest::newRow("quotation marks") << cp({0xC3, 0xA2, 0xE2, 0x201A, 0xAC, 0x0153, 'x', 0xC3, 0xA2, 0xE2, 0x201A, 0xAC, 0x9D})
                                     << QStringLiteral("\"x\"");
    QTest::newRow("A nbsp B") << cp({'A', 0xC2, 0xA0, 'B'}) << QStringLiteral("A B");
    QTest::newRow("stray A-circumflex removed") << cp({'1', 0xC2, '0'}) << QStringLiteral("10");
    QTest::newRow("removal joins, second pass repairs") << cp({'h', 0xC3, 0xC2, 0xB8, 'y'}) << QStringLiteral("høy");
    QTest::newRow("forh?yet") << QStringLiteral("forh?yet risiko") << QStringLiteral("forhøyet risiko");
    QTest::newRow("h?ndverkt?y") << QStringLiteral("h?ndverkt?y") << QStringLiteral("håndverktøy");
    QTest::newRow("Verkt?y verkt?y") << QStringLiteral("Verkt?y og verkt?y") << QStringLiteral("Verktøy og verktøy");
    QTest::newRow("Operat?ren operat?ren") << QStringLiteral("Operat?ren/operat?ren") << QStringLiteral("Operatøren/operatøren");
    QTest::newRow("other question mark kept") << QStringLiteral("Hvorfor?") << QStringLiteral("Hvorfor?");
    QTest::newRow("sound text only trimmed") << QStringLiteral("\t Løfte  ") << QStringLiteral("Løfte");
    QTest::newRow("empty") << QString() << QString();
}

void AbraDocumentsTest::decodeText()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(abra::decodeText(input), expected);
}

namespace {

// The repair table written out once more, applied the plain way: every row, three passes, no
// shortcut. The decoder's scans must never change what this gives.
const QList<QPair<QString, QString>> &repairPairs()
{
    static const QList<QPair<QString, QString>> pairs = {
        {cp({0xC3, 0xA6}), QStringLiteral("æ")}, {cp({0xC3, 0xB8}), QStringLiteral("ø")},
        {cp({0xC3, 0xA5}), QStringLiteral("å")}, {cp({0xC3, 0x86}), QStringLiteral("Æ")},
        {cp({0xC3, 0x98}), QStringLiteral("Ø")}, {cp({0xC3, 0x85}), QStringLiteral("Å")},
        {cp({0xC3, 0x0192, 0xC2, 0xA6}), QStringLiteral("æ")}, {cp({0xC3, 0x0192, 0xC2, 0xB8}), QStringLiteral("ø")},
        {cp({0xC3, 0x0192, 0xC2, 0xA5}), QStringLiteral("å")}, {cp({0xC3, 0x0192, 0xC2, 0x86}), QStringLiteral("Æ")},
        {cp({0xC3, 0x0192, 0xC2, 0x98}), QStringLiteral("Ø")}, {cp({0xC3, 0x0192, 0xC2, 0x85}), QStringLiteral("Å")},
        {cp({0xC3, 0x0192, 0xE2, 0x20AC, 0xA0}), QStringLiteral("Æ")},
        {cp({0xC3, 0x0192, 0x02DC, 0x0153}), QStringLiteral("Ø")},
        {cp({0xC3, 0x0192, 0xE2, 0x20AC, 0xA6}), QStringLiteral("Å")},
        {cp({0xC3, 0xA2, 0xE2, 0x201A, 0xAC, 0x201C}), cp({0x2013})},
        {cp({0xC3, 0xA2, 0xE2, 0x201A, 0xAC, 0x201D}), cp({0x2014})},
        {cp({0xC3, 0xA2, 0xE2, 0x201A, 0xAC, 0x22}), cp({0x2013})},
        {cp({0xC3, 0xA2, 0xE2, 0x201A, 0xAC, 0x02DC}), QStringLiteral("'")},
        {cp({0xC3, 0xA2, 0xE2, 0x201A, 0xAC, 0x2122}), QStringLiteral("'")},
        {cp({0xC3, 0xA2, 0xE2, 0x201A, 0xAC, 0x0153}), QStringLiteral("\"")},
        {cp({0xC3, 0xA2, 0xE2, 0x201A, 0xAC, 0x9D}), QStringLiteral("\"")},
        {cp({0xC2, 0xA0}), QStringLiteral(" ")}, {cp({0xC2}), QString()},
        {QStringLiteral("forh?yet"), QStringLiteral("forhøyet")},
        {QStringLiteral("h?ndverkt?y"), QStringLiteral("håndverktøy")},
        {QStringLiteral("Verkt?y"), QStringLiteral("Verktøy")}, {QStringLiteral("verkt?y"), QStringLiteral("verktøy")},
        {QStringLiteral("Operat?ren"), QStringLiteral("Operatøren")},
        {QStringLiteral("operat?ren"), QStringLiteral("operatøren")},
    };
    return pairs;
}

QString plainPasses(QString text)
{
    for (int pass = 0; pass < 3; ++pass) {
        for (const auto &[from, to] : repairPairs())
            text.replace(from, to);
    }
    return text.trimmed();
}

} // namespace

// Every pair alone, inside words, twice, after a stray U+00C2 that the removal joins on, and
// broken once more on top (its own U+00C3 read as U+00C3 U+0192 U+00C2).
void AbraDocumentsTest::decodeTextAgreesWithPlainPasses_data()
{
    QTest::addColumn<QString>("input");
    const QString twiceBrokenC3 = cp({0xC3, 0x0192, 0xC2});
    for (qsizetype row = 0; row < repairPairs().size(); ++row) {
        const QString from = repairPairs().at(row).first;
        const QString name = QStringLiteral("row %1").arg(row + 1);
        QTest::newRow(qPrintable(name + QStringLiteral(" alone"))) << from;
        QTest::newRow(qPrintable(name + QStringLiteral(" in words"))) << (QStringLiteral(" Arbeid ") + from + QStringLiteral("x ? ") + from);
        QTest::newRow(qPrintable(name + QStringLiteral(" after A-circumflex"))) << (cp({0xC2}) + from + cp({0xC3, 0xC2, 0xB8}));
        QString again = from;
        again.replace(cp({0xC3}), twiceBrokenC3);
        QTest::newRow(qPrintable(name + QStringLiteral(" broken again"))) << again;
    }
    QTest::newRow("every left text in a row") << [] {
        QString all;
        for (const auto &pair : repairPairs())
            all += pair.first;
        return all;
    }();
}

void AbraDocumentsTest::decodeTextAgreesWithPlainPasses()
{
    QFETCH(QString, input);
    QCOMPARE(abra::decodeText(input), plainPasses(input));
}

void AbraDocumentsTest::normalizeRiskLevel_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lav") << "lav" << "Lav";
    QTest::newRow("LOW") << "LOW" << "Lav";
    QTest::newRow("moderat") << "Moderat" << "Middels";
    QTest::newRow("middels") << "MIDDELS" << "Middels";
    QTest::newRow("medium with blanks") << "  medium " << "Middels";
    QTest::newRow("HØY") << "HØY" << "Høy";
    QTest::newRow("hoy") << "Hoy" << "Høy";
    QTest::newRow("high") << "high" << "Høy";
    QTest::newRow("broken Høy") << (QStringLiteral("H") + cp({0xC3, 0xB8}) + QStringLiteral("y")) << "Høy";
    QTest::newRow("unknown keeps case") << " Kritisk " << "Kritisk";
    QTest::newRow("empty") << "" << "";
}

void AbraDocumentsTest::normalizeRiskLevel()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(abra::normalizeRiskLevel(input), expected);
}

void AbraDocumentsTest::summaryReading_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    const auto all = [](const QString &title, int rows) {
        return QStringLiteral("{\"id\":1,\"title\":\"%1\",\"activity\":\"\",\"version\":\"\",\"source_file\":\"\","
                              "\"row_count\":%2,\"lbu\":\"\",\"lpg\":\"\",\"phase\":\"\"}")
            .arg(title)
            .arg(rows);
    };
    QTest::newRow("only id") << "{\"id\":1}" << all("", 0);
    QTest::newRow("id absent") << "{\"title\":\"x\"}" << "JsonTypeError";
    QTest::newRow("id null") << "{\"id\":null}" << "JsonTypeError";
    QTest::newRow("id text") << "{\"id\":\"1\"}" << "JsonTypeError";
    QTest::newRow("id floating") << "{\"id\":1.0}" << "JsonTypeError";
    QTest::newRow("not an object") << "[1]" << "JsonTypeError";
    QTest::newRow("title null") << "{\"id\":1,\"title\":null}" << all("", 0);
    QTest::newRow("title number") << "{\"id\":1,\"title\":3}" << all("3", 0);
    QTest::newRow("title truth") << "{\"id\":1,\"title\":true}" << all("true", 0);
    QTest::newRow("title object") << "{\"id\":1,\"title\":{\"a\":1}}" << all("{\\\"a\\\":1}", 0);
    QTest::newRow("title repaired") << QString::fromUtf8("{\"id\":1,\"title\":\"L\u00C3\u00B8ft \"}") << all("Løft", 0);
    QTest::newRow("row_count null") << "{\"id\":1,\"row_count\":null}" << all("", 0);
    QTest::newRow("row_count") << "{\"id\":1,\"row_count\":4}" << all("", 4);
    QTest::newRow("row_count text") << "{\"id\":1,\"row_count\":\"4\"}" << "JsonTypeError";
    QTest::newRow("row_count floating") << "{\"id\":1,\"row_count\":4.0}" << "JsonTypeError";
    QTest::newRow("all keys, written in order")
        << "{\"phase\":\"P\",\"lpg\":\"Elektro, VVS\",\"lbu\":\"LBU1;LBU2\",\"row_count\":2,\"source_file\":\"a.xlsx\","
           "\"version\":2,\"activity\":\"Akt\",\"title\":\"T\",\"id\":9}"
        << "{\"id\":9,\"title\":\"T\",\"activity\":\"Akt\",\"version\":\"2\",\"source_file\":\"a.xlsx\",\"row_count\":2,"
           "\"lbu\":\"LBU1;LBU2\",\"lpg\":\"Elektro, VVS\",\"phase\":\"P\"}";
}

void AbraDocumentsTest::summaryReading()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(readVia(input, [](const Json &j) { return AbraSummary::fromJson(j).toJson(); }), expected);
}

void AbraDocumentsTest::itemReading_data()
{
    QTest::addColumn<QString>("input");  // the members after "id":1
    QTest::addColumn<QString>("expected"); // parent|row|hazard|initial|mitigation|residual, or TypeError
    QTest::newRow("defaults") << "" << "0|0||||";
    QTest::newRow("id absent") << "-" << "JsonTypeError";
    QTest::newRow("parent_id") << ",\"parent_id\":3" << "3|0||||";
    QTest::newRow("abraId alone") << ",\"abraId\":5" << "5|0||||";
    QTest::newRow("parent_id null, abra_id") << ",\"parent_id\":null,\"abra_id\":6" << "6|0||||";
    QTest::newRow("first present wins") << ",\"abraId\":8,\"parentId\":7" << "7|0||||";
    QTest::newRow("parent_id text") << ",\"parent_id\":\"5\"" << "JsonTypeError";
    QTest::newRow("later key of wrong kind unread") << ",\"parent_id\":2,\"abraId\":\"x\"" << "2|0||||";
    QTest::newRow("rowIndex") << ",\"rowIndex\":4" << "0|4||||";
    QTest::newRow("row_index floating") << ",\"row_index\":4.5" << "JsonTypeError";
    QTest::newRow("risk for hazard") << ",\"risk\":\"Fall\"" << "0|0|Fall|||";
    QTest::newRow("empty hazard is present") << ",\"hazard\":\"\",\"risk\":\"Fall\"" << "0|0||||";
    QTest::newRow("hazard number") << ",\"hazard\":12" << "0|0|12|||";
    QTest::newRow("action_text for mitigation") << ",\"mitigation\":null,\"action_text\":\"Sperr\"" << "0|0|||Sperr|";
    QTest::newRow("empty level falls to short key") << ",\"initial_risk_level\":\"\",\"initial_risk\":\"low\"" << "0|0||Lav||";
    QTest::newRow("blank level falls to short key") << ",\"residual_risk_level\":\"  \",\"residualRisk\":\"HIGH\"" << "0|0||||Høy";
    QTest::newRow("camel level key") << ",\"initialRiskLevel\":\"HØY\",\"initial_risk\":\"low\"" << "0|0||Høy||";
    QTest::newRow("unknown level kept") << ",\"residual_risk_level\":\"Kritisk\"" << "0|0||||Kritisk";
    QTest::newRow("level number") << ",\"initial_risk\":3" << "0|0||3||";
}

void AbraDocumentsTest::itemReading()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const QString text = input == "-" ? QStringLiteral("{\"step\":\"x\"}") : QStringLiteral("{\"id\":1") + input + "}";
    QString got;
    try {
        const AbraItem item = AbraItem::fromJson(json::parse(text.toUtf8()));
        got = QStringList{QString::number(item.parentId), QString::number(item.rowIndex), item.hazard, item.initialRisk,
                          item.mitigation, item.residualRisk}
                  .join('|');
    } catch (const JsonTypeError &) {
        got = QStringLiteral("JsonTypeError");
    }
    QCOMPARE(got, expected);
}

// Texts without a character the repair looks for are only trimmed; the others are repaired. Both
// readers (over a parsed tree and straight from the text) must give the same.
void AbraDocumentsTest::itemTexts_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");  // as the hazard
    QTest::addColumn<QString>("level"); // as the initial risk
    QTest::newRow("plain, blanks around") << " Sperr av  " << "Sperr av" << "Sperr av";
    QTest::newRow("sound Norwegian letters") << "Fall på glatt føre" << "Fall på glatt føre" << "Fall på glatt føre";
    QTest::newRow("sound level in capitals") << "HØY" << "HØY" << "Høy";
    QTest::newRow("level with tab") << "\tMedium" << "Medium" << "Middels";
    QTest::newRow("broken level") << cp({' ', 'h', 0xC3, 0xB8, 'y'}) << "høy" << "Høy";
    QTest::newRow("broken text") << cp({'L', 0xC3, 0xB8, 'f', 't'}) << "Løft" << "Løft";
    QTest::newRow("twice broken") << cp({0xC3, 0x0192, 0xC2, 0xA5, 'l'}) << "ål" << "ål";
    QTest::newRow("stray A-circumflex") << cp({'1', 0xC2, '0'}) << "10" << "10";
    QTest::newRow("A-tilde alone") << cp({'x', 0xC3}) << cp({'x', 0xC3}) << cp({'x', 0xC3});
    QTest::newRow("question mark word") << "verkt?y" << "verktøy" << "verktøy";
    QTest::newRow("other question mark") << "Lav?" << "Lav?" << "Lav?";
    QTest::newRow("no-break spaces around") << cp({0xA0, 'l', 'o', 'w', 0xA0}) << "low" << "Lav";
    QTest::newRow("byte order mark first") << cp({0xFEFF, 'L', 'A', 'V'}) << "LAV" << "Lav";
    QTest::newRow("letter outside ASCII") << cp({'l', 'o', 0x0175}) << cp({'l', 'o', 0x0175}) << cp({'l', 'o', 0x0175});
    QTest::newRow("long s is no s") << cp({'m', 'i', 'd', 'd', 'e', 'l', 0x017F}) << cp({'m', 'i', 'd', 'd', 'e', 'l', 0x017F})
                                    << cp({'m', 'i', 'd', 'd', 'e', 'l', 0x017F});
    QTest::newRow("known word inside longer text") << "lav risiko" << "lav risiko" << "lav risiko";
    QTest::newRow("only blanks") << "   " << "" << "";
}

void AbraDocumentsTest::itemTexts()
{
    QFETCH(QString, value);
    QFETCH(QString, text);
    QFETCH(QString, level);
    const Json item{{"id", 1}, {"hazard", json::toStd(value)}, {"initial_risk_level", json::toStd(value)}};
    const AbraItem fromTree = AbraItem::fromJson(item);
    QCOMPARE(fromTree.hazard, text);
    QCOMPARE(fromTree.initialRisk, level);
    const std::optional<AbraDetail> fromText = readAbraDetail(json::compact(Json{{"id", 2}, {"items", Json::array({item})}}));
    QVERIFY(fromText && fromText->items.size() == 1);
    QCOMPARE(fromText->items.first(), fromTree);
}

void AbraDocumentsTest::detailReading_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    const QString head = QStringLiteral("{\"id\":2,\"title\":\"\",\"activity\":\"\",\"version\":\"\",\"source_file\":\"\","
                                        "\"row_count\":0,\"lbu\":\"\",\"lpg\":\"\",\"phase\":\"\",\"items\":");
    QTest::newRow("items absent") << "{\"id\":2}" << head + "[]}";
    QTest::newRow("items null") << "{\"id\":2,\"items\":null}" << head + "[]}";
    QTest::newRow("items text") << "{\"id\":2,\"items\":\"x\"}" << "JsonTypeError";
    QTest::newRow("item not object") << "{\"id\":2,\"items\":[{\"id\":1},3]}" << "JsonTypeError";
    QTest::newRow("item without id") << "{\"id\":2,\"items\":[{\"step\":\"s\"}]}" << "JsonTypeError";
    QTest::newRow("items written with normalised levels")
        << QString::fromUtf8("{\"id\":2,\"items\":[{\"residual_risk\":\" lav \",\"id\":5,\"abraId\":2,\"rowIndex\":1,"
                             "\"step\":\"S\u00C3\u00A5\",\"task\":\"T\",\"risk\":\"R\",\"initialRiskLevel\":\"MEDIUM\","
                             "\"action_text\":\"M\"}]}")
        << head + QStringLiteral("[{\"id\":5,\"parent_id\":2,\"row_index\":1,\"step\":\"Så\",\"task\":\"T\",\"hazard\":\"R\","
                                 "\"initial_risk\":\"Middels\",\"mitigation\":\"M\",\"residual_risk\":\"Lav\"}]}");
}

void AbraDocumentsTest::detailReading()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(readVia(input, [](const Json &j) { return AbraDetail::fromJson(j).toJson(); }), expected);
}

void AbraDocumentsTest::importResultReading_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty object") << "{}" << "0 0 0 0 0 []";
    QTest::newRow("all") << "{\"imported\":1,\"updated\":2,\"skipped\":3,\"metadata_applied\":4,\"metadata_unmatched\":5,"
                            "\"errors\":[\"a\",7,null]}"
                         << "1 2 3 4 5 [a,7,null]";
    QTest::newRow("nulls") << "{\"imported\":null,\"errors\":null}" << "0 0 0 0 0 []";
    QTest::newRow("count floating") << "{\"skipped\":1.0}" << "JsonTypeError";
    QTest::newRow("count text") << "{\"metadata_applied\":\"1\"}" << "JsonTypeError";
    QTest::newRow("errors text") << "{\"errors\":\"x\"}" << "JsonTypeError";
}

void AbraDocumentsTest::importResultReading()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QString got;
    try {
        const AbraImportResult r = AbraImportResult::fromJson(json::parse(input.toUtf8()));
        got = QStringLiteral("%1 %2 %3 %4 %5 [%6]")
                  .arg(r.imported)
                  .arg(r.updated)
                  .arg(r.skipped)
                  .arg(r.metadataApplied)
                  .arg(r.metadataUnmatched)
                  .arg(r.errors.join(','));
    } catch (const JsonTypeError &) {
        got = QStringLiteral("JsonTypeError");
    }
    QCOMPARE(got, expected);
}

// ---------------------------------------------------------------------------------------------
// AbraApi

void AbraDocumentsTest::fetchesRepairedLibraryFromServer()
{
    ServerFixture fx;
    fx.signIn();
    AbraApi api;
    const QList<AbraSummary> list = await(api.fetchAbras());
    QCOMPARE(titles(list), QStringLiteral("Arbeid i høyden|Bruk av håndverktøy|Løfteoperasjoner med kran|Varmt arbeid"));
    QCOMPARE(list[0].lbu, QStringLiteral("LBU1;LBU2"));
    QCOMPARE(list[0].rowCount, 2);
    QCOMPARE(list[1].activity, QStringLiteral("Montasje inne"));
    QCOMPARE(list[1].version, QStringLiteral("2"));
    QCOMPARE(list[2].activity, QStringLiteral("Operatøren styrer lasten"));
    QCOMPARE(fx.server.lastRequest().target, QByteArray("/abras"));

    const AbraDetail detail = await(api.fetchAbraDetail(2));
    QCOMPARE(fx.server.lastRequest().target, QByteArray("/abras/2"));
    QCOMPARE(detail.items.size(), 2);
    const AbraItem &first = detail.items[0];
    QCOMPARE(first.parentId, 2);
    QCOMPARE(first.step, QStringLiteral("Klargjøring"));
    QCOMPARE(first.hazard, QStringLiteral("Kutt – skarpe kanter"));
    QCOMPARE(first.initialRisk, QStringLiteral("Høy"));
    QCOMPARE(first.mitigation, QStringLiteral("Bruk hansker"));
    QCOMPARE(first.residualRisk, QStringLiteral("Middels"));
    QCOMPARE(detail.items[1].residualRisk, QStringLiteral("Kritisk"));
    QCOMPARE(await(api.fetchAbraDetail(1)).items[0].initialRisk, QStringLiteral("Høy"));
}

void AbraDocumentsTest::retryRules_data()
{
    QTest::addColumn<QList<StandinResponse>>("answers"); // scripted in order; then the demo route
    QTest::addColumn<int>("attempts");
    QTest::addColumn<QString>("expected");

    const QString ok = QStringLiteral("ok: 4");
    const auto status = [](int s) { return StandinResponse::empty(s); };
    for (int s : {408, 429, 500, 502, 503, 504})
        QTest::addRow("%d retried, then ok", s) << QList<StandinResponse>{status(s)} << 2 << ok;
    QTest::newRow("503 twice, then ok") << QList<StandinResponse>{status(503), status(503)} << 3 << ok;
    QTest::newRow("503 three times") << QList<StandinResponse>{status(503), status(503), status(503)} << 3
                                     << "ApiException: Serverfeil (503).";
    QTest::newRow("last error raised") << QList<StandinResponse>{status(500), status(502), status(504)} << 3
                                       << "ApiException: Serverfeil (504).";
    QTest::newRow("404 at once") << QList<StandinResponse>{status(404)} << 1 << "ApiException: Serverfeil (404).";
    QTest::newRow("401 detail at once") << QList<StandinResponse>{StandinResponse::detail("Not authenticated", 401)} << 1
                                        << "ApiException: Not authenticated";
    QTest::newRow("detail naming a retried status") << QList<StandinResponse>{StandinResponse::detail("Serverfeil (503) hos leverandør", 400)}
                                                    << 2 << ok;
    QTest::newRow("status text case-sensitive") << QList<StandinResponse>{StandinResponse::detail("serverfeil (503)", 400)} << 1
                                                << "ApiException: serverfeil (503)";
    StandinResponse slow = StandinResponse::json(Json::array());
    // Past the client's 30 s (3 s in tests), which ends the attempt a clear second before the guard.
    slow.delayMs = 3500;
    QTest::newRow("client time-out at once") << QList<StandinResponse>{slow} << 1
                                             << "ApiException: Serveren bruker for lang tid. Prøv igjen om et lite øyeblikk.";
    QTest::newRow("row not an object at once") << QList<StandinResponse>{StandinResponse::json(Json::array({Json{{"id", 1}}, 2}))}
                                               << 1 << "JsonTypeError";
    QTest::newRow("id missing at once") << QList<StandinResponse>{StandinResponse::json(Json::array({Json{{"title", "x"}}}))} << 1
                                        << "JsonTypeError";
    QTest::newRow("answer not a list at once") << QList<StandinResponse>{StandinResponse::json(Json::object())} << 1
                                               << "ApiException: Uventet svar fra serveren.";
}

void AbraDocumentsTest::retryRules()
{
    QFETCH(QList<StandinResponse>, answers);
    QFETCH(int, attempts);
    QFETCH(QString, expected);
    ServerFixture fx;
    fx.signIn();
    // A single failing answer stands for every request, so that a late or resent request never
    // falls through to the demo data.
    const int times = answers.size() == 1 && !expected.startsWith(QLatin1String("ok")) ? -1 : 1;
    for (const StandinResponse &answer : answers)
        fx.server.script("GET", "/abras", answer, times);
    AbraApi api;
    QCOMPARE(outcome([&] { return QStringLiteral("ok: %1").arg(await(api.fetchAbras()).size()); }), expected);
    QCOMPARE(fx.server.requestsTo("GET", "/abras").size(), attempts);

    // The detail follows the same rules.
    AbraApi::clearCaches();
    fx.server.clearRequests();
    for (const StandinResponse &answer : answers) {
        StandinResponse forDetail = answer;
        if (expected == "JsonTypeError")
            forDetail = StandinResponse::json(Json{{"id", 1}, {"items", Json::array({1})}});
        else if (expected.contains("Uventet"))
            forDetail = StandinResponse::json(Json::array());
        fx.server.script("GET", "/abras/1", forDetail, times);
    }
    const QString detailExpected = expected == QLatin1String("ok: 4") ? QStringLiteral("ok: 2") : expected;
    QCOMPARE(outcome([&] { return QStringLiteral("ok: %1").arg(await(api.fetchAbraDetail(1)).items.size()); }), detailExpected);
    QCOMPARE(fx.server.requestsTo("GET", "/abras/1").size(), attempts);
}

void AbraDocumentsTest::retryWaitsGrowAndAreScaled()
{
    // A tenth of the real waits: 70 ms after the first attempt, 140 ms after the second. The gaps
    // between the requests are never shorter than the waits; the waits themselves are recorded, so a
    // busy machine, which only makes the gaps longer, cannot blur which wait came first.
    durations::setScale(0.1);
    ServerFixture fx;
    fx.signIn();
    QList<qint64> arrivals;
    QElapsedTimer clock;
    clock.start();
    connect(&fx.server, &StandinServer::requestReceived, this, [&] { arrivals << clock.nsecsElapsed(); });
    for (int i = 0; i < 3; ++i)
        fx.server.script("GET", "/abras", StandinResponse::empty(503));
    AbraApi api;
    WaitRecorder recorder;
    QCOMPARE(outcome([&] { return QString::number(await(api.fetchAbras()).size()); }),
             QStringLiteral("ApiException: Serverfeil (503)."));
    QCOMPARE(recorder.waits, (QList<qint64>{700, 1400}));
    QCOMPARE(arrivals.size(), 3);
    const qint64 firstWait = (arrivals[1] - arrivals[0]) / 1'000'000;
    const qint64 secondWait = (arrivals[2] - arrivals[1]) / 1'000'000;
    QVERIFY2(firstWait >= 70 && firstWait < 70 + 5000, qPrintable(QString::number(firstWait)));
    QVERIFY2(secondWait >= 140 && secondWait < 140 + 5000, qPrintable(QString::number(secondWait)));
}

void AbraDocumentsTest::unreachableServerIsNotRetried()
{
    AuthSession::reset();
    AuthSession::setBaseUrl(StandinServer::unusedBaseUrl());
    AbraApi api;
    WaitRecorder recorder;
    QCOMPARE(outcome([&] { return QString::number(await(api.fetchAbras()).size()); }),
             QStringLiteral("ApiException: Kunne ikke kontakte serveren."));
    QCOMPARE(recorder.waits, QList<qint64>()); // no retry, so no wait before one
    AuthSession::reset();
}

void AbraDocumentsTest::listFallsBackToLastGood_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("attempts");
    QTest::newRow("503: after three attempts") << 503 << 3;
    QTest::newRow("404: at once") << 404 << 1;
}

void AbraDocumentsTest::listFallsBackToLastGood()
{
    QFETCH(int, status);
    QFETCH(int, attempts);
    ServerFixture fx;
    fx.signIn();
    fx.server.script("GET", "/abras", StandinResponse::raw(kOne.toUtf8(), 200, "application/json"));
    QCOMPARE(titles(await(AbraApi().fetchAbras())), QStringLiteral("Gammel"));

    fx.server.clearRequests();
    fx.server.script("GET", "/abras", StandinResponse::empty(status), attempts);
    // Another client of the same process answers from the same copy.
    AbraApi other;
    QCOMPARE(titles(await(other.fetchAbras())), QStringLiteral("Gammel"));
    QCOMPARE(fx.server.requestsTo("GET", "/abras").size(), attempts);
    // The copy survives being answered from.
    fx.server.script("GET", "/abras", StandinResponse::empty(status), attempts);
    QCOMPARE(titles(await(other.fetchAbras())), QStringLiteral("Gammel"));

    // A later success replaces the copy.
    fx.server.clearRequests();
    QCOMPARE(await(other.fetchAbras()).size(), 4);
    fx.server.script("GET", "/abras", StandinResponse::json(Json::array({1})));
    QCOMPARE(await(other.fetchAbras()).size(), 4);
}

void AbraDocumentsTest::emptyLastGoodListIsNoFallback()
{
    ServerFixture fx;
    fx.signIn();
    fx.server.script("GET", "/abras", StandinResponse::json(Json::array()));
    QCOMPARE(await(AbraApi().fetchAbras()).size(), 0);
    fx.server.script("GET", "/abras", StandinResponse::empty(404));
    QCOMPARE(outcome([&] { return QString::number(await(AbraApi().fetchAbras()).size()); }),
             QStringLiteral("ApiException: Serverfeil (404)."));
}

void AbraDocumentsTest::detailFallsBackPerId()
{
    ServerFixture fx;
    fx.signIn();
    AbraApi api;
    QCOMPARE(await(api.fetchAbraDetail(3)).title, QStringLiteral("Løfteoperasjoner med kran"));

    fx.server.script("GET", "/abras/3", StandinResponse::empty(500), 6);
    QCOMPARE(await(api.fetchAbraDetail(3)).items.size(), 1);
    QCOMPARE(await(api.fetchAbraDetail(3)).items.size(), 1);
    // A detail the server breaks is answered from the copy too.
    fx.server.script("GET", "/abras/3", StandinResponse::json(Json{{"id", "3"}}));
    QCOMPARE(await(api.fetchAbraDetail(3)).items.size(), 1);
    // No copy for another id: the error comes through.
    fx.server.script("GET", "/abras/4", StandinResponse::detail("ABRA not found", 404));
    QCOMPARE(outcome([&] { return await(api.fetchAbraDetail(4)).title; }), QStringLiteral("ApiException: ABRA not found"));
}

void AbraDocumentsTest::adminOperations()
{
    ServerFixture fx;
    fx.signIn(1);
    AbraApi api;

    const AbraSummary updated = *await(api.updateAbraMetadata(2, "Ny tittel", "Akt", "4", "LBU1", "VVS", "Fase"));
    QCOMPARE(fx.server.lastRequest().method, QByteArray("PUT"));
    QCOMPARE(fx.server.lastRequest().target, QByteArray("/admin/abras/2"));
    QCOMPARE(fx.server.lastRequest().body,
             QByteArray("{\"title\":\"Ny tittel\",\"activity\":\"Akt\",\"version\":\"4\",\"lbu\":\"LBU1\",\"lpg\":\"VVS\","
                        "\"phase\":\"Fase\"}"));
    QCOMPARE(updated.title, QStringLiteral("Ny tittel"));
    QCOMPARE(updated.rowCount, 2);

    const AbraImportResult imported = await(api.importSingleAbraFile("ABRA_ny.xlsx", QByteArray("\x01\x02\x03", 3))).value();
    QCOMPARE(fx.server.lastRequest().target, QByteArray("/admin/abras/import-single"));
    QCOMPARE(fx.server.lastRequest().body,
             QByteArray("{\"filename\":\"ABRA_ny.xlsx\",\"content_base64\":\"AQID\",\"title\":\"\",\"activity\":\"\","
                        "\"version\":\"\",\"lbu\":\"\",\"lpg\":\"\",\"phase\":\"\"}"));
    QCOMPARE(imported.imported, 1);

    // Padding, the lpg argument, and only the picked file's own name.
    const AbraImportResult again =
        await(api.importSingleAbraFile("/home/ola/Nedlastinger/ABRA_ny.xlsx", QByteArray("ab"), "Elektro")).value();
    const Json body = fx.server.lastRequest().json();
    QCOMPARE(compact(body["filename"]), QStringLiteral("\"ABRA_ny.xlsx\""));
    QCOMPARE(compact(body["content_base64"]), QStringLiteral("\"YWI=\""));
    QCOMPARE(compact(body["lpg"]), QStringLiteral("\"Elektro\""));
    QCOMPARE(again.updated, 1);
    QCOMPARE(again.metadataApplied, 1);

    await(api.deleteAbra(3));
    QCOMPARE(fx.server.lastRequest().method, QByteArray("DELETE"));
    QCOMPARE(fx.server.lastRequest().target, QByteArray("/admin/abras/3"));
    QCOMPARE(titles(await(api.fetchAbras())).split('|').size(), 4); // three demo ABRAs and the imported one
    QCOMPARE(outcome([&] { return await(api.fetchAbraDetail(3)).title; }), QStringLiteral("ApiException: ABRA not found"));

    // A user who is no administrator gets the server's refusal.
    fx.signIn(3);
    QCOMPARE(outcome([&] {
                 await(api.deleteAbra(1));
                 return QStringLiteral("ok");
             }),
             QStringLiteral("ApiException: Admin access required"));
}

void AbraDocumentsTest::adminOperationsAreNotRetried()
{
    ServerFixture fx;
    fx.signIn(1);
    AbraApi api;
    fx.server.script("PUT", "/admin/abras/1", StandinResponse::empty(503));
    QCOMPARE(outcome([&] { return await(api.updateAbraMetadata(1, "", "", "", "", "", ""))->title; }),
             QStringLiteral("ApiException: Serverfeil (503)."));
    fx.server.script("DELETE", "/admin/abras/1", StandinResponse::empty(503));
    QCOMPARE(outcome([&] {
                 await(api.deleteAbra(1));
                 return QStringLiteral("ok");
             }),
             QStringLiteral("ApiException: Serverfeil (503)."));
    fx.server.script("POST", "/admin/abras/import-single", StandinResponse::empty(503));
    QCOMPARE(outcome([&] { return QString::number(await(api.importSingleAbraFile("a.xlsx", "x")).value().imported); }),
             QStringLiteral("ApiException: Serverfeil (503)."));
    QCOMPARE(fx.server.requests().size(), 3);
}

// ---------------------------------------------------------------------------------------------
// Document models

void AbraDocumentsTest::folderReading_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty object")
        << "{}"
        << "{\"id\":0,\"job_id\":0,\"parent_folder_id\":null,\"name\":\"\",\"relative_path\":\"\","
           "\"created_at\":\"" + DateTime::epochLocal().toIso() + "\",\"created_by_name\":\"\"}";
    QTest::newRow("all keys")
        << "{\"created_by_name\":\"Ola\",\"created_at\":\"2024-01-01T10:00:00Z\",\"relative_path\":\"A/B\",\"name\":\"B\","
           "\"parent_folder_id\":1,\"job_id\":7,\"id\":2}"
        << "{\"id\":2,\"job_id\":7,\"parent_folder_id\":1,\"name\":\"B\",\"relative_path\":\"A/B\","
           "\"created_at\":\"2024-01-01T10:00:00.000Z\",\"created_by_name\":\"Ola\"}";
    QTest::newRow("nulls take defaults")
        << "{\"id\":null,\"name\":null,\"created_at\":null,\"parent_folder_id\":null}"
        << "{\"id\":0,\"job_id\":0,\"parent_folder_id\":null,\"name\":\"\",\"relative_path\":\"\","
           "\"created_at\":\"" + DateTime::epochLocal().toIso() + "\",\"created_by_name\":\"\"}";
    QTest::newRow("local time stays local")
        << "{\"created_at\":\"2024-03-05 14:07:09.5\"}"
        << "{\"id\":0,\"job_id\":0,\"parent_folder_id\":null,\"name\":\"\",\"relative_path\":\"\","
           "\"created_at\":\"2024-03-05T14:07:09.500\",\"created_by_name\":\"\"}";
    QTest::newRow("unreadable time is epoch")
        << "{\"created_at\":\"i går\"}"
        << "{\"id\":0,\"job_id\":0,\"parent_folder_id\":null,\"name\":\"\",\"relative_path\":\"\","
           "\"created_at\":\"" + DateTime::epochLocal().toIso() + "\",\"created_by_name\":\"\"}";
    QTest::newRow("id text") << "{\"id\":\"2\"}" << "JsonTypeError";
    QTest::newRow("id floating") << "{\"id\":2.0}" << "JsonTypeError";
    QTest::newRow("parent text") << "{\"parent_folder_id\":\"1\"}" << "JsonTypeError";
    QTest::newRow("name number") << "{\"name\":5}" << "JsonTypeError";
    QTest::newRow("name object") << "{\"name\":{}}" << "JsonTypeError";
    QTest::newRow("created_at number") << "{\"created_at\":0}" << "JsonTypeError";
}

void AbraDocumentsTest::folderReading()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(readVia(input, [](const Json &j) { return JobDocumentFolder::fromJson(j).toJson(); }), expected);
}

void AbraDocumentsTest::fileReading_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty object: octet-stream, local epoch")
        << "{}"
        << "{\"id\":0,\"job_id\":0,\"folder_id\":null,\"filename\":\"\",\"content_type\":\"application/octet-stream\","
           "\"file_extension\":\"\",\"size_bytes\":0,\"created_at\":\"" + DateTime::epochLocal().toIso()
               + "\",\"uploaded_by_name\":\"\"}";
    QTest::newRow("all keys, microseconds kept")
        << "{\"uploaded_by_name\":\"Kari\",\"created_at\":\"2024-03-05T14:07:09.123456+01:00\",\"size_bytes\":10,"
           "\"file_extension\":\".pdf\",\"content_type\":\"application/pdf\",\"filename\":\"a.pdf\",\"folder_id\":3,"
           "\"job_id\":7,\"id\":4}"
        << "{\"id\":4,\"job_id\":7,\"folder_id\":3,\"filename\":\"a.pdf\",\"content_type\":\"application/pdf\","
           "\"file_extension\":\".pdf\",\"size_bytes\":10,\"created_at\":\"2024-03-05T13:07:09.123456Z\","
           "\"uploaded_by_name\":\"Kari\"}";
    QTest::newRow("content_type null")
        << "{\"content_type\":null}"
        << "{\"id\":0,\"job_id\":0,\"folder_id\":null,\"filename\":\"\",\"content_type\":\"application/octet-stream\","
           "\"file_extension\":\"\",\"size_bytes\":0,\"created_at\":\"" + DateTime::epochLocal().toIso()
               + "\",\"uploaded_by_name\":\"\"}";
    QTest::newRow("size floating") << "{\"size_bytes\":1.5}" << "JsonTypeError";
    QTest::newRow("size text") << "{\"size_bytes\":\"1\"}" << "JsonTypeError";
    QTest::newRow("folder_id floating") << "{\"folder_id\":3.0}" << "JsonTypeError";
    QTest::newRow("filename list") << "{\"filename\":[]}" << "JsonTypeError";
    QTest::newRow("extension truth") << "{\"file_extension\":true}" << "JsonTypeError";
}

void AbraDocumentsTest::fileReading()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(readVia(input, [](const Json &j) { return JobDocumentFile::fromJson(j).toJson(); }), expected);
}

void AbraDocumentsTest::fileKinds_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QString>("normalized");
    QTest::addColumn<QString>("kinds"); // w p i x: Word, PDF, image, external viewer; "-" for none

    const QString octet = QStringLiteral("application/octet-stream");
    QTest::newRow("PDF") << "PDF" << "a" << octet << ".pdf" << "p";
    QTest::newRow(" .Docx ") << " .Docx " << "a" << octet << ".docx" << "w";
    QTest::newRow("doc") << "doc" << "a" << octet << ".doc" << "w";
    QTest::newRow("name with dots") << "" << "Rapport.endelig.PDF" << octet << ".pdf" << "p";
    QTest::newRow("name untrimmed") << "" << "bilde.JPG " << octet << ".jpg " << "-";
    QTest::newRow("no dot anywhere") << "" << "README" << octet << "" << "-";
    QTest::newRow("no extension, pdf type") << "" << "README" << "application/pdf" << "" << "p";
    QTest::newRow("no extension, image type") << "" << "README" << "IMAGE/png" << "" << "i";
    QTest::newRow("txt with PDF type") << "" << "plan.txt" << "application/PDF" << ".txt" << "p";
    QTest::newRow("word type not consulted") << "" << "x" << "application/msword" << "" << "-";
    QTest::newRow("heif") << ".heif" << "x" << octet << ".heif" << "ix";
    QTest::newRow("heic type alone") << "" << "x" << "image/heic" << "" << "ix";
    QTest::newRow("heif type, not image/") << "" << "x" << "application/HEIF" << "" << "x";
    for (const char *ext : {"png", "jpg", "jpeg", "webp", "gif", "bmp"})
        QTest::addRow("%s", ext) << QString::fromLatin1(ext) << "x" << octet << "." + QString::fromLatin1(ext) << "i";
    QTest::newRow("xlsx") << ".xlsx" << "x" << octet << ".xlsx" << "-";
}

void AbraDocumentsTest::fileKinds()
{
    QFETCH(QString, extension);
    QFETCH(QString, filename);
    QFETCH(QString, contentType);
    QFETCH(QString, normalized);
    QFETCH(QString, kinds);
    JobDocumentFile file;
    file.fileExtension = extension;
    file.filename = filename;
    file.contentType = contentType;
    QCOMPARE(file.normalizedExtension(), normalized);
    QString got;
    got += file.isWord() ? "w" : "";
    got += file.isPdf() ? "p" : "";
    got += file.isImage() ? "i" : "";
    got += file.requiresExternalImageViewer() ? "x" : "";
    QCOMPARE(got.isEmpty() ? QStringLiteral("-") : got, kinds);
}

void AbraDocumentsTest::listingReading_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected"); // current|breadcrumbs|folders|documents, or TypeError
    QTest::newRow("empty") << "{}" << "-|0|0|0";
    QTest::newRow("current folder") << "{\"current_folder\":{\"id\":3,\"name\":\"B\"}}" << "B|0|0|0";
    QTest::newRow("current folder text") << "{\"current_folder\":\"x\"}" << "-|0|0|0";
    QTest::newRow("current folder list") << "{\"current_folder\":[{\"id\":1}]}" << "-|0|0|0";
    QTest::newRow("broken current folder") << "{\"current_folder\":{\"id\":\"3\"}}" << "JsonTypeError";
    QTest::newRow("folders null") << "{\"folders\":null}" << "-|0|0|0";
    QTest::newRow("folders text") << "{\"folders\":\"x\"}" << "JsonTypeError";
    QTest::newRow("breadcrumbs object") << "{\"breadcrumbs\":{}}" << "JsonTypeError";
    QTest::newRow("documents skip non-objects") << "{\"documents\":[\"a\",{\"id\":1},null,[],5]}" << "-|0|0|1";
    QTest::newRow("broken document") << "{\"documents\":[{\"id\":1.5}]}" << "JsonTypeError";
    QTest::newRow("all lists") << "{\"breadcrumbs\":[{\"id\":1},{\"id\":2}],\"folders\":[{\"id\":3}],\"documents\":[]}"
                               << "-|2|1|0";
}

void AbraDocumentsTest::listingReading()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QString got;
    try {
        const JobDocumentBrowser b = JobDocumentBrowser::fromJson(json::parse(input.toUtf8()));
        got = QStringLiteral("%1|%2|%3|%4")
                  .arg(b.currentFolder ? b.currentFolder->name : QStringLiteral("-"))
                  .arg(b.breadcrumbs.size())
                  .arg(b.folders.size())
                  .arg(b.documents.size());
    } catch (const JsonTypeError &) {
        got = QStringLiteral("JsonTypeError");
    }
    QCOMPARE(got, expected);
}

void AbraDocumentsTest::listingRoundTrip()
{
    JobDocumentBrowser listing;
    JobDocumentFolder top;
    top.id = 1;
    top.jobId = 7;
    top.name = QStringLiteral("Tegninger");
    top.relativePath = QStringLiteral("Tegninger");
    top.createdAt = DateTime::utc(2024, 3, 5, 14, 7, 9);
    JobDocumentFolder sub = top;
    sub.id = 2;
    sub.parentFolderId = 1;
    sub.name = QStringLiteral("Elektro");
    sub.createdAt = DateTime::local(2024, 3, 6, 8, 0, 0, 12, 345);
    JobDocumentFile doc;
    doc.id = 9;
    doc.jobId = 7;
    doc.folderId = 2;
    doc.filename = QStringLiteral("Skjema.pdf");
    doc.sizeBytes = 1234;
    listing.currentFolder = sub;
    listing.breadcrumbs = {top, sub};
    listing.folders = {};
    listing.documents = {doc};

    const Json written = listing.toJson();
    QCOMPARE(compact(written).left(19), QStringLiteral("{\"current_folder\":{"));
    QCOMPARE(JobDocumentBrowser::fromJson(json::parse(json::indented(written))), listing);
    JobDocumentBrowser root;
    QCOMPARE(compact(root.toJson()), QStringLiteral("{\"current_folder\":null,\"breadcrumbs\":[],\"folders\":[],\"documents\":[]}"));
    QCOMPARE(JobDocumentBrowser::fromJson(root.toJson()), root);
}

void AbraDocumentsTest::signatureReading_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected"); // signer|signed_at|points, or TypeError
    const QString epoch = DateTime::epochLocal().toIso();
    QTest::newRow("empty") << "{}" << "|" + epoch + "|";
    QTest::newRow("mixed points")
        << "{\"signer_name\":\"Per\",\"signed_at\":\"2024-03-04T07:30:00Z\","
           "\"signature_points\":[null,{\"x\":1,\"y\":2.5},\"a\",{\"x\":\"1\",\"y\":2},{\"x\":3},{\"x\":4,\"y\":5,\"p\":1},[1,2]]}"
        << "Per|2024-03-04T07:30:00.000Z|- (1,2.5) (4,5)";
    QTest::newRow("points object") << "{\"signature_points\":{}}" << "|" + epoch + "|";
    QTest::newRow("points text") << "{\"signature_points\":\"x\"}" << "|" + epoch + "|";
    QTest::newRow("truth is no number") << "{\"signature_points\":[{\"x\":true,\"y\":1}]}" << "|" + epoch + "|";
    QTest::newRow("checked keys of right kind") << "{\"id\":1,\"job_id\":2,\"signed_by_name\":\"Ola\",\"checklist_items\":5}"
                                                << "|" + epoch + "|";
    QTest::newRow("id text") << "{\"id\":\"1\"}" << "JsonTypeError";
    QTest::newRow("job_id floating") << "{\"job_id\":1.0}" << "JsonTypeError";
    QTest::newRow("signed_by_name number") << "{\"signed_by_name\":1}" << "JsonTypeError";
    QTest::newRow("signer_name number") << "{\"signer_name\":1}" << "JsonTypeError";
    QTest::newRow("signed_at number") << "{\"signed_at\":1}" << "JsonTypeError";
}

void AbraDocumentsTest::signatureReading()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QString got;
    try {
        const PsiSignature s = PsiSignature::fromJson(json::parse(input.toUtf8()));
        got = s.signerName + "|" + s.signedAt.toIso() + "|" + pointsText(s.signaturePoints());
    } catch (const JsonTypeError &) {
        got = QStringLiteral("JsonTypeError");
    }
    QCOMPARE(got, expected);
}

// ---------------------------------------------------------------------------------------------
// DocumentsApi

namespace {

QString folderSummary(const JobDocumentFolder &f)
{
    return QStringLiteral("folder %1 [%2] parent %3")
        .arg(f.name, f.relativePath, f.parentFolderId ? QString::number(*f.parentFolderId) : QStringLiteral("-"));
}

QString fileSummary(const JobDocumentFile &f)
{
    return QStringLiteral("file %1 in %2, %3 bytes, %4")
        .arg(f.filename, f.folderId ? QString::number(*f.folderId) : QStringLiteral("root"))
        .arg(f.sizeBytes)
        .arg(f.normalizedExtension());
}

QString listingSummary(const JobDocumentBrowser &b)
{
    QStringList crumbs, folders, docs;
    for (const auto &f : b.breadcrumbs)
        crumbs << f.name;
    for (const auto &f : b.folders)
        folders << f.name;
    for (const auto &d : b.documents)
        docs << d.filename;
    return QStringLiteral("%1 [%2]: folders %3; docs %4")
        .arg(b.currentFolder ? b.currentFolder->name : QStringLiteral("root"), crumbs.join('>'), folders.join(','),
             docs.join(','));
}

// Runs one operation of the documents client by name and describes its result.
// A request that succeeds with any 2xx answer: the entry it answered, or "accepted" without one.
template <typename Model, typename Summary>
QString orAccepted(const std::optional<Model> &answer, Summary summary)
{
    return answer ? summary(*answer) : QStringLiteral("accepted");
}

QString runDocumentsOp(DocumentsApi &api, const QString &op)
{
    if (op == "fetch root")
        return listingSummary(await(api.fetchDocuments(1)));
    if (op == "fetch folder")
        return listingSummary(await(api.fetchDocuments(1, 2)));
    if (op == "download")
        return QString::fromUtf8(await(api.downloadDocument(7)));
    if (op == "upload root")
        return fileSummary(await(api.uploadDocument(1, "abc", "text/plain", "notat.txt")));
    if (op == "upload picked path")
        return fileSummary(await(api.uploadDocument(1, "ab", "image/png", "/tmp/bilder/foto.png", 4)));
    if (op == "create folder at root")
        return orAccepted(await(api.createFolder(1, "Ny mappe", std::nullopt)), folderSummary);
    if (op == "create sub-folder")
        return orAccepted(await(api.createFolder(1, "Under", 2)), folderSummary);
    if (op == "rename document")
        return orAccepted(await(api.renameDocument(2, "Ordre & plan.docx")), fileSummary);
    if (op == "move to root")
        return orAccepted(await(api.moveDocument(3, std::nullopt)), fileSummary);
    if (op == "move to folder")
        return orAccepted(await(api.moveDocument(1, 4)), fileSummary);
    if (op == "delete document") {
        await(api.deleteDocument(5));
        return QStringLiteral("ok");
    }
    if (op == "rename folder")
        return orAccepted(await(api.renameFolder(2, "El")), folderSummary);
    if (op == "delete folder") {
        await(api.deleteFolder(1));
        return QStringLiteral("ok");
    }
    if (op == "psi list") {
        QStringList out;
        for (const PsiSignature &s : await(api.fetchPsiSignatures(1)))
            out << s.signerName + ": " + pointsText(s.signaturePoints());
        return out.join("; ");
    }
    if (op == "psi sign") {
        const PsiSignature s = await(api.createPsiSignature(1, "Gunn Gjest", {"Punkt 1", "Punkt 2"},
                                                            {QPointF(1, 2), std::nullopt, QPointF(3.5, 4)}));
        return s.signerName + ": " + pointsText(s.signaturePoints());
    }
    if (op == "psi pdf")
        return orAccepted(await(api.generatePsiPdf(1)), fileSummary);
    return QStringLiteral("unknown op");
}

} // namespace

void AbraDocumentsTest::documentRequests_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("result");

    QTest::newRow("fetch root") << "fetch root" << QByteArray("GET") << QByteArray("/jobs/1/documents") << QByteArray()
                                << "root []: folders Tegninger,Bilder; docs Risikovurdering.pdf,Arbeidsordre.docx";
    QTest::newRow("fetch folder") << "fetch folder" << QByteArray("GET") << QByteArray("/jobs/1/documents?folder_id=2")
                                  << QByteArray() << "Elektro [Tegninger>Elektro]: folders Revisjon B; docs Koblingsskjema.png";
    QTest::newRow("download") << "download" << QByteArray("GET") << QByteArray("/job-documents/7/download") << QByteArray()
                              << "Innhold i Sjekkliste.csv";
    QTest::newRow("upload root") << "upload root" << QByteArray("POST") << QByteArray("/jobs/1/documents/upload")
                                 << QByteArray("{\"filename\":\"notat.txt\",\"content_base64\":\"YWJj\",\"content_type\":\"text/plain\","
                                               "\"folder_id\":null}")
                                 << "file notat.txt in root, 3 bytes, .txt";
    QTest::newRow("upload picked path") << "upload picked path" << QByteArray("POST") << QByteArray("/jobs/1/documents/upload")
                                        << QByteArray("{\"filename\":\"foto.png\",\"content_base64\":\"YWI=\",\"content_type\":\"image/png\","
                                                      "\"folder_id\":4}")
                                        << "file foto.png in 4, 2 bytes, .png";
    QTest::newRow("create folder at root") << "create folder at root" << QByteArray("POST") << QByteArray("/jobs/1/document-folders")
                                           << QByteArray("{\"name\":\"Ny mappe\",\"parent_folder_id\":null}")
                                           << "folder Ny mappe [Ny mappe] parent -";
    QTest::newRow("create sub-folder") << "create sub-folder" << QByteArray("POST") << QByteArray("/jobs/1/document-folders")
                                       << QByteArray("{\"name\":\"Under\",\"parent_folder_id\":2}")
                                       << "folder Under [Tegninger/Elektro/Under] parent 2";
    QTest::newRow("rename document") << "rename document" << QByteArray("PUT") << QByteArray("/job-documents/2/rename")
                                     << QByteArray("{\"filename\":\"Ordre & plan.docx\"}")
                                     << "file Ordre & plan.docx in root, 15360 bytes, .docx";
    QTest::newRow("move to root") << "move to root" << QByteArray("PUT") << QByteArray("/job-documents/3/move")
                                  << QByteArray("{\"folder_id\":null}") << "file Plantegning.PDF in root, 40960 bytes, .pdf";
    QTest::newRow("move to folder") << "move to folder" << QByteArray("PUT") << QByteArray("/job-documents/1/move")
                                    << QByteArray("{\"folder_id\":4}") << "file Risikovurdering.pdf in 4, 20480 bytes, .pdf";
    QTest::newRow("delete document") << "delete document" << QByteArray("DELETE") << QByteArray("/job-documents/5")
                                     << QByteArray() << "ok";
    QTest::newRow("rename folder") << "rename folder" << QByteArray("PUT") << QByteArray("/job-document-folders/2/rename")
                                   << QByteArray("{\"name\":\"El\"}") << "folder El [Tegninger/El] parent 1";
    QTest::newRow("delete folder") << "delete folder" << QByteArray("DELETE") << QByteArray("/job-document-folders/1")
                                   << QByteArray() << "ok";
    QTest::newRow("psi list") << "psi list" << QByteArray("GET") << QByteArray("/jobs/1/psi-signatures") << QByteArray()
                              << "Per Arbeider: (25,56) (36,38) (47,55) (71,80) (102,77) (124,51) (135,37) (147,52) (172,71) "
                                 "(202,67) (224,46) (235,37) - (36,108) (232,100); "
                                 "Kari Prosjekt: (18,30) (24,44) (42,71) (68,73) (89,47) (97,29) (104,42) (122,63) (149,63) "
                                 "(169,41) (176,29) (183,39) - (29,100) (186,92); "
                                 "Jonas Berg: (11,49) (29,77) (60,92) (91,73) (109,47) (120,48) (140,72) (171,82) (201,65) "
                                 "(218,45) (230,47) (250,65) - (40,114) (255,106)";
    QTest::newRow("psi sign") << "psi sign" << QByteArray("POST") << QByteArray("/jobs/1/psi-signatures")
                              << QByteArray("{\"signer_name\":\"Gunn Gjest\",\"checklist_items\":[\"Punkt 1\",\"Punkt 2\"],"
                                            "\"signature_points\":[{\"x\":1.0,\"y\":2.0},null,{\"x\":3.5,\"y\":4.0}]}")
                              << "Gunn Gjest: (1,2) - (3.5,4)";
    QTest::newRow("psi pdf") << "psi pdf" << QByteArray("POST") << QByteArray("/jobs/1/psi-signatures/pdf") << QByteArray("{}")
                             << "file PSI-signaturer.pdf in root, 619 bytes, .pdf";
}

void AbraDocumentsTest::documentRequests()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(QString, result);
    ServerFixture fx;
    fx.signIn(1);
    DocumentsApi api;
    QCOMPARE(outcome([&] { return runDocumentsOp(api, op); }), result);
    QCOMPARE(fx.server.requests().size(), 1);
    const RecordedRequest &r = fx.server.lastRequest();
    QCOMPARE(r.method, method);
    QCOMPARE(r.target, target);
    QCOMPARE(r.body, body);
    QCOMPARE(r.header("Authorization").value_or("-").left(7), QByteArray("Bearer "));
}

void AbraDocumentsTest::documentAnswersMustBeObjects_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("outcome");
    const QByteArray list = "[]";
    const QString unexpected = QStringLiteral("ApiException: Uventet svar fra serveren.");
    QTest::newRow("fetch root") << "fetch root" << QByteArray("GET") << "/jobs/1/documents" << list << unexpected;
    // A write the server took succeeds whatever its answer; the caller goes on with what it sent,
    // without a size: only the server can tell how much of the file it stored.
    QTest::newRow("upload root") << "upload root" << QByteArray("POST") << "/jobs/1/documents/upload" << list
                                 << "file notat.txt in root, 0 bytes, .txt";
    // The page needs nothing from these answers: the server did the work.
    QTest::newRow("create folder") << "create folder at root" << QByteArray("POST") << "/jobs/1/document-folders" << list << "accepted";
    QTest::newRow("rename document") << "rename document" << QByteArray("PUT") << "/job-documents/2/rename" << list << "accepted";
    QTest::newRow("move") << "move to root" << QByteArray("PUT") << "/job-documents/3/move" << list << "accepted";
    QTest::newRow("rename folder") << "rename folder" << QByteArray("PUT") << "/job-document-folders/2/rename" << list << "accepted";
    QTest::newRow("psi sign") << "psi sign" << QByteArray("POST") << "/jobs/1/psi-signatures" << list
                              << "Gunn Gjest: (1,2) - (3.5,4)";
    QTest::newRow("psi pdf") << "psi pdf" << QByteArray("POST") << "/jobs/1/psi-signatures/pdf" << QByteArray("null") << "accepted";
    QTest::newRow("psi list") << "psi list" << QByteArray("GET") << "/jobs/1/psi-signatures" << QByteArray("{}") << unexpected;
}

void AbraDocumentsTest::documentAnswersMustBeObjects()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, answer);
    QFETCH(QString, outcome);
    ServerFixture fx;
    fx.signIn(1);
    fx.server.script(method, path, StandinResponse::raw(answer, 200, "application/json"));
    DocumentsApi api;
    QCOMPARE(vek::test::outcome([&] { return runDocumentsOp(api, op); }), outcome);
}

void AbraDocumentsTest::psiListSkipsNonObjectsButFailsOnBrokenEntry()
{
    ServerFixture fx;
    fx.signIn(1);
    DocumentsApi api;
    fx.server.script("GET", "/jobs/1/psi-signatures",
                     StandinResponse::json(Json::array({1, Json{{"signer_name", "A"}}, nullptr, "x", Json{{"signer_name", "B"}}})));
    QCOMPARE(outcome([&] { return runDocumentsOp(api, "psi list"); }), QStringLiteral("A: ; B: "));
    fx.server.script("GET", "/jobs/1/psi-signatures",
                     StandinResponse::json(Json::array({Json{{"signer_name", "A"}}, Json{{"signer_name", 2}}})));
    QCOMPARE(outcome([&] { return runDocumentsOp(api, "psi list"); }), QStringLiteral("JsonTypeError"));
}

void AbraDocumentsTest::downloadErrorAndBytes()
{
    ServerFixture fx;
    fx.signIn(1);
    DocumentsApi api;
    QCOMPARE(outcome([&] { return QString::fromUtf8(await(api.downloadDocument(99))); }),
             QStringLiteral("ApiException: Document not found"));
    const QByteArray binary("\x89PNG\r\n\x1a\n\x00\xff", 10);
    fx.server.script("GET", "/job-documents/4/download", StandinResponse::raw(binary, 200, "image/png"));
    QCOMPARE(await(api.downloadDocument(4)), binary);
    fx.server.script("GET", "/job-documents/4/download", StandinResponse::empty(500));
    QCOMPARE(outcome([&] { return QString::fromUtf8(await(api.downloadDocument(4))); }),
             QStringLiteral("ApiException: Serverfeil (500)."));
    // Signed out: the client's session has ended, and nothing goes out without its token.
    AuthSession::setToken(std::nullopt);
    const qsizetype sent = fx.server.requests().size();
    QCOMPARE(outcome([&] { return QString::fromUtf8(await(api.downloadDocument(1))); }),
             QStringLiteral("ApiException: ") + SessionEndedException::text());
    QCOMPARE(fx.server.requests().size(), sent);
}

void AbraDocumentsTest::psiPdfHasLongerTimeOut()
{
    // 4 s is past the default 30 s (3 s in tests) and a clear margin within the PDF's 60 s (6 s).
    ServerFixture fx;
    fx.signIn(1);
    DocumentsApi api;
    StandinResponse slowFile = StandinResponse::json(Json{{"id", 50}, {"filename", "PSI.pdf"}});
    slowFile.delayMs = 4000;
    fx.server.script("POST", "/jobs/1/psi-signatures/pdf", slowFile);
    QCOMPARE(outcome([&] { return runDocumentsOp(api, "psi pdf"); }), QStringLiteral("file PSI.pdf in root, 0 bytes, .pdf"));
    fx.server.script("POST", "/jobs/1/document-folders", slowFile);
    QCOMPARE(outcome([&] { return runDocumentsOp(api, "create folder at root"); }),
             QStringLiteral("ApiException: Serveren bruker for lang tid. Prøv igjen om et lite øyeblikk."));
}

void AbraDocumentsTest::folderTreeWorkflow()
{
    ServerFixture fx;
    fx.signIn(2);
    DocumentsApi api;
    const JobDocumentFolder top = *await(api.createFolder(9, "Prosjekt", std::nullopt));
    const JobDocumentFolder sub = *await(api.createFolder(9, "Bilder fra befaring", top.id));
    QCOMPARE(sub.relativePath, QStringLiteral("Prosjekt/Bilder fra befaring"));
    QCOMPARE(sub.createdByName, QStringLiteral("Kari Prosjekt"));
    const JobDocumentFile photo = await(api.uploadDocument(9, QByteArray(2048, 'x'), "image/jpeg", "IMG_1.JPG", sub.id));
    QVERIFY(photo.isImage());
    QCOMPARE(photo.uploadedByName, QStringLiteral("Kari Prosjekt"));

    QCOMPARE(listingSummary(await(api.fetchDocuments(9, sub.id))),
             QStringLiteral("Bilder fra befaring [Prosjekt>Bilder fra befaring]: folders ; docs IMG_1.JPG"));
    await(api.renameFolder(top.id, "Prosjekt 2024"));
    QCOMPARE(await(api.fetchDocuments(9, sub.id)).currentFolder->relativePath,
             QStringLiteral("Prosjekt 2024/Bilder fra befaring"));

    const JobDocumentFile moved = *await(api.moveDocument(photo.id, std::nullopt));
    QVERIFY(!moved.folderId);
    QCOMPARE(await(api.downloadDocument(photo.id)), QByteArray(2048, 'x'));

    await(api.deleteFolder(top.id));
    QCOMPARE(listingSummary(await(api.fetchDocuments(9))), QStringLiteral("root []: folders ; docs IMG_1.JPG"));
    QCOMPARE(outcome([&] { return listingSummary(await(api.fetchDocuments(9, sub.id))); }),
             QStringLiteral("ApiException: Folder not found"));
    // Another job's folder is not a target.
    QCOMPARE(outcome([&] { return orAccepted(await(api.moveDocument(photo.id, 1)), fileSummary); }),
             QStringLiteral("ApiException: Folder not found"));
}

VEK_TEST_MAIN(AbraDocumentsTest)

#include "tst_abra_documents.moc"
