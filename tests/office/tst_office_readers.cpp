// The Word and Excel readers on small files built by the tests: each case writes the XML parts
// it needs into a ZIP archive.

#include "TestSupport.h"
#include "OfficeFixtures.h"

#include "office/DocxReader.h"
#include "office/CsvReader.h"
#include "office/OfficeCancel.h"
#include "office/OfficeLimits.h"
#include "office/XlsxReader.h"

#include <QTest>

using namespace vek::office;
using namespace vek::test::office;

namespace {

// Indexes blocks with at(), so a test that expects more blocks than were built stops at the index
// rather than reading past the list.
const OfficePreviewBlock &textBlockAt(const OfficePreviewData &data, qsizetype i)
{
    return data.blocks.at(i);
}

// Reduces an optional colour to an uppercase "#RRGGBB" string, dropping alpha, or to "none", so
// that data rows can compare colours as plain strings.
QString rgbText(const std::optional<QColor> &color)
{
    return color ? color->name(QColor::HexRgb).toUpper() : QStringLiteral("none");
}

QStringList cellTexts(const ExcelPreviewRow &row)
{
    QStringList texts;
    for (const ExcelPreviewCell &cell : row.cells)
        texts.append(cell.text);
    return texts;
}

// Builds a cell with attributes in the order r, s, t, leaving out any that are empty; the value is
// always wrapped in v. For example, cell("A1", "0", "s") gives <c r="A1" t="s"><v>0</v></c>.
QByteArray cell(const QByteArray &ref, const QByteArray &value, const QByteArray &type = {}, const QByteArray &style = {})
{
    QByteArray xml = "<c";
    if (!ref.isEmpty())
        xml += " r=\"" + ref + "\"";
    if (!style.isEmpty())
        xml += " s=\"" + style + "\"";
    if (!type.isEmpty())
        xml += " t=\"" + type + "\"";
    return xml + "><v>" + value + "</v></c>";
}

// A 1x1 PNG is enough: the reader never decodes pictures.
const QByteArray kPicture = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");

// Writes the full drawing nesting around the blip, so the reader has to find the embed id several
// levels down inside a paragraph.
QByteArray pictureRun(const QByteArray &id)
{
    return "<w:p><w:r><w:drawing><wp:inline><a:graphic><a:graphicData><pic:pic><pic:blipFill>"
           "<a:blip r:embed=\"" + id + "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic>"
           "</wp:inline></w:drawing></w:r></w:p>";
}

} // namespace

// Each slot ending in _data supplies rows to the QTest slot of the same name, which fetches them
// by column name.
class OfficeReadersTest : public QObject
{
    Q_OBJECT
private slots:
    // Word
    void paragraphStyle_data();
    void paragraphStyle();
    void paragraphText_data();
    void paragraphText();
    void cellBackground_data();
    void cellBackground();
    void internalPath_data();
    void internalPath();
    void docxBlocksInOrder();
    void docxTables();
    void docxPictures();
    void docxPictureOnly();
    void docxTocNumbering();
    void docxUnavailable_data();
    void docxUnavailable();
    void docxFailures_data();
    void docxFailures();

    // Excel
    void colorHelpers_data();
    void colorHelpers();
    void columnIndexes_data();
    void columnIndexes();
    void normalizeTarget_data();
    void normalizeTarget();
    void workbookSheetsInOrder();
    void sheetsWithoutRelationships();
    void rowsAndCellsWithoutReferences();
    void cellTextsByType();
    void fillColors();
    void fallbackOnMalformedPart();
    void mainPathGivesWayToFallback_data();
    void mainPathGivesWayToFallback();
    void fallbackCutsTo80By20();
    void fallbackKeepsColumnsOfEmptyStyledCells();
    void fallbackUnavailable_data();
    void fallbackUnavailable();
    void xlsxFailures_data();
    void xlsxFailures();
    void hostileSizesStayBounded();
    void xmlShapesTheWorkbookRefuses_data();
    void xmlShapesTheWorkbookRefuses();
    void repeatedSheetTargetsReadOnce();
    void wordCutsHugeTablesAndParagraphs();
    void readsStopWhenAsked_data();
    void readsStopWhenAsked();
};

// ---- Word

void OfficeReadersTest::paragraphStyle_data()
{
    // Localized names such as Overskrift1 count as headings, any style name containing tittel
    // reads as level 1, levels above 3 are capped at 3, and numPr marks a paragraph as numbered
    // regardless of its level.
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("numbered");
    QTest::newRow("Heading2") << "<w:p><w:pPr><w:pStyle w:val=\"Heading2\"/></w:pPr></w:p>" << 2 << false;
    QTest::newRow("Overskrift1") << "<w:p><w:pPr><w:pStyle w:val=\"Overskrift1\"/></w:pPr></w:p>" << 1 << false;
    QTest::newRow("Title") << "<w:p><w:pPr><w:pStyle w:val=\"Title\"/></w:pPr></w:p>" << 1 << false;
    QTest::newRow("holds tittel") << "<w:p><w:pPr><w:pStyle w:val=\"Undertittel\"/></w:pPr></w:p>" << 1 << false;
    QTest::newRow("Heading5 capped") << "<w:p><w:pPr><w:pStyle w:val=\"Heading5\"/></w:pPr></w:p>" << 3 << false;
    QTest::newRow("plain style") << "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr></w:p>" << 0 << false;
    QTest::newRow("list item") << "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/><w:numPr><w:ilvl w:val=\"0\"/></w:numPr></w:pPr></w:p>" << 1 << true;
    QTest::newRow("no properties") << "<w:p/>" << 0 << false;
}

void OfficeReadersTest::paragraphStyle()
{
    QFETCH(QString, xml);
    QFETCH(int, level);
    QFETCH(bool, numbered);
    const DocxParagraphStyle style = detectDocxParagraphStyle(xml);
    QCOMPARE(style.headingLevel, level);
    QCOMPARE(style.isNumbered, numbered);
}

