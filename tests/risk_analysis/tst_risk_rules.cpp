// Rules of the risk analysis that need no page: row marks and the ABRA confirmation, the confirmed
// ABRA snapshot, other risks and residual risk, the drawn-signature text form and its fit, the
// verifications of the participants with their lock, and the risk basis of the confirmation.

#include "RiskRules.h"
#include "SignatureDrawing.h"
#include "TestSupport.h"

#include "time/DateTime.h"

#include <QTest>

using namespace vek;
using namespace vek::signature;

namespace {

// Builds a detail with id 7 and `count` rows whose ids run 100, 101, … and whose rowIndex runs 1,
// 2, …; the status maps in the tests are keyed by these ids as strings, so "100" is the first row.
// A count of 0 skips the loop and gives a detail with no items.
AbraDetail detailWithRows(int count)
{
    AbraDetail detail;
    detail.id = 7;
    detail.title = QStringLiteral("Arbeid i høyden");
    for (int i = 0; i < count; ++i) {
        AbraItem item;
        item.id = 100 + i;
        item.rowIndex = i + 1;
        item.step = QStringLiteral("Steg %1").arg(i + 1);
        item.task = QStringLiteral("Oppgave %1").arg(i + 1);
        item.hazard = QStringLiteral("Fare %1").arg(i + 1);
        item.mitigation = QStringLiteral("Tiltak %1").arg(i + 1);
        // Every row gets the same initial and residual words; the snapshot test expects both
        // copied unchanged into the plain, level and colour keys.
        item.initialRisk = QStringLiteral("Høy");
        item.residualRisk = QStringLiteral("Lav");
        detail.items.append(item);
    }
    return detail;
}

// Parses a JSON literal with the project's json::parse, to keep the expected values short.
Json parsed(const char *text)
{
    return json::parse(QByteArray(text));
}

// Points as "x,y" and pen lifts as "|", for readable comparisons.
QString shape(const PointList &points)
{
    // Each present point becomes "x,y" through QString::arg on doubles, so 10.0 prints as 10 and
    // 40.5 stays 40.5; an empty optional becomes "|". Parts are joined with one space, and an
    // empty list gives "".
    QStringList parts;
    for (const Item &item : points)
        parts.append(item ? QStringLiteral("%1,%2").arg(item->x()).arg(item->y()) : QStringLiteral("|"));
    return parts.join(QChar(0x20));
}

} // namespace

// QtTest runs every private slot as a test; each X_data slot declares columns and rows, and X then
// fetches and checks one row at a time.
class RiskRulesTest : public QObject
{
    Q_OBJECT

private slots:
    // ---------------------------------------------------------------------------------------
    // Row marks and the ABRA confirmation

    void rowStatus_data()
    {
        QTest::addColumn<QString>("statuses");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("updatedAt"); // "<none>" for none
        // The expected time has the spaces around the snake-case value removed.
        QTest::newRow("map") << R"({"100":{"status":"ok","updated_at":" 2024-05-01T10:00:00.000 "}})" << "ok"
                             << "2024-05-01T10:00:00.000";
        // The camel-case key is read only when updated_at is absent.
        QTest::newRow("camel-case time when the other is absent")
            << R"({"100":{"status":"na","updatedAt":"2024-05-01T10:00:00.000"}})" << "na" << "2024-05-01T10:00:00.000";
        // A present but blank updated_at gives no time, even though updatedAt holds "x", so the
        // camel-case key is not used as a fallback here.
        QTest::newRow("blank time is none") << R"({"100":{"status":"ok","updated_at":"  ","updatedAt":"x"}})" << "ok"
                                            << "<none>";
        // A plain string entry is itself the status and carries no time.
        QTest::newRow("text value is the status") << R"({"100":"na"})" << "na" << "<none>";
        // A status that is not a string, a bare number, or no entry for id 100 all give an empty
        // status and no time.
        QTest::newRow("status of another kind") << R"({"100":{"status":1}})" << "" << "<none>";
        QTest::newRow("number") << R"({"100":3})" << "" << "<none>";
        QTest::newRow("no entry") << R"({"101":"ok"})" << "" << "<none>";
    }
    void rowStatus()
    {
        QFETCH(QString, statuses);
        QFETCH(QString, status);
        QFETCH(QString, updatedAt);
        const Json map = json::parse(statuses.toUtf8());
        QCOMPARE(risk::statusValueForItem(map, 100), status);
        QCOMPARE(risk::statusUpdatedAtForItem(map, 100).value_or(QStringLiteral("<none>")), updatedAt);
    }

