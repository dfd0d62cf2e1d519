// The Office preview model's table rules, the text repairs and decodings the readers share, and
// the CSV reader.

#include "TestSupport.h"
#include "office/CsvReader.h"
#include "office/OfficePreview.h"
#include "office/OfficeText.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace vek::office;

namespace {

QString u16(std::u16string_view text)
{
    // The length is passed explicitly, so no terminating null is needed and embedded controls such
    // as U+009D are kept.
    return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}

// Builds a grid of rows by fields whose cells name their own position, with each row ending in
// CRLF. For example, csvRows(2, 2) gives "r0c0;r0c1\r\nr1c0;r1c1\r\n". Truncation tests can then
// check exactly which cell lands at a kept position.
QByteArray csvRows(int rows, int fields, const char *delimiter = ";")
{
    QByteArray out;
    for (int r = 0; r < rows; ++r) {
        for (int f = 0; f < fields; ++f)
            out += (f ? delimiter : "") + QByteArray("r") + QByteArray::number(r) + "c" + QByteArray::number(f);
        out += "\r\n";
    }
    return out;
}

} // namespace

// Each private slot is a QtTest case. A slot ending in _data only declares columns and rows, which
// the same-named test reads back with QFETCH.
class OfficeTextTest : public QObject
{
    Q_OBJECT
private slots:
    void firstSheetOfEmptyWorkbook();
    void columnCountIsWidestRow();
    void unavailableResultIsEmpty();
    void tableKeepsItsBounds();

    void repairMojibake_data();
    void repairMojibake();
    void decodeXmlText_data();
    void decodeXmlText();
    void decodeXmlTextRejectsCodePointsBeyondUnicode();
    void decodeTextBytes_data();
    void decodeTextBytes();

    void scannerMatchesLazyPatterns();
    void scannerEndsSelfClosedElements();

    void detectDelimiter_data();
    void detectDelimiter();
    void parseLine_data();
    void parseLine();
    void csvPreview();
    void csvPreviewCutsRowsAndColumns();
    void csvLinesBreakOnlyAtLineFeeds();
    void csvWithoutRowsIsUnavailable_data();
    void csvWithoutRowsIsUnavailable();
};

// A default-constructed workbook must still hand out a first sheet with a default name and an
// empty grid, so callers never need a null check.
void OfficeTextTest::firstSheetOfEmptyWorkbook()
{
    const ExcelPreviewData workbook;
    QCOMPARE(workbook.firstSheet().name, QStringLiteral("Ark 1"));
    QCOMPARE(workbook.firstSheet().rowCount(), 0);
    QCOMPARE(workbook.firstSheet().columnCount(), 0);
}

// The column count is the widest row, not the first or the last one: widths 3, 7 and 5 give 7.
// Each row number is taken as sheet.rows.size() + 1 before the append, so the rows are numbered 1
// to 3.
void OfficeTextTest::columnCountIsWidestRow()
{
    ExcelPreviewSheet sheet;
    for (int width : {3, 7, 5})
        sheet.rows.append(ExcelPreviewRow{sheet.rows.size() + 1, QList<ExcelPreviewCell>(width)});
    QCOMPARE(sheet.columnCount(), 7);
    QCOMPARE(sheet.rowCount(), 3);
}

// The unavailable result carries the given reason as its message under a fixed title, with every
// list empty, every count zero and both truncation flags off. readFailed names the application in
// its message.
void OfficeTextTest::unavailableResultIsEmpty()
{
    const OfficePreviewData data = OfficePreviewData::unavailable(QStringLiteral("Grunn"));
    QCOMPARE(data.title, QStringLiteral("Enkel visning ikke tilgjengelig"));
    QCOMPARE(data.message, QStringLiteral("Grunn"));
    QVERIFY(!data.isAvailable);
    QVERIFY(!data.sheetName && !data.workbook);
    QVERIFY(data.blocks.isEmpty() && data.texts.isEmpty() && data.rows.isEmpty() && data.rowLabels.isEmpty()
            && data.images.isEmpty());
    QCOMPARE(data.totalRows, 0);
    QCOMPARE(data.totalColumns, 0);
    QVERIFY(!data.rowsTruncated && !data.columnsTruncated);
    QCOMPARE(OfficePreviewData::readFailed(QStringLiteral("Excel")).message,
             QStringLiteral("Kunne ikke lese innholdet i dokumentet for enkel visning. Du kan fortsatt "
                            "åpne filen direkte i Excel."));
}