void OfficeReadersTest::paragraphText_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected");
    // Run template; arg fills %1 with the text of one run.
    const QString r = "<w:r><w:t>%1</w:t></w:r>";
    QTest::newRow("tab between words") << "<w:p><w:r><w:t>Navn</w:t><w:tab/><w:t>Verdi</w:t></w:r></w:p>" << "Navn Verdi";
    QTest::newRow("breaks give lines") << "<w:p><w:r><w:t>En</w:t><w:br/><w:br/><w:br/><w:t>To</w:t><w:cr/><w:t> Tre </w:t></w:r></w:p>" << "En\nTo\nTre";
    QTest::newRow("references and spaces") << "<w:p><w:r><w:t xml:space=\"preserve\">A &amp;  B\u00A0\u00A0C</w:t></w:r></w:p>" << "A & B C";
    QTest::newRow("link label and target") << "<w:p><w:hyperlink r:id=\"rId1\"><w:r><w:t>Les mer</w:t></w:r></w:hyperlink>.</w:p>" << "Les mer (https://www.vek.no)";
    // When the link text already equals the target, the target is not added a second time.
    QTest::newRow("link text equals target") << "<w:p><w:hyperlink r:id=\"rId2\"><w:r><w:t>mailto:post@vek.no</w:t></w:r></w:hyperlink></w:p>" << "mailto:post@vek.no";
    QTest::newRow("link without relationship") << "<w:p><w:hyperlink w:anchor=\"_Toc1\"><w:r><w:t>Kapittel</w:t></w:r></w:hyperlink></w:p>" << "Kapittel";
    QTest::newRow("link target escaped in label") << "<w:p><w:hyperlink r:id=\"rId3\"><w:r><w:t>Søk</w:t></w:r></w:hyperlink></w:p>" << "Søk (https://vek.no/?a=1&b=<2>)";
    QTest::newRow("field instructions hidden")
        << "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
           "<w:r><w:t xml:space=\"preserve\"> av </w:t></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> NUMPAGES </w:instrText></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>4</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
        << "1 av 4";
    QTest::newRow("deleted text hidden") << "<w:p><w:del><w:r><w:delText>gammel</w:delText></w:r></w:del>" + r.arg("ny") + "</w:p>" << "ny";
    // Lines that look like field codes are dropped, and with them the breaks around them, leaving
    // only the ordinary line.
    QTest::newRow("field code lines dropped") << "<w:p>" + r.arg("PAGEREF _Toc2 \\h") + "<w:br/>" + r.arg("Tekst") + "<w:br/>" + r.arg("x \\* MERGEFORMAT") + "</w:p>" << "Tekst";
    QTest::newRow("mojibake repaired") << "<w:p>" + r.arg(QString::fromUtf8("Fl\xC3\x83\xC2\xB8yte")) + "</w:p>" << "Fløyte";
    QTest::newRow("tab stops are no text") << "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>" + r.arg("A") + "</w:p>" << "A";
    QTest::newRow("empty text element") << "<w:p><w:r><w:t/></w:r><w:r><w:tab/><w:t>B</w:t></w:r></w:p>" << "B";
}

void OfficeReadersTest::paragraphText()
{
    QFETCH(QString, xml);
    QFETCH(QString, expected);
    // rId3 holds entity references, and the expected label for it shows them decoded.
    const DocxRelations relations{{"rId1", "www.vek.no"}, {"rId2", "mailto:post@vek.no"},
                                  {"rId3", "https://vek.no/?a=1&amp;b=&lt;2&gt;"}};
    QCOMPARE(extractDocxParagraphText(xml, relations), expected);
}

void OfficeReadersTest::cellBackground_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("color");
    // Only six hex digits are accepted, with an optional leading #. auto, five digits and missing
    // shading all give none, while element and attribute names match in any case and with either
    // kind of quote.
    QTest::newRow("fill") << "<w:tc><w:tcPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"D9E2F3\"/></w:tcPr></w:tc>" << "#D9E2F3";
    QTest::newRow("auto") << "<w:tc><w:tcPr><w:shd w:val=\"clear\" w:fill=\"auto\"/></w:tcPr></w:tc>" << "none";
    QTest::newRow("hash in front") << "<w:tc><w:tcPr><w:shd w:fill=\"#00ff00\"/></w:tcPr></w:tc>" << "#00FF00";
    QTest::newRow("five digits") << "<w:tc><w:tcPr><w:shd w:fill=\"FFFFF\"/></w:tcPr></w:tc>" << "none";
    QTest::newRow("single quotes, any case") << "<w:tc><W:TCPR><w:SHD W:FILL='000000'/></W:TCPR></w:tc>" << "#000000";
    QTest::newRow("no properties") << "<w:tc><w:p/></w:tc>" << "none";
    QTest::newRow("no shading") << "<w:tc><w:tcPr><w:tcW w:w=\"10\"/></w:tcPr></w:tc>" << "none";
}

void OfficeReadersTest::cellBackground()
{
    QFETCH(QString, xml);
    QFETCH(QString, color);
    QCOMPARE(rgbText(extractDocxCellBackgroundColor(xml)), color);
}

void OfficeReadersTest::internalPath_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path");
    // Targets are taken relative to word/. A leading space, "./", a leading slash, backslashes and
    // a leading parent step are all removed before the prefix is added, and a path that already
    // starts in word/ is kept as it is.
    QTest::newRow("relative") << "media/image1.png" << "word/media/image1.png";
    QTest::newRow("already in word") << "word/media/a.png" << "word/media/a.png";
    QTest::newRow("dot slashes and backslashes") << " ./.\\media\\b.png" << "word/media/b.png";
    QTest::newRow("absolute") << "/word/media/c.png" << "word/media/c.png";
    QTest::newRow("parent folder") << "../media/d.png" << "word/media/d.png";
}

void OfficeReadersTest::internalPath()
{
    QFETCH(QString, target);
    QFETCH(QString, path);
    QCOMPARE(normalizeDocxInternalPath(target), path);
}