    void reflectionMinimum_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("acceptable");
        QTest::addColumn<bool>("meaningful");
        // Acceptance needs at least 15 characters after the surrounding whitespace is dropped, so
        // 14 letters padded with spaces still fail. Meaningful only needs some non-whitespace
        // character.
        QTest::newRow("three letters in spaces") << "   abc   " << false << true;
        QTest::newRow("14 letters in spaces") << "  abcdefghijklmn  " << false << true;
        QTest::newRow("15 letters") << "abcdefghijklmno" << true << true;
        // Text made only of whitespace is neither acceptable nor meaningful.
        QTest::newRow("20 spaces") << QString(20, QChar(0x20)) << false << false;
        QTest::newRow("tabs and newlines") << "\t\n \n" << false << false;
        // Counted in UTF-16 units: seven faces are 14 units, one letter more makes 15.
        QTest::newRow("7 faces") << QString::fromUtf8("😀😀😀😀😀😀😀") << false << true;
        QTest::newRow("7 faces and a letter") << QString::fromUtf8("😀😀😀😀😀😀😀a") << true << true;
        // Each of æ, ø and å is one UTF-16 unit, so these 14 letters stay one below the minimum.
        QTest::newRow("æøå counted once each") << QString::fromUtf8("æøåæøåæøåæøåæø") << false << true;
    }
    void reflectionMinimum()
    {
        QFETCH(QString, text);
        QFETCH(bool, acceptable);
        QFETCH(bool, meaningful);
        QCOMPARE(risk::isReflectionAcceptable(text), acceptable);
        QCOMPARE(risk::hasMeaningfulReflectionText(text), meaningful);
    }

    void confirmBlocked_data()
    {
        // -1 passes no detail at all (nullptr), while 0 passes a detail with no items; both expect
        // the same message.
        QTest::addColumn<int>("rows"); // -1: no ABRA loaded
        QTest::addColumn<QString>("statuses");
        QTest::addColumn<QString>("reflection");
        QTest::addColumn<QString>("message");
        // This text is longer than 15 characters, so the rows that use it test only the status
        // rule.
        const QString enough = QStringLiteral("Sele og forankring ok");
        QTest::newRow("nothing loaded") << -1 << "{}" << enough << "Velg en ABRA før du kan bekrefte.";
        QTest::newRow("no rows") << 0 << "{}" << enough << "Velg en ABRA før du kan bekrefte.";
        // When unmarked rows and a short or empty reflection occur together, one combined message
        // covers both.
        QTest::newRow("unmarked, short")
            << 2 << R"({"100":"ok"})" << "kort"
            << "Sett alle ABRA-punkter til OK eller NA, og skriv minst 15 tegn refleksjon.";
        QTest::newRow("unmarked, no text")
            << 2 << "{}" << "" << "Sett alle ABRA-punkter til OK eller NA, og skriv minst 15 tegn refleksjon.";
        QTest::newRow("unmarked") << 2 << R"({"100":"ok"})" << enough
                                  << "Sett alle ABRA-punkter til OK eller NA før du bekrefter.";
        // Status matching is case-sensitive here: "OK" does not count as a mark.
        QTest::newRow("status case matters") << 1 << R"({"100":"OK"})" << enough
                                             << "Sett alle ABRA-punkter til OK eller NA før du bekrefter.";
        // With every row marked, whitespace-only text and short visible text expect two different
        // messages.
        QTest::newRow("only spaces") << 2 << R"({"100":"ok","101":"na"})" << QString(20, QChar(0x20))
                                     << "Skriv minst 15 tegn før ABRA kan bekreftes.";
        QTest::newRow("short") << 2 << R"({"100":"ok","101":"na"})" << "  kort  "
                               << "Skriv minst 15 tegn refleksjon før du bekrefter.";
        // The object form {"status":"na"} counts the same as the plain string form.
        QTest::newRow("ready") << 2 << R"({"100":"ok","101":{"status":"na"}})" << enough << "";
        QTest::newRow("all NA") << 2 << R"({"100":"na","101":"na"})" << enough << "";
    }
    void confirmBlocked()
    {
        QFETCH(int, rows);
        QFETCH(QString, statuses);
        QFETCH(QString, reflection);
        QFETCH(QString, message);
        // std::max keeps -1 away from detailWithRows; the detail exists in every case, but only
        // rows >= 0 pass its address.
        const AbraDetail detail = detailWithRows(std::max(rows, 0));
        const AbraDetail *loaded = rows < 0 ? nullptr : &detail;
        const Json map = json::parse(statuses.toUtf8());
        QCOMPARE(risk::abraConfirmBlockedMessage(loaded, map, reflection), message);
        // canConfirmAbra is expected to agree with the message function: confirmation is allowed
        // exactly when the message is empty.
        QCOMPARE(risk::canConfirmAbra(loaded, map, reflection), message.isEmpty());
    }

    void snapshotBytes()
    {
        const AbraDetail detail = detailWithRows(3);
        // Row 100 is ok with a padded time, row 101 is na, and row 102 is the plain string "Ok".
        const Json statuses = parsed(R"({"100":{"status":"ok","updated_at":" 2024-05-01T10:00:00.000 "},)"
                                     R"("101":{"status":"na","updated_at":"2024-05-01T10:01:00.000"},"102":"Ok"})");
        const Json snapshot =
            risk::confirmedAbraSnapshot(detail, statuses, QStringLiteral("  Fallsikring er viktigst.  "),
                                        QStringLiteral("2024-05-01T10:05:00.000"));
        // The expected bytes show several rules. The reflection is trimmed and repeated as one
        // entry stamped with the confirmation time. The na row 101 is left out. hazard becomes
        // "risk" and mitigation becomes "action_text". Row 102's "Ok" is written as ui_status "ok"
        // with ok_at null. The keys are not in alphabetical order, so this byte comparison also
        // fixes the key order.
        QCOMPARE(json::compact(snapshot),
                 QByteArray(
                     R"({"id":7,"title":"Arbeid i høyden","reflection_text":"Fallsikring er viktigst.",)"
                     R"("reflection_entries":[{"text":"Fallsikring er viktigst.","created_at":"2024-05-01T10:05:00.000"}],)"
                     R"("items":[)"
                     R"({"id":100,"row_index":1,"task":"Oppgave 1","step":"Steg 1","risk":"Fare 1","action_text":"Tiltak 1",)"
                     R"("initial_risk":"Høy","residual_risk":"Lav","initial_risk_level":"Høy","residual_risk_level":"Lav",)"
                     R"("initial_risk_color":"Høy","residual_risk_color":"Lav","ui_status":"ok","ok_at":"2024-05-01T10:00:00.000"},)"
                     R"({"id":102,"row_index":3,"task":"Oppgave 3","step":"Steg 3","risk":"Fare 3","action_text":"Tiltak 3",)"
                     R"("initial_risk":"Høy","residual_risk":"Lav","initial_risk_level":"Høy","residual_risk_level":"Lav",)"
                     R"("initial_risk_color":"Høy","residual_risk_color":"Lav","ui_status":"ok","ok_at":null}],)"
                     R"("confirmed_at":"2024-05-01T10:05:00.000"})"));

        // All rows NA: a snapshot without items.
        const Json allNa = risk::confirmedAbraSnapshot(detailWithRows(2), parsed(R"({"100":"na","101":"na"})"),
                                                       QStringLiteral("x"), QStringLiteral("t"));
        QCOMPARE(json::compact(allNa["items"]), QByteArray("[]"));
    }

    void removingConfirmedAbras()
    {
        // Two entries share id 1, and one entry has no id.
        const Json list = parsed(R"([{"id":1,"title":"A"},{"id":2},{"id":1,"title":"A igjen"},{"title":"uten id"}])");
        QVERIFY(risk::isAbraConfirmed(list, 1));
        QVERIFY(!risk::isAbraConfirmed(list, 3));
        // Both id-1 entries are removed; the entry without an id and the id-2 entry are kept in
        // order.
        QCOMPARE(json::compact(risk::withoutConfirmedAbra(list, 1)), QByteArray(R"([{"id":2},{"title":"uten id"}])"));
    }

    void entryDate_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        // An ISO time prints as dd.MM.yyyy HH:mm, text that is not a date is returned unchanged,
        // and blank text becomes empty.
        QTest::newRow("local time") << "2024-05-01T09:05:00.000" << "01.05.2024 09:05";
        QTest::newRow("not a date kept") << "i går" << "i går";
        QTest::newRow("blank") << "   " << "";
    }
    void entryDate()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QCOMPARE(risk::formatEntryDate(input), output);
    }

    // ---------------------------------------------------------------------------------------
    // Other risks

    void residualRisk_data()
    {
        QTest::addColumn<QString>("consequence");
        QTest::addColumn<QString>("likelihood");
        QTest::addColumn<QString>("residual");
        const QStringList words{QStringLiteral("Lav"), QStringLiteral("Middels"), QStringLiteral("Høy")};
        // The table is row-major by consequence then likelihood, read at c * 3 + l; for example,
        // Lav x Høy is c=0, l=2, which gives table[2] = "Middels".
        const QStringList table{"Lav", "Lav", "Middels", "Lav", "Middels", "Høy", "Middels", "Høy", "Høy"};
        for (int c = 0; c < 3; ++c) {
            for (int l = 0; l < 3; ++l)
                QTest::addRow("%s x %s", qPrintable(words[c]), qPrintable(words[l]))
                    << words[c] << words[l] << table[c * 3 + l];
        }
        // Input is trimmed and compared without case: HØY x Lav reads table[6], which is
        // "Middels".
        QTest::newRow("capitals and spaces") << QString::fromUtf8("  HØY ") << "Lav" << "Middels";
        // "hoy" and "high" both count as Høy, and Høy x Høy gives table[8], which is "Høy".
        QTest::newRow("hoy and high") << "hoy" << "high" << QString::fromUtf8("Høy");
        QTest::newRow("medium") << "medium" << "Medium" << "Middels";
        // Any word outside the three levels, an empty string or "-" gives "-".
        QTest::newRow("moderat is out of the table") << "moderat" << QString::fromUtf8("Høy") << "-";
        QTest::newRow("empty") << "" << "Lav" << "-";
        QTest::newRow("a dash") << "-" << "-" << "-";
    }
    void residualRisk()
    {
        QFETCH(QString, consequence);
        QFETCH(QString, likelihood);
        QFETCH(QString, residual);
        QCOMPARE(risk::calculateResidualRisk(consequence, likelihood), residual);
    }

    void normalizeOtherRisk_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("normalized");
        // The original keys stay in place, and consequence is trimmed in place. created_at is
        // copied from createdAt, risk_label is worked out as Lav x Høy = Middels, and a levels
        // object is appended. The unknown key "x" survives.
        QTest::newRow("older time key kept, copied")
            << R"({"task":"T","createdAt":"2024-05-01T08:00:00.000","consequence":" Lav ","likelihood":"Høy","x":1})"
            << R"({"task":"T","createdAt":"2024-05-01T08:00:00.000","consequence":"Lav","likelihood":"Høy","x":1,)"
               R"("created_at":"2024-05-01T08:00:00.000","risk_label":"Middels","levels":{"consequence":"Lav","likelihood":"Høy"}})";
        // Levels supply consequence and likelihood and are kept whole, note included. The numeric
        // "opprettet" value becomes created_at as the text "20240501".
        QTest::newRow("levels only")
            << R"({"levels":{"consequence":"Høy","likelihood":"Høy","note":"n"},"opprettet":20240501})"
            << R"({"levels":{"consequence":"Høy","likelihood":"Høy","note":"n"},"opprettet":20240501,"created_at":"20240501",)"
               R"("consequence":"Høy","likelihood":"Høy","risk_label":"Høy"})";
        // A blank created_at takes the passed-in time "NOW". A null consequence and a missing
        // likelihood both default to Middels.
        QTest::newRow("no level, blank time")
            << R"({"created_at":"  ","consequence":null})"
            << R"({"created_at":"NOW","consequence":"Middels","likelihood":"Middels","risk_label":"Middels",)"
               R"("levels":{"consequence":"Middels","likelihood":"Middels"}})";
        // An unknown level word is kept as written, but risk_label is worked out again as "-",
        // replacing the stored "Lav".
        QTest::newRow("word out of the table stays")
            << R"({"created_at":"t","consequence":"moderat","likelihood":"Lav","risk_label":"Lav"})"
            << R"({"created_at":"t","consequence":"moderat","likelihood":"Lav","risk_label":"-",)"
               R"("levels":{"consequence":"moderat","likelihood":"Lav"}})";
    }
    void normalizeOtherRisk()
    {
        QFETCH(QString, record);
        QFETCH(QString, normalized);
        // "NOW" is the fallback creation time given to the normalizer.
        QCOMPARE(QString::fromUtf8(json::compact(risk::normalizeOtherRisk(json::parse(record.toUtf8()), QStringLiteral("NOW")))),
                 normalized);
    }

    void otherRiskCard()
    {
        // A new card takes its index and time from the arguments, defaults both levels and the
        // label to Middels, and starts expanded.
        QCOMPARE(json::compact(risk::newOtherRisk(3, QStringLiteral("2024-05-01T08:00:00.000"))),
                 QByteArray(R"({"task":"","risk":"","action":"","consequence":"Middels","likelihood":"Middels",)"
                            R"("risk_label":"Middels","index":3,"created_at":"2024-05-01T08:00:00.000","collapsed":false})"));
        // The formatted date gets the "Opprettet" prefix; text that is not a date is kept after
        // the prefix.
        QCOMPARE(risk::formatOtherRiskCreatedAt(QStringLiteral("2024-05-01T08:03:00.000")),
                 QStringLiteral("Opprettet 01.05.2024 08:03"));
        QCOMPARE(risk::formatOtherRiskCreatedAt(QStringLiteral("i dag")), QStringLiteral("Opprettet i dag"));
        // A blank level or "-" is shown as the default Middels; any other word is trimmed and
        // shown as it is.
        QCOMPARE(risk::shownLevel(QStringLiteral(" - ")), QStringLiteral("Middels"));
        QCOMPARE(risk::shownLevel(QString()), QStringLiteral("Middels"));
        QCOMPARE(risk::shownLevel(QStringLiteral(" moderat ")), QStringLiteral("moderat"));
    }

    // ---------------------------------------------------------------------------------------
    // The drawn signature

    void drawEncoding()
    {
        // std::nullopt entries mark pen lifts between strokes; the final lift is kept in the
        // encoding.
        const PointList points{QPointF(10, 20), QPointF(11.5, 21), std::nullopt, QPointF(40, 22), std::nullopt};
        // The text is "draw:" followed by a compact JSON array; coordinates always carry a decimal
        // point, and lifts are null.
        QCOMPARE(serialize(points),
                 QStringLiteral(R"(draw:[{"x":10.0,"y":20.0},{"x":11.5,"y":21.0},null,{"x":40.0,"y":22.0},null])"));
        QCOMPARE(serialize({}), QStringLiteral("draw:[]"));
        // Small values are written in plain decimal (0.001), not in exponent form.
        QCOMPARE(serialize({QPointF(-0.25, 1e-3)}), QStringLiteral(R"(draw:[{"x":-0.25,"y":0.001}])"));
        // Decoding the encoded text gives back an equal list, lifts included.
        QCOMPARE(deserialize(serialize(points)), points);
    }

    void drawDecoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("points");
        QTest::newRow("written form") << R"(draw:[{"x":10.0,"y":20.0},null,{"x":40.5,"y":22.0},null])"
                                      << "10,20 | 40.5,22 |";
        // Spaces after the prefix, reversed key order and integer coordinates are all accepted.
        QTest::newRow("integers and blanks") << R"(draw: [ {"y": 2, "x": 1} ])" << "1,2";
        // Entries that are not full x/y objects (a number, a half point or a string) become lifts
        // rather than errors.
        QTest::newRow("number and half point are lifts") << R"(draw:[5,{"x":1},{"x":1,"y":2},"a"])" << "| | 1,2 |";
        // A coordinate of the wrong type, whether a string or null, empties the whole result
        // instead of making a lift.
        QTest::newRow("text coordinate spoils all") << R"(draw:[{"x":1,"y":2},{"x":"3","y":4}])" << "";
        QTest::newRow("null coordinate spoils all") << R"(draw:[{"x":1,"y":null}])" << "";
        // A missing "draw:" prefix, a non-array value or broken JSON all decode to nothing.
        QTest::newRow("no prefix") << R"([{"x":1,"y":2}])" << "";
        QTest::newRow("not an array") << R"(draw:{"x":1,"y":2})" << "";
        QTest::newRow("broken") << R"(draw:[{"x":1,)" << "";
    }
    void drawDecoding()
    {
        QFETCH(QString, text);
        QFETCH(QString, points);
        QCOMPARE(shape(deserialize(text)), points);
    }

    void storedDrawing_data()
    {
        QTest::addColumn<QString>("data");    // "signature_data"; "<none>": absent
        QTest::addColumn<QString>("strokes"); // JSON of "strokes"; "<none>": absent
        QTest::addColumn<QString>("points");
        // An empty draw list falls back to strokes. Each stroke is a flat number list read in x,y
        // pairs, so the odd trailing 70 is dropped. Lifts separate strokes, with none after the
        // last one.
        QTest::newRow("empty draw, older strokes") << "draw:[]" << "[[10,20,30,40],[50,60,70]]" << "10,20 30,40 | 50,60";
        // A draw text that fails to decode also falls back to strokes.
        QTest::newRow("spoilt draw, older strokes") << R"(draw:[{"x":"1","y":2}])" << "[[1,2]]" << "1,2";
        // Readable draw data is used and the strokes are ignored.
        QTest::newRow("draw wins") << R"(draw:[{"x":1,"y":2}])" << "[[5,6]]" << "1,2";
        // The non-list 3 and the empty list are skipped without adding lifts. Inside [1,"a",2,3]
        // the string is skipped, which leaves 1,2 plus an odd 3 that is dropped.
        QTest::newRow("strokes skip what is no list or number") << "<none>" << R"([3,[1,"a",2,3],[],[4,5]])"
                                                                << "1,2 | 4,5";
        QTest::newRow("nothing") << "<none>" << "<none>" << "";
    }
    void storedDrawing()
    {
        QFETCH(QString, data);
        QFETCH(QString, strokes);
        QFETCH(QString, points);
        Json record = Json::object();
        if (data != QLatin1String("<none>"))
            record["signature_data"] = json::toStd(data);
        if (strokes != QLatin1String("<none>"))
            record["strokes"] = json::parse(strokes.toUtf8());
        QCOMPARE(shape(deserializeStored(record)), points);
    }

    // Second case traced: width allows (416-16)/100 = 4 but height only (66-16)/50 = 1. At scale 1
    // the box is 100 wide, and (416-100)/2 = 158 gives the left edge. A trailing lift passes
    // through unchanged.
    void fitRule()
    {
        // A 100 x 50 box into 216 x 116: scale 2 either way, 8 px free all round.
        QCOMPARE(shape(fitted({QPointF(10, 10), QPointF(110, 60), std::nullopt}, QSizeF(216, 116))), "8,8 208,108 |");
        // The tighter side decides: height 50 into 66 gives 1, centred across the width.
        QCOMPARE(shape(fitted({QPointF(0, 0), QPointF(100, 50)}, QSizeF(416, 66))), "158,8 258,58");
        // A flat line and a lone point are drawn as stored.
        QCOMPARE(shape(fitted({QPointF(5, 9), QPointF(80, 9)}, QSizeF(300, 84))), "5,9 80,9");
        QCOMPARE(shape(fitted({QPointF(5, 9)}, QSizeF(300, 84))), "5,9");
    }

    void dialogSize_data()
    {
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<QSizeF>("dialog");
        // The rows fix one ordinary screen, one large screen where both sides stop at 980, and one
        // small screen where the dialog (320 x 420) comes out larger than the screen.
        QTest::newRow("1000 x 700") << QSizeF(1000, 700) << QSizeF(960, 630);
        QTest::newRow("2000 x 1500") << QSizeF(2000, 1500) << QSizeF(980, 980);
        QTest::newRow("small screen") << QSizeF(300, 400) << QSizeF(320, 420);
    }
    void dialogSize()
    {
        QFETCH(QSizeF, screen);
        QFETCH(QSizeF, dialog);
        QCOMPARE(signature::dialogSize(screen), dialog);
    }

    // ---------------------------------------------------------------------------------------
    // Participants and the confirmation

    void lockRule_data()
    {
        QTest::addColumn<QString>("verifiedAt");
        QTest::addColumn<QString>("confirmedAt"); // "<none>" for none
        QTest::addColumn<bool>("locked");
        // The confirmation is 08:00 UTC; localText is the same instant in local form, so the
        // "other zone" rows compare instants, not text.
        const DateTime confirmation = DateTime::utc(2024, 5, 2, 8, 0, 0);
        const QString utcText = confirmation.toIso();
        const QString localText = confirmation.toLocal().toIso();
        // A verification is locked when its time is at or before the confirmation. A missing,
        // empty or unreadable time on either side gives no lock.
        QTest::newRow("no confirmation") << "2024-05-01T08:00:00.000" << "<none>" << false;
        QTest::newRow("empty confirmation") << "2024-05-01T08:00:00.000" << "" << false;
        QTest::newRow("earlier") << "2024-05-01T08:00:00.000" << "2024-05-02T08:00:00.000" << true;
        QTest::newRow("same instant") << "2024-05-02T08:00:00.000" << "2024-05-02T08:00:00.000" << true;
        QTest::newRow("a second later") << "2024-05-02T08:00:01.000" << "2024-05-02T08:00:00.000" << false;
        QTest::newRow("same instant, other zone") << localText << utcText << true;
        // Adding 1000000 microseconds moves the verification one second past the confirmation.
        QTest::newRow("a second later, other zone")
            << confirmation.addMicroseconds(1000000).toLocal().toIso() << utcText << false;
        QTest::newRow("not a time") << "i går" << "2024-05-02T08:00:00.000" << false;
        QTest::newRow("confirmation not a time") << "2024-05-01T08:00:00.000" << "snart" << false;
    }
    void lockRule()
    {
        QFETCH(QString, verifiedAt);
        QFETCH(QString, confirmedAt);
        QFETCH(bool, locked);
        const std::optional<QString> confirmation =
            confirmedAt == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(confirmedAt);
        QCOMPARE(risk::isVerificationLocked(verifiedAt, confirmation), locked);
    }

    void verifyAndWithdraw()
    {
        // The history holds a blank string and a number alongside "a".
        const Json record = parsed(R"({"name":"Kari","verified":false,"verification_history":["a","",7],"keep":1})");
        // verified drops the blank and the non-string entries, appends "b", sets verified to true,
        // and adds verified_at as the last key.
        const Json once = risk::verified(record, QStringLiteral("b"));
        QCOMPARE(json::compact(once),
                 QByteArray(R"({"name":"Kari","verified":true,"verification_history":["a","b"],"keep":1,"verified_at":"b"})"));
        // Removing "b" leaves "a", so verified stays true and verified_at goes back to the last
        // remaining entry.
        QCOMPARE(json::compact(risk::withoutVerification(once, QStringLiteral("b"))),
                 QByteArray(R"({"name":"Kari","verified":true,"verification_history":["a"],"keep":1,"verified_at":"a"})"));
        // Removing the only entry sets verified to false, verified_at to null and the history to
        // empty.
        const Json only = risk::verified(parsed(R"({"name":"Per"})"), QStringLiteral("c"));
        QCOMPARE(json::compact(risk::withoutVerification(only, QStringLiteral("c"))),
                 QByteArray(R"({"name":"Per","verified":false,"verified_at":null,"verification_history":[]})"));
    }

    void confirmationTime()
    {
        // The result is the 2024-05-02 value, which here is both the last and the latest non-empty
        // time; blank values and records without the key are skipped.
        const Json signatures = parsed(R"([{"risk_analysis_confirmed_at":"2024-05-01T09:00:00.000"},)"
                                       R"({"risk_analysis_confirmed_at":"2024-05-02T08:00:00.000"},)"
                                       R"({"risk_analysis_confirmed_at":""},{"name":"x"}])");
        QCOMPARE(risk::riskAnalysisConfirmedAt(signatures), std::optional<QString>(QStringLiteral("2024-05-02T08:00:00.000")));
        // When every time is blank, no confirmation time is returned.
        QCOMPARE(risk::riskAnalysisConfirmedAt(parsed(R"([{"risk_analysis_confirmed_at":""}])")), std::nullopt);
        // stamped overwrites an existing time and adds the key where it is missing, keeping the
        // other fields.
        QCOMPARE(json::compact(risk::stamped(parsed(R"([{"name":"A","risk_analysis_confirmed_at":"old"},{"name":"B"}])"),
                                             QStringLiteral("new"))),
                 QByteArray(R"([{"name":"A","risk_analysis_confirmed_at":"new"},{"name":"B","risk_analysis_confirmed_at":"new"}])"));
    }

    void riskBasis_data()
    {
        QTest::addColumn<QString>("confirmedAbras");
        QTest::addColumn<bool>("abraSelected");
        QTest::addColumn<QString>("otherRisks");
        QTest::addColumn<bool>("basis");
        // There is a basis with any confirmed ABRA, or with other risks while no ABRA is selected;
        // a selected but unconfirmed ABRA blocks the other-risk route.
        QTest::newRow("confirmed ABRA") << R"([{"id":1}])" << true << "[]" << true;
        QTest::newRow("other risk, nothing selected") << "[]" << false << R"([{}])" << true;
        QTest::newRow("selected ABRA not confirmed") << "[]" << true << R"([{}])" << false;
        QTest::newRow("nothing") << "[]" << false << "[]" << false;
    }
    void riskBasis()
    {
        QFETCH(QString, confirmedAbras);
        QFETCH(bool, abraSelected);
        QFETCH(QString, otherRisks);
        QFETCH(bool, basis);
        QCOMPARE(risk::hasMinimumRiskBasis(json::parse(confirmedAbras.toUtf8()), abraSelected,
                                           json::parse(otherRisks.toUtf8())),
                 basis);
    }
};

// A Q_OBJECT class defined in a .cpp file needs the moc include that follows for its generated
// code.
VEK_TEST_MAIN(RiskRulesTest)
#include "tst_risk_rules.moc"