// A 120 by 25 grid must come back cut to 80 rows and 20 columns, while the totals still report the
// full size and both truncation flags are set. Cell "r79c19" in the last kept position shows that
// the cut keeps the top-left corner, and the row labels count from "1".
void OfficeTextTest::tableKeepsItsBounds()
{
    const OfficePreviewData data = buildCsvPreview(csvRows(120, 25));
    QVERIFY(data.isAvailable);
    QCOMPARE(data.rows.size(), 80);
    for (const QStringList &row : data.rows)
        QCOMPARE(row.size(), 20);
    QCOMPARE(data.rowLabels.size(), 80);
    QCOMPARE(data.rowLabels.last(), QStringLiteral("80"));
    QCOMPARE(data.totalRows, 120);
    QCOMPARE(data.totalColumns, 25);
    QVERIFY(data.rowsTruncated);
    QVERIFY(data.columnsTruncated);
    QCOMPARE(data.rows.at(79).at(19), QStringLiteral("r79c19"));
}

// "double" rows hold text that was damaged twice and "single" rows text damaged once. Both kinds
// must repair to the same characters, with the dashes and curly quotes reduced to plain ASCII.
void OfficeTextTest::repairMojibake_data()
{
    QTest::addColumn<QString>("damaged");
    QTest::addColumn<QString>("expected");
    QTest::newRow("double æ") << u16(u"\u00C3\u0192\u00C2\u00A6") << QStringLiteral("æ");
    QTest::newRow("single æ") << u16(u"\u00C3\u00A6") << QStringLiteral("æ");
    QTest::newRow("single ø in a word") << u16(u"Gr\u00C3\u00B8nn") << QStringLiteral("Grønn");
    QTest::newRow("double Æ ends with no-break space") << u16(u"\u00C3\u0192\u00E2\u20AC\u00A0") << QStringLiteral("Æ");
    QTest::newRow("double Å") << u16(u"\u00C3\u0192\u00E2\u20AC\u00A6") << QStringLiteral("Å");
    QTest::newRow("single Ø") << u16(u"\u00C3\u02DC") << QStringLiteral("Ø");
    QTest::newRow("é è ü") << u16(u"\u00C3\u00A9\u00C3\u00A8\u00C3\u00BC") << QStringLiteral("éèü");
    QTest::newRow("double en dash") << u16(u"a \u00C3\u00A2\u00E2\u201A\u00AC\u00E2\u20AC\u0153 b") << QStringLiteral("a - b");
    // The singly damaged quote is the tail of the doubly damaged dash: the dash must win.
    QTest::newRow("double em dash with control") << u16(u"\u00C3\u00A2\u00E2\u201A\u00AC\u00E2\u20AC\u009D") << QStringLiteral("-");
    QTest::newRow("double left quote") << u16(u"\u00C3\u00A2\u00E2\u201A\u00AC\u00C5\u201C") << QStringLiteral("\"");
    QTest::newRow("double right quote") << u16(u"\u00C3\u00A2\u00E2\u201A\u00AC\u00C2\u009D") << QStringLiteral("\"");
    QTest::newRow("double apostrophes") << u16(u"\u00C3\u00A2\u00E2\u201A\u00AC\u00CB\u0153x\u00C3\u00A2\u00E2\u201A\u00AC\u00E2\u201E\u00A2") << QStringLiteral("'x'");
    QTest::newRow("single dashes") << u16(u"\u00E2\u20AC\u201C\u00E2\u20AC\u201D") << QStringLiteral("--");
    QTest::newRow("single quotes") << u16(u"\u00E2\u20AC\u0153q\u00E2\u20AC\u009D \u00E2\u20AC\u02DCs\u00E2\u20AC\u2122") << QStringLiteral("\"q\" 's'");
    // Text that is already correct, including an en dash and guillemets, must come through
    // unchanged, and so must an empty string.
    QTest::newRow("sound text") << QStringLiteral("Høyde – «sikring»") << QStringLiteral("Høyde – «sikring»");
    QTest::newRow("empty") << QString() << QString();
}