void OfficeReadersTest::docxBlocksInOrder()
{
    // Six items go in, but the paragraph of spaces is dropped, so four blocks are expected. The
    // Tittel style reads as heading level 1.
    const QByteArray body =
        paragraph("Rapport", "<w:pStyle w:val=\"Tittel\"/>")
        + "<w:p/>" // an empty paragraph written self-closed must not swallow the table after it
        + "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Celle</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
        + paragraph("Punkt", "<w:numPr><w:numId w:val=\"1\"/></w:numPr>")
        + "<w:p><w:r><w:t xml:space=\"preserve\">Les </w:t></w:r><w:hyperlink r:id=\"rId9\"><w:r><w:t>her</w:t></w:r></w:hyperlink></w:p>"
        + paragraph("   ");
    const OfficePreviewData data = buildDocxPreview(docx(body, {{"rId9", "https://vek.no"}}));
    QVERIFY(data.isAvailable);
    QCOMPARE(data.title, QStringLiteral("Forhåndsvisning av Word-dokument"));
    QCOMPARE(data.message, QString());
    QCOMPARE(data.blocks.size(), 4);
    QCOMPARE(*textBlockAt(data, 0).text, QStringLiteral("Rapport"));
    QCOMPARE(textBlockAt(data, 0).headingLevel, 1);
    QVERIFY(data.blocks.at(1).table);
    QCOMPARE(*data.blocks.at(2).text, QStringLiteral("Punkt"));
    QVERIFY(data.blocks.at(2).isListItem);
    QCOMPARE(*data.blocks.at(3).text, QStringLiteral("Les her (https://vek.no)"));
    // The texts list also takes the text inside the table, while blocks keeps the table as one
    // block.
    QCOMPARE(data.texts, (QStringList{"Rapport", "Celle", "Punkt", "Les her (https://vek.no)"}));
}

void OfficeReadersTest::docxTables()
{
    // An empty text gives a self-closed paragraph, and a fill adds cell shading.
    const auto tc = [](const QByteArray &text, const QByteArray &fill = {}) {
        return "<w:tc>" + (fill.isEmpty() ? QByteArray() : "<w:tcPr><w:shd w:fill=\"" + fill + "\"/></w:tcPr>")
               + (text.isEmpty() ? QByteArray("<w:p/>") : paragraph(text)) + "</w:tc>";
    };
    // The second row has only empty cells and is dropped, leaving three of four rows. The third
    // row's three cells give that row a size of 3, and the two paragraphs in the last cell are
    // joined with a newline.
    const QByteArray table = "<w:tbl><w:tblPr/>"
                             "<w:tr>" + tc("Navn", "1F3864") + tc("Rolle", "1F3864") + "</w:tr>"
                             "<w:tr>" + tc("") + tc("") + "</w:tr>"
                             "<w:tr>" + tc("") + tc("Leder") + tc("Ekstra") + "</w:tr>"
                             "<w:tr>" + tc("A") + "<w:tc>" + paragraph("Linje 1") + paragraph("Linje 2") + "</w:tc></w:tr>"
                             "</w:tbl>";
    // A table whose only cell is empty produces no block, which is why one block is expected.
    const QByteArray emptyTable = "<w:tbl><w:tr>" + tc("") + "</w:tr></w:tbl>";
    const OfficePreviewData data = buildDocxPreview(docx(table + emptyTable));
    QCOMPARE(data.blocks.size(), 1);
    const OfficePreviewTable &t = *data.blocks.at(0).table;
    QCOMPARE(t.rows.size(), 3);
    QCOMPARE(t.rows.at(0).at(0).text, QStringLiteral("Navn"));
    QCOMPARE(rgbText(t.rows.at(0).at(1).fillColor), QStringLiteral("#1F3864"));
    QCOMPARE(t.rows.at(1).size(), 3);
    QCOMPARE(t.rows.at(1).at(0).text, QString());
    QCOMPARE(t.rows.at(2).at(1).text, QStringLiteral("Linje 1\nLinje 2"));
    // The text form joins cells with " | " and rows with newlines, skips empty cells (so the empty
    // first cell of the Leder row is gone), and drops rows left without text.
    QCOMPARE(data.texts, QStringList{"Navn | Rolle\nLeder | Ekstra\nA | Linje 1\nLinje 2"});
}

void OfficeReadersTest::docxPictures()
{
    // rIdGone resolves to an entry missing from the archive, so that picture yields no block: the
    // text plus two pictures make three blocks.
    const QByteArray body = paragraph("Før") + pictureRun("rIdImg") + pictureRun("rIdGone") + pictureRun("rIdImg");
    const QByteArray bytes = docx(body, {{"rIdImg", "media/image1.png"}, {"rIdGone", "media/missing.png"}},
                                  {{"word/media/image1.png", kPicture}});
    const OfficePreviewData data = buildDocxPreview(bytes);
    QCOMPARE(data.blocks.size(), 3);
    QVERIFY(data.blocks.at(1).image);
    QCOMPARE(data.blocks.at(1).image->name, QStringLiteral("image1.png"));
    QCOMPARE(data.blocks.at(1).image->bytes, kPicture);
    QCOMPARE(data.images.size(), 2);
    // The picture used twice is held once.
    QCOMPARE(data.images.at(0).bytes.constData(), data.images.at(1).bytes.constData());
    QCOMPARE(data.blocks.at(1).headingLevel, 0);
    QVERIFY(!data.blocks.at(1).isListItem);
}

void OfficeReadersTest::docxPictureOnly()
{
    // A document holding only a picture still counts as available, even though its text list is
    // empty.
    const OfficePreviewData data = buildDocxPreview(
        docx(pictureRun("rId1"), {{"rId1", "media/image1.png"}}, {{"word/media/image1.png", kPicture}}));
    QVERIFY(data.isAvailable);
    QCOMPARE(data.blocks.size(), 1);
    QVERIFY(data.texts.isEmpty());
    QCOMPARE(data.images.size(), 1);
}

// The headings without a number take numbers from the contents lines in order: the first
// Innledning gets 1, the second gets 2, and the third has no later entry and repeats 2. A heading
// that already starts with a number, and a plain paragraph, are left as they are.
void OfficeReadersTest::docxTocNumbering()
{
    const QByteArray heading = "<w:pStyle w:val=\"Heading1\"/>";
    const QByteArray tocLine = "<w:p><w:r><w:t>%1</w:t></w:r><w:r><w:tab/><w:t>%2</w:t></w:r><w:r><w:tab/><w:t>%3</w:t></w:r></w:p>";
    const auto toc = [&](const char *number, const char *title, const char *page) {
        // The three values go into runs separated by tabs, which appear as single spaces in the
        // expected line, for example "1 Innledning 3".
        return QString::fromUtf8(tocLine).arg(number, title, page).toUtf8();
    };
    const QByteArray body = paragraph("Innholdsfortegnelse", heading) + toc("1", "Innledning", "3")
                            + toc("2", "Innledning", "5") + paragraph("Innledning", heading)
                            + paragraph("Innledning", heading) + paragraph("Innledning", heading)
                            + paragraph("4 Metode", heading) + paragraph("Innledning") ;
    const OfficePreviewData data = buildDocxPreview(docx(body));
    QStringList shown;
    for (const OfficePreviewBlock &block : data.blocks)
        shown.append(*block.text);
    QCOMPARE(shown, (QStringList{"Innholdsfortegnelse", "1 Innledning 3", "2 Innledning 5", "1 Innledning",
                                 "2 Innledning", "2 Innledning", "4 Metode", "Innledning"}));
    QCOMPARE(data.texts.at(3), QStringLiteral("Innledning")); // the texts keep the headings as written
    QCOMPARE(data.blocks.at(3).headingLevel, 1);
}

void OfficeReadersTest::docxUnavailable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // A missing main document and a document with nothing to show give different messages.
    // Unreadable XML in document.xml counts as nothing to show, not as a read failure.
    QTest::newRow("no main document") << makeZip({{"word/other.xml", "<x/>"}})
                                      << "Fant ikke lesbart innhold i Word-dokumentet.";
    QTest::newRow("no text") << docx(paragraph("  ") + "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>")
                             << "Word-dokumentet inneholder ikke innhold som kan vises i appen.";
    QTest::newRow("not even XML") << makeZip({{"word/document.xml", "\xFF\xFE garbage"}})
                                  << "Word-dokumentet inneholder ikke innhold som kan vises i appen.";
}

void OfficeReadersTest::docxUnavailable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const OfficePreviewData data = buildDocxPreview(bytes);
    QVERIFY(!data.isAvailable);
    QCOMPARE(data.message, message);
}

void OfficeReadersTest::docxFailures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = docx(paragraph("Tekst som er lang nok til at den blir komprimert, komprimert, komprimert."));
    QByteArray corrupt = good;
    // Moves 20 bytes past the first occurrence of the entry name, which has 17 characters, into
    // the data after it, then XORs 12 bytes with 0x5A. The text is long enough to be compressed,
    // so the entry data no longer matches.
    const qsizetype at = corrupt.indexOf("word/document.xml") + 20;
    for (qsizetype i = at; i < at + 12; ++i)
        corrupt[i] = char(corrupt[i] ^ 0x5A);
    QTest::newRow("no zip") << QByteArray("PK\x03\x04 this is not an archive");
    QTest::newRow("empty bytes") << QByteArray();
    QTest::newRow("truncated archive") << good.left(good.size() / 2);
    QTest::newRow("corrupt entry data") << corrupt;
    // A character reference beyond the Unicode range fails the whole read instead of being
    // skipped, both in the text and in a link target.
    QTest::newRow("reference beyond unicode") << docx(paragraph("&#x110000;"));
    QTest::newRow("link target beyond unicode") << docx(paragraph("<w:hyperlink r:id=\"r\"><w:t>x</w:t></w:hyperlink>"),
                                                        {{"r", "&#99999999;"}});
}

void OfficeReadersTest::docxFailures()
{
    QFETCH(QByteArray, bytes);
    const OfficePreviewData data = buildDocxPreview(bytes);
    QVERIFY(!data.isAvailable);
    QCOMPARE(data.message, OfficePreviewData::readFailed(QStringLiteral("Word")).message);
}

// ---- Excel

void OfficeReadersTest::colorHelpers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");
    QTest::addColumn<double>("tint");
    QTest::addColumn<QString>("expected");
    // A tint below the threshold, such as 0.0005, leaves the colour unchanged. Eight hex digits
    // lose their leading alpha pair after trimming spaces, and seven digits, non-hex characters or
    // a sign give none.
    QTest::newRow("tint lighter") << "tint" << "FF4472C4" << 0.5 << "#A2B9E2";      // 162 185 226
    QTest::newRow("tint darker") << "tint" << "FF4472C4" << -0.25 << "#335693";    // 51 86 147
    QTest::newRow("tint too small") << "tint" << "4472C4" << 0.0005 << "#4472C4";
    QTest::newRow("hex with alpha") << "hex" << " ff00b050 " << 0.0 << "#00B050";
    QTest::newRow("hex lower case") << "hex" << "c0c0c0" << 0.0 << "#C0C0C0";
    QTest::newRow("hex seven digits") << "hex" << "1234567" << 0.0 << "none";
    QTest::newRow("hex not hex") << "hex" << "GG0000" << 0.0 << "none";
    QTest::newRow("hex signed") << "hex" << "+12345" << 0.0 << "none";
    // Index 22 and 3 map to the colours shown, while 64 and 0 give none.
    QTest::newRow("indexed 22") << "indexed" << "22" << 0.0 << "#C0C0C0";
    QTest::newRow("indexed 3") << "indexed" << "3" << 0.0 << "#00B050";
    QTest::newRow("indexed 64") << "indexed" << "64" << 0.0 << "none";
    QTest::newRow("indexed 0") << "indexed" << "0" << 0.0 << "none";
}

void OfficeReadersTest::colorHelpers()
{
    QFETCH(QString, kind);
    QFETCH(QString, input);
    QFETCH(double, tint);
    QFETCH(QString, expected);
    std::optional<QColor> color;
    if (kind == "tint")
        color = excelApplyTint(*excelColorFromHex(input), tint);
    else if (kind == "hex")
        color = excelColorFromHex(input);
    else
        color = excelIndexedColor(input.toLongLong());
    QCOMPARE(rgbText(color), expected);
}

void OfficeReadersTest::columnIndexes_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("index");
    // Letters count as base-26 digits with A = 1, minus one at the end. AA is 1 * 26 + 1 - 1 = 26,
    // ab is 1 * 26 + 2 - 1 = 27, and XFD is 24 * 676 + 6 * 26 + 4 - 1 = 16383. Any larger value
    // clamps to that last column, and a reference with no letters gives column 0.
    QTest::newRow("A1") << "A1" << 0;
    QTest::newRow("Z9") << "Z9" << 25;
    QTest::newRow("AA10") << "AA10" << 26;
    QTest::newRow("lower case") << "ab3" << 27;
    QTest::newRow("XFD") << "XFD1" << 16383;
    QTest::newRow("beyond the last column clamped") << "ZZZZZZZZZZZZZZZZ1" << 16383;
    QTest::newRow("no letters") << "12" << 0;
}

void OfficeReadersTest::columnIndexes()
{
    QFETCH(QString, reference);
    QFETCH(int, index);
    QCOMPARE(excelColumnIndexFromReference(reference), index);
}