void OfficeTextTest::repairMojibake()
{
    QFETCH(QString, damaged);
    QFETCH(QString, expected);
    QCOMPARE(vek::office::repairMojibake(damaged), expected);
}

// Only lower-case named entities and numeric references ending in a semicolon are decoded, and
// anything else stays literal. "&amp;lt;" giving "&lt;" shows that decoding is a single pass.
void OfficeTextTest::decodeXmlText_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected");
    QTest::newRow("escaped reference stays literal") << "&amp;lt;" << "&lt;";
    QTest::newRow("angle brackets") << "&lt;ord&gt;" << "<ord>";
    QTest::newRow("quotes") << "&quot;a&apos;" << "\"a'";
    QTest::newRow("hex 230") << "&#xE6;" << "æ";
    QTest::newRow("hex lower digits") << "&#xe6;" << "æ";
    QTest::newRow("decimal 230") << "&#230;" << "æ";
    QTest::newRow("CR and LF both line feeds") << "&#13;&#10;" << "\n\n";
    QTest::newRow("padded 13 is a carriage return") << "&#013;" << "\r";
    QTest::newRow("astral code point") << "&#128512;" << QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("unknown name") << "&nbsp;x" << "&nbsp;x";
    QTest::newRow("capitalised name") << "&Amp;" << "&Amp;";
    QTest::newRow("capital X") << "&#X41;" << "&#X41;";
    QTest::newRow("no digits") << "&#;&#x;" << "&#;&#x;";
    QTest::newRow("no semicolon") << "&#65 &amp" << "&#65 &amp";
    // A reference whose digits overflow 64 bits is dropped entirely rather than left as text,
    // while leading zeros alone do not count as overflow.
    QTest::newRow("hex too long for 64 bits removed") << "a&#x10000000000000000;b" << "ab";
    QTest::newRow("decimal too long for 64 bits removed") << "a&#99999999999999999999;b" << "ab";
    QTest::newRow("leading zeros") << "&#x0000000000000000000041;" << "A";
    QTest::newRow("lone ampersand") << "R&D" << "R&D";
    // The two references decode to a singly damaged pair, which the repair step then turns into
    // one letter, so repair runs after decoding.
    QTest::newRow("repaired afterwards") << QString::fromUtf8("&#xC3;&#xB8;") << "ø";
}

void OfficeTextTest::decodeXmlText()
{
    QFETCH(QString, xml);
    QFETCH(QString, expected);
    QCOMPARE(vek::office::decodeXmlText(xml), expected);
}

// Code points above the Unicode maximum throw OfficeReadError in both hex and decimal form. The
// maximum itself decodes to a surrogate pair, hence a size of 2.
void OfficeTextTest::decodeXmlTextRejectsCodePointsBeyondUnicode()
{
    QVERIFY_THROWS_EXCEPTION(OfficeReadError, vek::office::decodeXmlText(u"&#x110000;"));
    QVERIFY_THROWS_EXCEPTION(OfficeReadError, vek::office::decodeXmlText(u"&#1114112;"));
    QCOMPARE(vek::office::decodeXmlText(u"&#x10FFFF;").size(), 2);
}