void OfficeReadersTest::normalizeTarget_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path");
    // Targets are taken relative to xl/. A leading slash, parent steps and backslashes are removed
    // before the prefix is added.
    QTest::newRow("relative") << "worksheets/sheet1.xml" << "xl/worksheets/sheet1.xml";
    QTest::newRow("absolute") << "/xl/worksheets/sheet1.xml" << "xl/worksheets/sheet1.xml";
    QTest::newRow("parents and backslashes") << "..\\../xl\\worksheets\\s.xml" << "xl/worksheets/s.xml";
}

void OfficeReadersTest::normalizeTarget()
{
    QFETCH(QString, target);
    QFETCH(QString, path);
    QCOMPARE(excelNormalizeTarget(target), path);
}

void OfficeReadersTest::workbookSheetsInOrder()
{
    Workbook book;
    book.sheets = {{"Budsjett", worksheet("<row r=\"1\">" + cell("A1", "1") + "</row>")},
                   {"Data", worksheet("<row r=\"1\">" + cell("A1", "2") + "</row>")}};
    // A sheet element without a name, pointing at the second sheet once more.
    book.extra = {};
    QByteArray bytes = book.bytes();
    const OfficePreviewData data = buildXlsxPreview(bytes);
    QVERIFY(data.isAvailable);
    QCOMPARE(data.title, QStringLiteral("Forhåndsvisning av Excel-ark"));
    QCOMPARE(data.message, QString());
    // A workbook read in the structured form fills data.workbook and leaves the flat rows list
    // empty.
    QVERIFY(data.rows.isEmpty());
    QCOMPARE(data.workbook->sheets.size(), 2);
    QCOMPARE(data.workbook->sheets.at(0).name, QStringLiteral("Budsjett"));
    QCOMPARE(data.workbook->sheets.at(1).name, QStringLiteral("Data"));
    QCOMPARE(data.workbook->sheets.at(1).rows.at(0).cells.at(0).text, QStringLiteral("2"));

    // Of four sheet elements, three are kept. The named sheet whose id has no relationship does
    // not appear, and sheets without a name are called Ark followed by their position among the
    // kept sheets, so the last element becomes Ark 3.
    const QByteArray unnamed = makeZip(
        {{"xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Første\" r:id=\"a\"/><sheet r:id=\"b\"/>"
                             "<sheet name=\"Mangler\" r:id=\"zz\"/><sheet id=\"b\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels", relationships({{"a", "worksheets/sheet1.xml"}, {"b", "/xl/worksheets/sheet2.xml"}})},
         {"xl/worksheets/sheet1.xml", worksheet({})},
         {"xl/worksheets/sheet2.xml", worksheet({})}});
    const auto workbook = parseExcelPreview(unnamed);
    QVERIFY(workbook);
    QStringList names;
    for (const ExcelPreviewSheet &sheet : workbook->sheets)
        names.append(sheet.name);
    QCOMPARE(names, (QStringList{"Første", "Ark 2", "Ark 3"}));
}

void OfficeReadersTest::sheetsWithoutRelationships()
{
    // With no relationships part, worksheets are found by entry name. The folder entry is skipped
    // and the backslash name is accepted. The expected order 1, 10, 2 shows the names are sorted
    // as text, not as numbers.
    const QByteArray bytes = makeZip({{"xl/workbook.xml", "<workbook/>"},
                                      {"xl/worksheets/sheet1.xml", worksheet("<row><c><v>1</v></c></row>")},
                                      {"xl/worksheets/", {}},
                                      {"xl/worksheets/sheet2.xml", worksheet("<row><c><v>2</v></c></row>")},
                                      {"xl\\worksheets\\sheet10.xml", worksheet("<row><c><v>10</v></c></row>")}});
    const auto workbook = parseExcelPreview(bytes);
    QVERIFY(workbook);
    QStringList seen;
    for (const ExcelPreviewSheet &sheet : workbook->sheets)
        seen.append(sheet.name + "=" + sheet.rows.at(0).cells.at(0).text);
    QCOMPARE(seen, (QStringList{"Ark 1=1", "Ark 2=10", "Ark 3=2"}));
}

void OfficeReadersTest::rowsAndCellsWithoutReferences()
{
    Workbook book;
    book.styles = styles({solidFill("rgb=\"FFFFFF00\"")});
    // Rows are stored out of order. The row without a number follows the one before it, so it
    // becomes 6, and sorting gives 2, 5, 6, 8. F5 is the widest reference and sets six columns.
    book.sheets = {{"Ark", worksheet("<row r=\"5\">" + cell("A5", "a") + cell("F5", "f") + cell({}, "next") + "</row>"
                                     "<row>" + cell({}, "b") + "<c r=\"J6\"/></row>"
                                     "<row r=\"2\"><c r=\"B2\" s=\"1\"/><c r=\"C2\"><v>  </v></c></row>"
                                     "<row r=\"8\"/>")}};
    const auto workbook = parseExcelPreview(book.bytes());
    QVERIFY(workbook);
    const ExcelPreviewSheet &sheet = workbook->sheets.at(0);
    QList<qint64> numbers;
    for (const ExcelPreviewRow &row : sheet.rows)
        numbers.append(row.rowNumber);
    QCOMPARE(numbers, (QList<qint64>{2, 5, 6, 8}));
    QCOMPARE(sheet.columnCount(), 6);
    for (const ExcelPreviewRow &row : sheet.rows)
        QCOMPARE(row.cells.size(), 6); // every row as wide as the widest
    // A cell without a reference takes the count of cells stored so far: two, so column C.
    QCOMPARE(cellTexts(sheet.rows.at(1)), (QStringList{"a", "", "next", "", "", "f"}));
    QCOMPARE(sheet.rows.at(2).cells.at(0).text, QStringLiteral("b"));
    // Styled with a fill but empty: kept with its colour; the blank cell is not stored.
    QCOMPARE(sheet.rows.at(0).cells.at(1).text, QString());
    QCOMPARE(rgbText(sheet.rows.at(0).cells.at(1).fillColor), QStringLiteral("#FFFF00"));
    QCOMPARE(rgbText(sheet.rows.at(0).cells.at(2).fillColor), QStringLiteral("none"));
    QCOMPARE(cellTexts(sheet.rows.at(3)), QStringList(6, QString()));
}