// Valid UTF-8 is decoded as UTF-8, with a leading BOM kept as U+FEFF. Bytes that are not valid
// UTF-8, including a sequence cut off at the end, are read one byte per character. The "latin-1
// bytes repaired" row shows that the result also passes through the mojibake repair.
void OfficeTextTest::decodeTextBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("utf-8") << QByteArray("Gr\xC3\xB8nn") << QStringLiteral("Grønn");
    QTest::newRow("byte-order mark kept") << QByteArray("\xEF\xBB\xBFx") << QString(QChar(0xFEFF)) + u'x';
    QTest::newRow("windows code page") << QByteArray("Gr\xF8nn") << QStringLiteral("Grønn");
    QTest::newRow("latin-1 bytes repaired") << QByteArray("\xC3\x83\xC2\xB8") << QStringLiteral("ø");
    QTest::newRow("truncated sequence") << QByteArray("a\xC3") << QStringLiteral("aÃ");
}

void OfficeTextTest::decodeTextBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(vek::office::decodeTextBytes(bytes), expected);
}

void OfficeTextTest::scannerMatchesLazyPatterns()
{
    // Without self-closed tags the scanner finds exactly what the lazy patterns find, in random
    // soup of the pieces that make them differ: prefixes of longer names, missing closes, tags
    // without their ">".
    const QStringList pieces{"<w:p>", "<w:p w:x=\"1\">", "</w:p>", "<w:pPr>", "<w:p", "<w:tbl>", "</w:tbl>",
                             "<w:tblPr>", ">", "x", " ", "<", "</w:p", "<w:hyperlink r:id=\"a\">", "</w:hyperlink>",
                             "<w:hyperlinks>", "<W:P>"};
    // This is the reference behaviour. The \b after each name keeps "<w:pPr>" and "<w:tblPr>" from
    // opening a match, and the lazy [\s\S]*? stops at the first closing tag. Matching is
    // case-sensitive, so "<W:P>" never matches.
    const QRegularExpression lazy(R"x(<w:p\b[\s\S]*?<\/w:p>|<w:tbl\b[\s\S]*?<\/w:tbl>)x");
    // Group 1 takes everything up to the first ">" as the attributes, and group 2 takes the
    // content up to the first closing tag.
    const QRegularExpression tagged(R"x(<w:hyperlink\b([^>]*)>([\s\S]*?)<\/w:hyperlink>)x");
    // A fixed seed makes every run build the same soup, so a failing round can be reproduced.
    QRandomGenerator random(2024);
    qsizetype matched = 0; // the soup must hold real matches, or the comparison says nothing
    // Each of the 3000 rounds joins 1 to 23 pieces, since the upper bound of bounded is exclusive.
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int count = random.bounded(1, 24);
        for (int i = 0; i < count; ++i)
            text += pieces.at(random.bounded(pieces.size()));

        QStringList expected;
        for (auto it = lazy.globalMatch(text); it.hasNext();)
            expected.append(it.next().captured(0));
        QStringList found;
        // The scanner gets the same two element names and closing tags as the lazy pattern, and
        // its matches must equal the regex matches in both content and order.
        ElementScanner scanner(text, {{"w:p", {"</w:p>"}, true, false}, {"w:tbl", {"</w:tbl>"}, true, false}});
        while (const auto m = scanner.next())
            found.append(m->whole(text).toString());
        QCOMPARE(found, expected);
        matched += found.size();

        expected.clear();
        for (auto it = tagged.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            expected.append(m.captured(1) + "|" + m.captured(2));
        }
        found.clear();
        // The attributes and content are joined with "|" in the same way as the regex captures, so
        // an empty attribute part and an empty content part still compare exactly.
        ElementScanner links(text, {{"w:hyperlink", {"</w:hyperlink>"}}});
        while (const auto m = links.next())
            found.append(m->attributes(text).toString() + "|" + m->content(text).toString());
        QCOMPARE(found, expected);
        matched += found.size();
    }
    QVERIFY(matched > 1000);
}