// Shared string 7 does not exist and its cell shows the raw 7. The rich string joins its runs and
// its rPh text, booleans show TRUE or FALSE, a formula cell shows its stored value, and str values
// are decoded.
void OfficeReadersTest::cellTextsByType()
{
    Workbook book;
    book.sharedStrings = sharedStrings({"Første", "<r><t>Rik </t></r><r><rPr><b/></rPr><t>tekst</t></r><rPh><t>!</t></rPh>", "Tredje"});
    book.sheets = {{"Ark", worksheet("<row r=\"1\">" + cell("A1", "0", "s") + cell("B1", "1", "s") + cell("C1", "2", "s")
                                     + cell("D1", "1", "b") + cell("E1", "0", "b") + cell("F1", "7", "s")
                                     + "<c r=\"G1\" t=\"inlineStr\"><is><t>Inn</t><r><t>linje</t></r></is></c>"
                                     + cell("H1", "3.14") + cell("I1", "A &amp; B", "str")
                                     + "<c r=\"J1\"><f>SUM(A1)</f><v>42</v></c></row>")}};
    const auto workbook = parseExcelPreview(book.bytes());
    QVERIFY(workbook);
    QCOMPARE(cellTexts(workbook->sheets.at(0).rows.at(0)),
             (QStringList{"Første", "Rik tekst!", "Tredje", "TRUE", "FALSE", "7", "Innlinje", "3.14", "A & B", "42"}));
}

// Fills 1 to 10 are used by cell styles 1 to 10. Styles 77 and "nope" point at nothing, and in the
// expected colours they give none, as do indexed 64, the gradient, auto and theme 99. A pattern's
// bgColor is used, theme 4 takes its colour from the theme part, and theme 1 with tint -0.5 gives
// #808080.
void OfficeReadersTest::fillColors()
{
    Workbook book;
    book.theme = theme();
    book.styles = styles({solidFill("rgb=\"FF4472C4\" tint=\"0.5\""), solidFill("rgb=\"FF4472C4\" tint=\"-0.25\""),
                          solidFill("theme=\"4\""), solidFill("indexed=\"22\""), solidFill("indexed=\"64\""),
                          "<fill><gradientFill><stop position=\"0\"><color rgb=\"FF000000\"/></stop></gradientFill></fill>",
                          "<fill><patternFill patternType=\"solid\"><bgColor rgb=\"FF00FF00\"/></patternFill></fill>",
                          solidFill("theme=\"1\" tint=\"-0.5\""), solidFill("auto=\"1\""),
                          solidFill("theme=\"99\"")});
    QByteArray row = "<row r=\"1\">";
    for (int s = 1; s <= 10; ++s)
        row += cell({}, "x", {}, QByteArray::number(s));
    row += cell({}, "x", {}, "77") + cell({}, "x", {}, "nope") + "</row>";
    book.sheets = {{"Farger", worksheet(row)}};
    const auto workbook = parseExcelPreview(book.bytes());
    QVERIFY(workbook);
    QStringList colors;
    for (const ExcelPreviewCell &c : workbook->sheets.at(0).rows.at(0).cells)
        colors.append(rgbText(c.fillColor));
    QCOMPARE(colors, (QStringList{"#A2B9E2", "#335693", "#4472C4", "#C0C0C0", "none", "none", "#00FF00",
                                  "#808080", "none", "none", "none", "none"}));
}

void OfficeReadersTest::fallbackOnMalformedPart()
{
    Workbook book;
    book.sharedStrings = sharedStrings({"<r><t>To </t></r><r><t>deler</t></r>", "Etter"});
    // A malformed styles part makes the structured read fail, so buildXlsxPreview answers with the
    // flat table read from the first sheet.
    book.styles = "<styleSheet><fills><fill></styleSheet>"; // malformed
    book.sheets = {{"Budsjett &amp; plan", worksheet("<row r=\"1\" spans=\"1:3\">" + cell("A1", "0", "s") + cell("B1", "1", "s")
                                                     + cell("C1", "1", "b") + "</row>"
                                                     "<row r=\"3\">" + cell("B3", "a &lt; b") + "</row>")},
                   {"Data", worksheet("<row r=\"1\">" + cell("A1", "annet") + "</row>")}};
    const OfficePreviewData data = buildXlsxPreview(book.bytes());
    QVERIFY(data.isAvailable);
    QVERIFY(!data.workbook);
    QCOMPARE(data.title, QStringLiteral("Forhåndsvisning av Excel-ark"));
    QCOMPARE(data.message, QStringLiteral("Regnearket vises som en tabell med rader og kolonner."));
    QCOMPARE(data.sheetName, std::optional<QString>(QStringLiteral("Budsjett & plan")));
    // The fallback still resolves shared strings but shows the boolean as its raw 1. The missing
    // row 2 is skipped, so the labels come from the row numbers, 1 and 3.
    QCOMPARE(data.rows, (QList<QStringList>{{"To deler", "Etter", "1"}, {"", "a < b", ""}}));
    QCOMPARE(data.rowLabels, (QStringList{"1", "3"}));
    QCOMPARE(data.totalRows, 2);
    QCOMPARE(data.totalColumns, 3);
}

void OfficeReadersTest::mainPathGivesWayToFallback_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray sheet = worksheet("<row r=\"2\"><c r=\"B2\"><v>verdi</v></c></row>");
    // Puts xml into the named part. Any other name goes through extra as an entry path, so
    // "xl/styles.xml" replaces the styles part with empty bytes.
    const auto book = [&](const char *part, const QByteArray &xml) {
        Workbook b;
        b.sheets = {{"Ark", sheet}};
        if (QByteArray(part) == "sharedStrings")
            b.sharedStrings = xml;
        else if (QByteArray(part) == "theme")
            b.theme = xml;
        else
            b.extra = {{QString::fromLatin1(part), xml}};
        return b.bytes();
    };
    QTest::newRow("shared strings malformed") << book("sharedStrings", "<sst><si><t>a</si></sst>");
    QTest::newRow("theme malformed") << book("theme", "<a:theme><a:clrScheme>");
    QTest::newRow("undeclared entity") << book("sharedStrings", "<sst><si><t>&nbsp;</t></si></sst>");
    QTest::newRow("empty styles part") << book("xl/styles.xml", "");
    // The relationship points at gone.xml, yet the fallback still finds sheet1.xml by name and
    // reads it despite the trailing "<". The last row builds an archive holding nothing but the
    // truncated sheet.
    QTest::newRow("sheet missing") << makeZip({{"xl/workbook.xml", "<workbook><sheets><sheet name=\"A\" r:id=\"r1\"/></sheets></workbook>"},
                                               {"xl/_rels/workbook.xml.rels", relationships({{"r1", "worksheets/gone.xml"}})},
                                               {"xl/worksheets/sheet1.xml", sheet + "<"}});
    QTest::newRow("sheet cut short") << makeZip({{"xl/worksheets/sheet1.xml", sheet.left(sheet.size() - 20)}});
}

void OfficeReadersTest::mainPathGivesWayToFallback()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!parseExcelPreview(bytes));
    const OfficePreviewData data = buildXlsxPreview(bytes);
    QVERIFY(data.isAvailable);
    QCOMPARE(data.rows, QList<QStringList>{(QStringList{"", "verdi"})});
    QCOMPARE(data.rowLabels, QStringList{"2"});
}

void OfficeReadersTest::fallbackCutsTo80By20()
{
    // One hundred rows of three cells each, except row 90, which has 30, so the widest row sets 30
    // columns.
    QByteArray rows;
    for (int r = 1; r <= 100; ++r) {
        rows += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 0; c < (r == 90 ? 30 : 3); ++c)
            rows += "<c><v>" + QByteArray::number(r * 100 + c) + "</v></c>";
        rows += "</row>";
    }
    const QByteArray bytes = makeZip({{"xl/workbook.xml", "<workbook><sheets><sheet name=\"Stor\"/></sheets></workbook>"},
                                      {"xl/worksheets/sheet1.xml", worksheet(rows) + "<broken"}});
    const OfficePreviewData data = buildXlsxPreview(bytes);
    QVERIFY(data.isAvailable);
    QCOMPARE(data.rows.size(), 80);
    QCOMPARE(data.rows.at(0).size(), 20);
    // The value is row * 100 + column, so row 1, column 2 reads 102.
    QCOMPARE(data.rows.at(0).at(2), QStringLiteral("102"));
    QCOMPARE(data.rowLabels.at(79), QStringLiteral("80"));
    // The totals count what the sheet holds, 100 by 30, while rows and columns are cut to 80 by 20
    // and both truncation flags are set.
    QCOMPARE(data.totalRows, 100);
    QCOMPARE(data.totalColumns, 30);
    QVERIFY(data.rowsTruncated && data.columnsTruncated);
    QCOMPARE(data.sheetName, std::optional<QString>(QStringLiteral("Stor")));
}

void OfficeReadersTest::fallbackKeepsColumnsOfEmptyStyledCells()
{
    // Empty styled cells are written self-closed; the value after one stays in its own column,
    // and a self-closed empty row does not take the next row's cells.
    const QByteArray sheet = worksheet("<row r=\"1\"><c r=\"A1\" s=\"2\"/><c r=\"B1\"><v>b</v></c></row>"
                                       "<row r=\"2\" ht=\"30\"/>"
                                       "<row r=\"3\"><c r=\"C3\"><v>c</v></c></row>") + "<";
    const OfficePreviewData data = buildXlsxPreview(makeZip({{"xl/worksheets/sheet1.xml", sheet}}));
    QVERIFY(data.isAvailable);
    QCOMPARE(data.rows, (QList<QStringList>{{"", "b", ""}, {"", "", "c"}}));
    QCOMPARE(data.rowLabels, (QStringList{"1", "3"}));
    // The archive has no workbook part, so no sheet name is known.
    QVERIFY(!data.sheetName);
}

void OfficeReadersTest::fallbackUnavailable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // An archive with no worksheet and one whose only cell is blank give two different messages.
    QTest::newRow("no worksheet") << makeZip({{"xl/workbook.xml", "<workbook"}})
                                  << "Fant ikke et regneark som kan vises i enkel visning.";
    QTest::newRow("no readable cell") << makeZip({{"xl/worksheets/sheet1.xml", "<row><c r=\"A1\"><v> </v></c></row><"}})
                                      << "Excel-filen inneholder ingen lesbare celler i enkel visning.";
}

void OfficeReadersTest::fallbackUnavailable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const OfficePreviewData data = buildXlsxPreview(bytes);
    QVERIFY(!data.isAvailable);
    QCOMPARE(data.message, message);
}

void OfficeReadersTest::xlsxFailures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("no zip") << QByteArray("not a workbook");
    QTest::newRow("empty") << QByteArray();
    // A reference beyond Unicode fails both the structured read and the fallback, which gives the
    // read failure message instead of skipping the cell.
    QTest::newRow("fallback reference beyond unicode")
        << makeZip({{"xl/worksheets/sheet1.xml", "<row><c><v>&#x7FFFFFFF;</v></c></row><"}});
}

void OfficeReadersTest::xlsxFailures()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!parseExcelPreview(bytes));
    const OfficePreviewData data = buildXlsxPreview(bytes);
    QVERIFY(!data.isAvailable);
    QCOMPARE(data.message, OfficePreviewData::readFailed(QStringLiteral("Excel")).message);
}

void OfficeReadersTest::hostileSizesStayBounded()
{
    // A cell far to the right in every row would need 16,384 cells a row: the workbook stops at
    // its budget of cells and says so.
    QByteArray rows;
    // ZZZZZ clamps to the last column, so each row needs kMaxColumns cells. Twenty rows more than
    // the budget allows make sure the cut happens.
    const qint64 rowCount = kWorkbookMaxCells / kMaxColumns + 20;
    for (qint64 r = 1; r <= rowCount; ++r)
        rows += "<row><c r=\"ZZZZZ" + QByteArray::number(r) + "\"><v>x</v></c></row>";
    Workbook book;
    book.sheets = {{"Bred", worksheet(rows)}, {"Etter", worksheet("<row><c><v>1</v></c></row>")}};
    const auto workbook = parseExcelPreview(book.bytes());
    QVERIFY(workbook);
    const ExcelPreviewSheet &wide = workbook->sheets.at(0);
    QVERIFY(wide.truncated);
    QCOMPARE(wide.columnCount(), kMaxColumns);
    QVERIFY(wide.rowCount() * wide.columnCount() <= kWorkbookMaxCells);
    QVERIFY(wide.rowCount() > 0);
    // What the wide sheet left of the budget still holds the small sheet after it.
    QCOMPARE(workbook->sheets.at(1).rowCount(), 1);

    // A document part that inflates past the bound of an entry: the reader gives up cleanly.
    const QByteArray bomb = makeZip({{"word/document.xml", QByteArray(kMaxEntryBytes + 1024, ' ')}}, 9);
    // The bomb inflates past kMaxEntryBytes while its compressed size stays under 1 MiB, and the
    // Word reader answers with its read failure message.
    QVERIFY(bomb.size() < 1024 * 1024);
    QCOMPARE(buildDocxPreview(bomb).message, OfficePreviewData::readFailed(QStringLiteral("Word")).message);
}