// A self-closed w:p ends at its own "/>", with or without attributes and a space before it. A w:p
// nested inside w:tbl is not reported on its own, so scanning resumes after the end of each whole
// match.
void OfficeTextTest::scannerEndsSelfClosedElements()
{
    const QString text = "<w:p/><w:tbl><w:p>a</w:p></w:tbl><w:p w:x=\"1\" /><w:p>b</w:p>";
    QStringList found;
    ElementScanner scanner(text, {{"w:p", {"</w:p>"}, true, false}, {"w:tbl", {"</w:tbl>"}, true, false}});
    while (const auto m = scanner.next())
        found.append(m->whole(text).toString());
    QCOMPARE(found, (QStringList{"<w:p/>", "<w:tbl><w:p>a</w:p></w:tbl>", "<w:p w:x=\"1\" />", "<w:p>b</w:p>"}));
}

// The delimiter is whichever of semicolon, comma or tab occurs most often outside quotes over the
// first ten lines, and a tie or no delimiter at all gives semicolon. In the last row, ten
// semicolons beat the eleven commas because the eleventh line is never read.
void OfficeTextTest::detectDelimiter_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("expected");
    QTest::newRow("tie goes to semicolon") << QStringList{"a;b,c"} << ";";
    QTest::newRow("none at all") << QStringList{"abc", "def"} << ";";
    QTest::newRow("commas") << QStringList{"a,b,c", "d;e,f"} << ",";
    QTest::newRow("tabs") << QStringList{"a\tb\tc", "a,b"} << "\t";
    QTest::newRow("quoted delimiters do not count") << QStringList{"\"a,b,c\";d"} << ";";
    QTest::newRow("only the first ten lines") << (QStringList(10, "a;b") << "a,b,c,d,e,f,g,h,i,j,k,l") << ";";
}

void OfficeTextTest::detectDelimiter()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, expected);
    QList<QStringView> views;
    for (const QString &line : lines)
        views.append(line);
    // The detector returns a single character, so the test compares it with the first character of
    // the expected string.
    QCOMPARE(detectCsvDelimiter(views), expected.at(0));
}

// Fields split at delimiters outside quotes, quote characters are dropped, doubled quotes become
// one, and fields are trimmed, including a leading BOM. A quote inside a field opens a quoted
// span, and an unclosed quote runs to the end of the line.
void OfficeTextTest::parseLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("delimiters");
    QTest::newRow("quoted fields") << "\"Navn\";\"Adresse; 2. etg\"" << QStringList{"Navn", "Adresse; 2. etg"} << 1;
    QTest::newRow("doubled quotes") << "\"Han sa \"\"hei\"\" to ganger\"" << QStringList{"Han sa \"hei\" to ganger"} << 0;
    QTest::newRow("trailing delimiter") << "a;b;" << QStringList{"a", "b", ""} << 2;
    QTest::newRow("fields trimmed") << "  a ; b  " << QStringList{"a", "b"} << 1;
    QTest::newRow("quotes mid-field") << "ab\"c;d\"e;f" << QStringList{"abc;de", "f"} << 1;
    QTest::newRow("unclosed quote") << "\"a;b" << QStringList{"a;b"} << 0;
    QTest::newRow("byte-order mark trimmed") << QString(QChar(0xFEFF)) + "x;y" << QStringList{"x", "y"} << 1;
}

void OfficeTextTest::parseLine()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QFETCH(int, delimiters);
    QCOMPARE(parseDelimitedLine(line, u';'), fields);
    QCOMPARE(countDelimiterOutsideQuotes(line, u';'), delimiters);
    // Cut to fewer fields: the first ones, built as without the cut.
    for (qsizetype cut = 0; cut <= fields.size(); ++cut)
        QCOMPARE(parseDelimitedLine(line, u';', cut), fields.first(cut));
}