// Shapes the workbook's XML parser holds no memory for: deep nesting (it keeps every open
// element) and one huge token (it gathers a token whole before handing it over).
void OfficeReadersTest::xmlShapesTheWorkbookRefuses_data()
{
    QTest::addColumn<QByteArray>("cellContent"); // inside an inline-string cell
    QTest::addColumn<bool>("read");
    const auto nested = [](int depth) {
        return QByteArray("<x>").repeated(depth) + "<t>a</t>" + QByteArray("</x>").repeated(depth);
    };
    QTest::newRow("nested 100 deep") << nested(100) << true;
    // Nesting kMaxXmlDepth levels around the text is refused, while 100 levels still read.
    QTest::newRow("nested past the bound") << nested(kMaxXmlDepth) << false;
    QTest::newRow("text of 40,000 characters") << "<t>" + QByteArray(40'000, 'a') + "</t>" << true;
    // The parser is handed the text in slices, so the bound holds to within a slice.
    const qsizetype past = kMaxXmlTokenChars + 64 * 1024;
    QTest::newRow("text past the bound") << "<t>" + QByteArray(past, 'a') + "</t>" << false;
    QTest::newRow("comment past the bound") << "<!--" + QByteArray(past, 'a') + "--><t>a</t>" << false;
}

void OfficeReadersTest::xmlShapesTheWorkbookRefuses()
{
    QFETCH(QByteArray, cellContent);
    QFETCH(bool, read);
    Workbook book;
    book.sheets = {{"Ark", worksheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>" + cellContent + "</is></c></row>")}};
    const auto workbook = parseExcelPreview(book.bytes());
    QCOMPARE(workbook.has_value(), read);
    if (read)
        QVERIFY(workbook->sheets.at(0).rows.at(0).cells.at(0).text.endsWith(QLatin1Char('a')));
}

// Sheets that name one part share what was read of it: the part is inflated and parsed once.
void OfficeReadersTest::repeatedSheetTargetsReadOnce()
{
    QByteArray sheets;
    for (int i = 1; i <= 3; ++i)
        sheets += "<sheet name=\"Ark " + QByteArray::number(i) + "\" r:id=\"rId1\"/>";
    const QByteArray bytes = makeZip(
        {{"xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets>" + sheets + "</sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels", relationships({{"rId1", "worksheets/sheet1.xml"}})},
         {"xl/worksheets/sheet1.xml", worksheet("<row><c><v>1</v></c><c><v>2</v></c></row>")}});
    const auto workbook = parseExcelPreview(bytes);
    QVERIFY(workbook);
    QCOMPARE(workbook->sheets.size(), 3);
    for (const ExcelPreviewSheet &sheet : workbook->sheets) {
        QCOMPARE(sheet.rowCount(), 1);
        // Equal data pointers show that the three sheets share one rows list rather than each
        // holding a copy.
        QCOMPARE(sheet.rows.constData(), workbook->sheets.at(0).rows.constData());
    }
    QCOMPARE(workbook->sheets.at(2).name, QStringLiteral("Ark 3"));
}

void OfficeReadersTest::wordCutsHugeTablesAndParagraphs()
{
    const auto table = [](int rows, int columns) {
        QByteArray row = "<w:tr>";
        for (int c = 0; c < columns; ++c)
            row += "<w:tc>" + paragraph("c" + QByteArray::number(c)) + "</w:tc>";
        return "<w:tbl>" + (row + "</w:tr>").repeated(rows) + "</w:tbl>";
    };
    // The first table exceeds both bounds and is cut to them. The small table after it is still
    // read and is not marked as cut, and cutting a table adds no message.
    const OfficePreviewData big = buildDocxPreview(docx(table(kWordTableMaxRows + 50, kWordTableMaxColumns + 5) + table(2, 2)));
    QVERIFY(big.isAvailable);
    QCOMPARE(big.blocks.size(), 2);
    const OfficePreviewTable &cut = *big.blocks.at(0).table;
    QVERIFY(cut.truncated);
    QCOMPARE(cut.rows.size(), kWordTableMaxRows);
    QCOMPARE(cut.rows.at(0).size(), kWordTableMaxColumns);
    QVERIFY(!big.blocks.at(1).table->truncated);
    QCOMPARE(big.message, QString());

    // A paragraph longer than any real one is not read past its bound; the rest of the document
    // is, and the preview says it is cut.
    const OfficePreviewData longText = buildDocxPreview(
        docx(paragraph(QByteArray(kMaxWordParagraphChars + 10, 'a')) + paragraph("Etter")));
    QVERIFY(longText.isAvailable);
    QVERIFY(longText.message.startsWith(QStringLiteral("Stor fil: ")));
    QCOMPARE(longText.texts, QStringList{QStringLiteral("Etter")});
}

// The rows cover a running read, a raised stop flag, and a deadline that has already passed.
void OfficeReadersTest::readsStopWhenAsked_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("timeUp");
    QTest::newRow("going") << false << false;
    QTest::newRow("stopped") << true << false;
    QTest::newRow("out of time") << false << true;
}

void OfficeReadersTest::readsStopWhenAsked()
{
    QFETCH(bool, stopped);
    QFETCH(bool, timeUp);
    Workbook book;
    book.sheets = {{"Ark", worksheet("<row><c><v>1</v></c></row>")}};
    const QByteArray word = docx(paragraph("Hei"));
    const StopFlag stop = makeStopFlag();
    stop->store(stopped);
    // QDeadlineTimer(0) has already expired, while Forever never does. The guard stays in scope
    // for every read below.
    const ReadGuard guard(stop, timeUp ? QDeadlineTimer(0) : QDeadlineTimer(QDeadlineTimer::Forever));
    // Each of the three readers must be available only when neither the flag nor the deadline asks
    // it to stop.
    const bool going = !stopped && !timeUp;
    QCOMPARE(buildXlsxPreview(book.bytes()).isAvailable, going);
    QCOMPARE(buildDocxPreview(word).isAvailable, going);
    QCOMPARE(buildCsvPreview("a;b\n").isAvailable, going);
}

VEK_TEST_GUILESS_MAIN(OfficeReadersTest)
#include "tst_office_readers.moc"