// The first input is not valid UTF-8, so it is read one byte per character. Lines that are empty
// or hold only whitespace are dropped, which leaves two rows labelled "1" and "2", and a comma is
// detected. A CSV preview has no sheet name.
void OfficeTextTest::csvPreview()
{
    const OfficePreviewData data = buildCsvPreview("\xEF\xBB\xBFNavn,Antall\n  \nMaskin \xF8st,3\n\n");
    QVERIFY(data.isAvailable);
    QCOMPARE(data.title, QStringLiteral("Forhåndsvisning av regneark"));
    QCOMPARE(data.message, QStringLiteral("CSV-filen vises som en tabell med rader og kolonner."));
    // Not valid UTF-8 (a lone 0xF8): read as ISO 8859-1, where the BOM's bytes are three letters.
    QCOMPARE(data.rows.at(1), (QStringList{"Maskin øst", "3"}));
    QCOMPARE(data.rowLabels, (QStringList{"1", "2"}));
    QCOMPARE(data.totalRows, 2);
    QCOMPARE(data.totalColumns, 2);
    QVERIFY(!data.rowsTruncated && !data.columnsTruncated);
    QVERIFY(!data.sheetName);

    // This input is valid UTF-8, so the BOM decodes to U+FEFF and field trimming removes it from
    // "Navn", while a semicolon is detected.
    const OfficePreviewData utf8 = buildCsvPreview("\xEF\xBB\xBFNavn;Antall\nMaskin \xC3\xB8st;3");
    QCOMPARE(utf8.rows.at(0), (QStringList{"Navn", "Antall"}));
    QCOMPARE(utf8.rows.at(1).at(0), QStringLiteral("Maskin øst"));
}

// 85 rows of 3 fields plus one row of 24 give 86 total rows and 24 total columns, the widest row.
// Every kept row is padded with empty strings to the 20-column cut: row 0 holds 3 values and then
// 17 empty fields.
void OfficeTextTest::csvPreviewCutsRowsAndColumns()
{
    QByteArray bytes = csvRows(85, 3);
    bytes += csvRows(1, 24);
    const OfficePreviewData data = buildCsvPreview(bytes);
    QCOMPARE(data.rows.size(), 80);
    QCOMPARE(data.totalRows, 86);
    QCOMPARE(data.totalColumns, 24);
    QVERIFY(data.rowsTruncated && data.columnsTruncated);
    QCOMPARE(data.rows.at(0).size(), 20);
    QCOMPARE(data.rows.at(0).mid(3), QStringList(17, QString()));
}

// Only a line feed ends a line. A lone carriage return stays inside the field "b\rc", while the
// one before a line feed does not reach the field "d". Every row is padded to the widest row's
// three fields.
void OfficeTextTest::csvLinesBreakOnlyAtLineFeeds()
{
    const OfficePreviewData data = buildCsvPreview("a;b\rc;d\r\ne;f");
    QCOMPARE(data.totalRows, 2);
    QCOMPARE(data.rows.at(0), (QStringList{"a", "b\rc", "d"}));
    QCOMPARE(data.rows.at(1), (QStringList{"e", "f", ""}));
}

// Both an empty file and a file of only blank or whitespace lines leave no rows, so the preview
// must be unavailable with the no-rows message.
void OfficeTextTest::csvWithoutRowsIsUnavailable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blank lines") << QByteArray(" \r\n\t\n\n");
}

void OfficeTextTest::csvWithoutRowsIsUnavailable()
{
    QFETCH(QByteArray, bytes);
    const OfficePreviewData data = buildCsvPreview(bytes);
    QVERIFY(!data.isAvailable);
    QCOMPARE(data.message, QStringLiteral("CSV-filen inneholder ingen rader som kan vises i enkel visning."));
}

VEK_TEST_GUILESS_MAIN(OfficeTextTest)
#include "tst_office_text.moc"
