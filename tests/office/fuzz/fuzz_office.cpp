// Fuzz targets of the Office readers: arbitrary bytes as a whole file, as the parts of a Word
// or Excel file (zipped here, stored, so mutations reach the XML), and as text for the helpers;
// and of the bounded picture decoder that reads pictures kept in stored data (sketches, report
// photos). Every reader must answer without crashing, throwing or growing without bound.

#include "HostileFixtures.h"
#include "OfficeFixtures.h"

#include "images/BoundedImage.h"
#include "office/CsvReader.h"
#include "office/DocxReader.h"
#include "office/OfficeText.h"
#include "office/XlsxReader.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

using namespace vek::office;
using namespace vek::test::office;

namespace {

// Parts of one input are separated by this line.
const QByteArray kSeparator = "\n=====\n";

// Splits the input on kSeparator into exactly count pieces. The search stops after count - 1
// separators, so any later separators stay inside the last piece, and missing pieces are filled
// with empty arrays. For example, "a\n=====\nb" with count 3 gives {"a", "b", ""}, and an empty
// input gives three empty pieces.
QList<QByteArray> parts(const QByteArray &input, int count)
{
    QList<QByteArray> result;
    qsizetype from = 0;
    while (result.size() < count - 1) {
        const qsizetype at = input.indexOf(kSeparator, from);
        if (at < 0)
            break;
        result.append(input.mid(from, at - from));
        // Resuming past the whole separator keeps its bytes out of the next piece. Because the
        // separator is never empty, each pass moves forward.
        from = at + kSeparator.size();
    }
    result.append(input.mid(from));
    while (result.size() < count)
        result.append(QByteArray());
    return result;
}

// Undoes parts for lists whose pieces hold no separator: the separator goes between elements only.
// The seeds below are built with it so that parts reads them back in the same order.
QByteArray joined(const QList<QByteArray> &list)
{
    QByteArray out;
    for (qsizetype i = 0; i < list.size(); ++i)
        out += (i ? kSeparator : QByteArray()) + list.at(i);
    return out;
}

// The three pieces become the main document, its relationships and the media entry, in that order.
// A docx_parts seed must therefore list its pieces in this order too.
QByteArray docxFromParts(const QByteArray &input)
{
    const QList<QByteArray> p = parts(input, 3);
    return makeZip({{"word/document.xml", p[0]}, {"word/_rels/document.xml.rels", p[1]},
                    {"word/media/image1.png", p[2]}}, 0);
}

// The six pieces map in order to workbook, relationships, first sheet, shared strings, styles and
// theme. An input with fewer separators leaves the later parts as empty entries rather than
// leaving them out.
QByteArray xlsxFromParts(const QByteArray &input)
{
    const QList<QByteArray> p = parts(input, 6);
    return makeZip({{"xl/workbook.xml", p[0]}, {"xl/_rels/workbook.xml.rels", p[1]},
                    {"xl/worksheets/sheet1.xml", p[2]}, {"xl/sharedStrings.xml", p[3]},
                    {"xl/styles.xml", p[4]}, {"xl/theme/theme1.xml", p[5]}}, 0);
}

// Aborts, which the fuzzer records as a crash, when a preview breaks the shape callers rely on.
// Rows may not exceed kPreviewMaxRows, each row needs a label, and each row is as wide as
// totalColumns capped at kPreviewMaxColumns. The test file shows this with 30 columns cut to rows
// of 20.
void check(const OfficePreviewData &data)
{
    // The table invariants hold for every result.
    if (data.rows.size() > kPreviewMaxRows || data.rows.size() != data.rowLabels.size())
        std::abort();
    for (const QStringList &row : data.rows) {
        // The cap is taken in qint64 so that totalColumns and the column limit compare in a single
        // signed type.
        if (row.size() != std::min<qint64>(data.totalColumns, kPreviewMaxColumns))
            std::abort();
    }
    // The workbook form has its own rule: every row of a sheet holds exactly columnCount cells.
    if (data.workbook) {
        for (const ExcelPreviewSheet &sheet : data.workbook->sheets) {
            for (const ExcelPreviewRow &row : sheet.rows) {
                if (row.cells.size() != sheet.columnCount())
                    std::abort();
            }
        }
    }
}

// A file that cannot be opened is skipped without notice, so that seed is simply absent from the
// folder.
void writeSeed(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QFile file(QDir(folder).filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Gathers in one document the shapes the reader handles separately: a heading style, a
// tab-separated contents line, a hyperlink with entity and character references, a field with its
// instruction, a shaded table cell, a picture reference, and a numbered paragraph in a local
// heading style.
QByteArray seedDocument()
{
    return wordDocument(paragraph("Tittel", "<w:pStyle w:val=\"Heading1\"/>")
                        + paragraph("1\tInnledning\t3")
                        + "<w:p><w:hyperlink r:id=\"rId1\"><w:r><w:t>Les &amp; mer&#xE6;</w:t></w:r></w:hyperlink>"
                          "<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>PAGE</w:instrText><w:tab/><w:br/></w:r></w:p>"
                          "<w:tbl><w:tr><w:tc><w:tcPr><w:shd w:fill=\"1F3864\"/></w:tcPr>" + paragraph("Celle") + "</w:tc></w:tr></w:tbl>"
                          "<w:p><w:r><w:drawing><a:blip r:embed=\"rId2\"/></w:drawing></w:r></w:p>"
                        + paragraph("Innledning", "<w:pStyle w:val=\"Overskrift1\"/><w:numPr/>"));
}

QByteArray seedSheet()
{
    // Covers a shared-string cell with a style, a boolean, an inline string, a cell without a
    // reference, a row without a number, a reference in the last column (XFD), an entity in a
    // value, and an empty self-closed styled cell.
    return worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\" s=\"1\"><v>0</v></c><c r=\"B1\" t=\"b\"><v>1</v></c>"
                     "<c t=\"inlineStr\"><is><t>inn</t></is></c></row><row><c r=\"XFD2\"><v>&amp;3</v></c><c s=\"2\"/></row>");
}

// The hostile shapes, small enough for the fuzzer's input size: deep nesting, a long text node,
// sheets that share a target, a picture shown many times, a wide table, and a part that inflates
// a thousandfold.
QByteArray deepNesting(int depth)
{
    // Wraps one text element in depth pairs of elements. The zip seed uses 400 and the xlsx-parts
    // seed 300, while the test file expects kMaxXmlDepth levels to be refused.
    return QByteArray("<x>").repeated(depth) + "<t>a</t>" + QByteArray("</x>").repeated(depth);
}

// Every sheet points at rId1, so all count sheets share one target while keeping distinct names A1
// to An.
QByteArray repeatedSheets(int count)
{
    QByteArray sheets;
    for (int i = 1; i <= count; ++i)
        sheets += "<sheet name=\"A" + QByteArray::number(i) + "\" r:id=\"rId1\"/>";
    return "<workbook xmlns:r=\"r\"><sheets>" + sheets + "</sheets></workbook>";
}

QByteArray repeatedPictures(int count)
{
    // All count drawings name rId2, which pictureRelations resolves to the one media entry, so a
    // single picture is shown count times.
    return wordDocument(QByteArray("<w:p><w:r><w:drawing><a:blip r:embed=\"rId2\"/></w:drawing></w:r></w:p>").repeated(count));
}

QByteArray wideTable(int rows, int columns)
{
    // Builds rows by columns cells of one letter each; 200 by 30 gives 6,000 cells.
    const QByteArray row = "<w:tr>" + QByteArray("<w:tc><w:p><w:t>x</w:t></w:p></w:tc>").repeated(columns) + "</w:tr>";
    return wordDocument("<w:tbl>" + row.repeated(rows) + "</w:tbl>");
}

// Only the branch whose VEK_FUZZ_TARGET_ macro is defined is compiled, so each fuzz binary writes
// only seeds its own input format can read. Q_UNUSED silences the unused relationships in branches
// that do not need them.
void writeHostileSeeds(const QString &folder)
{
    const QByteArray pictureRelations = relationships({{"rId2", "media/image1.png"}});
#if defined(VEK_FUZZ_TARGET_zip)
    writeSeed(folder, "hostile-deep.xlsx",
              oneSheetWorkbook(whole(QStringLiteral("xl/worksheets/sheet1.xml"),
                                     worksheet("<row><c t=\"inlineStr\"><is>" + deepNesting(400) + "</is></c></row>"))));
    writeSeed(folder, "hostile-text.xlsx",
              oneSheetWorkbook({QStringLiteral("xl/worksheets/sheet1.xml"), kSheetOpen + "<row><c t=\"inlineStr\"><is><t>",
                                "a", 6'000'000, "</t></is></c></row>" + kSheetClose}));
    writeSeed(folder, "hostile-bomb.docx",
              wordFile({QStringLiteral("word/document.xml"), kWordOpen, QByteArray(1024, ' '), 60 * 1024, kWordClose}));
    writeSeed(folder, "hostile-pictures.docx",
              makeZip({{"word/document.xml", repeatedPictures(200)}, {"word/_rels/document.xml.rels", pictureRelations},
                       {"word/media/image1.png", bigPng(1500)}}, 9));
    writeSeed(folder, "hostile-table.docx", makeZip({{"word/document.xml", wideTable(200, 30)}}, 9));
    writeSeed(folder, "hostile-wide.csv", wideCsv(3, 20'000));
#elif defined(VEK_FUZZ_TARGET_docx_parts)
    // The docx_parts seeds follow the order of docxFromParts: document, relationships, then the
    // media bytes.
    writeSeed(folder, "hostile-pictures", joined({repeatedPictures(100), pictureRelations, "PNG"}));
    writeSeed(folder, "hostile-table", joined({wideTable(40, 25), "", ""}));
    writeSeed(folder, "hostile-deep", joined({wordDocument(QByteArray("<w:p><w:r>").repeated(3000)), "", ""}));
#elif defined(VEK_FUZZ_TARGET_xlsx_parts)
    // Six pieces in the order of xlsxFromParts. Empty strings hold the places of styles and theme,
    // since parts splits by position and not by name.
    writeSeed(folder, "hostile-deep", joined({repeatedSheets(1), relationships({{"rId1", "worksheets/sheet1.xml"}}),
                                              worksheet("<row><c t=\"inlineStr\"><is>" + deepNesting(300) + "</is></c></row>"),
                                              "", "", ""}));
    writeSeed(folder, "hostile-repeated", joined({repeatedSheets(200), relationships({{"rId1", "worksheets/sheet1.xml"}}),
                                                  seedSheet(), sharedStrings({"En"}), "", ""}));
#elif defined(VEK_FUZZ_TARGET_image)
    writeSeed(folder, "hostile-big.png", bigPng(1500));
    writeSeed(folder, "hostile-tall.png", tallPng(16, 60'000));
    Q_UNUSED(pictureRelations);
#else
    writeSeed(folder, "hostile-wide.csv", wideCsv(2, 30'000));
    Q_UNUSED(pictureRelations);
#endif
}

// The folder is created first so that writeSeed can open files in it. The hostile seeds are
// written before the ordinary seeds of the same target.
void writeSeeds(const QString &folder)
{
    QDir().mkpath(folder);
    writeHostileSeeds(folder);
#if defined(VEK_FUZZ_TARGET_zip)
    writeSeed(folder, "docx", makeZip({{"word/document.xml", seedDocument()},
                                       {"word/_rels/document.xml.rels", relationships({{"rId1", "www.vek.no"}, {"rId2", "media/image1.png"}})},
                                       {"word/media/image1.png", "PNG"}}, 0));
    // The Workbook fixture assembles all of its parts into one archive through bytes().
    Workbook book;
    book.sheets = {{"Ark", seedSheet()}};
    book.sharedStrings = sharedStrings({"En", "<r><t>To</t></r>"});
    book.styles = styles({solidFill("rgb=\"FF4472C4\" tint=\"0.5\""), solidFill("theme=\"4\"")});
    book.theme = theme();
    writeSeed(folder, "xlsx", book.bytes());
    writeSeed(folder, "csv", "Navn;Antall\n\"a;b\";\"c\"\"d\"\r\n");
#elif defined(VEK_FUZZ_TARGET_docx_parts)
    writeSeed(folder, "docx", joined({seedDocument(), relationships({{"rId1", "www.vek.no"}, {"rId2", "media/image1.png"}}), "PNG"}));
#elif defined(VEK_FUZZ_TARGET_xlsx_parts)
    writeSeed(folder, "xlsx", joined({"<workbook xmlns:r=\"r\"><sheets><sheet name=\"A\" r:id=\"rId1\"/></sheets></workbook>",
                                      relationships({{"rId1", "worksheets/sheet1.xml"}}), seedSheet(),
                                      sharedStrings({"En", "<r><t>To</t></r><rPh><t>x</t></rPh>"}),
                                      styles({solidFill("rgb=\"FF4472C4\" tint=\"-0.25\""), solidFill("indexed=\"22\"")}),
                                      theme()}));
    // An unterminated workbook, empty relationships and a sheet ending in a stray "<" make the
    // structured read fail. The tests show that such a trailing "<" sends the sheet to the
    // fallback reader, so this seed reaches that path.
    writeSeed(folder, "xlsx-fallback", joined({"<workbook><sheet name=\"B&amp;C\"/>", "", seedSheet() + "<", sharedStrings({"En"}), "", ""}));
#else
    // The helper target starts from named, numeric and hexadecimal references, a mixed-case
    // entity, a numeric reference far too long for any code point, and a byte run given as
    // escapes.
    writeSeed(folder, "xml", "&amp;lt; &#230; &#xE6; &#13;&#10; &Amp; &#99999999999999999999; \xC3\x83\xC2\xB8");
    writeSeed(folder, "csv", "a,b;c\td\n\"x\"\"y\";z\r\n");
#endif
}

} // namespace

// When VEK_FUZZ_SEEDS names a folder, the binary writes its seeds there and exits with status 0
// before any input is run. Otherwise it returns 0 and fuzzing proceeds as usual.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (const char *folder = std::getenv("VEK_FUZZ_SEEDS")) {
        writeSeeds(QString::fromLocal8Bit(folder));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // fromRawData wraps libFuzzer's buffer without copying, so input is valid only during this
    // call, and no result may keep a reference into it.
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
#if defined(VEK_FUZZ_TARGET_zip)
    // The zip target hands the same bytes to all three readers, so one mutation exercises the
    // Word, Excel and CSV paths.
    check(buildDocxPreview(input));
    check(buildXlsxPreview(input));
    check(buildCsvPreview(input));
#elif defined(VEK_FUZZ_TARGET_docx_parts)
    check(buildDocxPreview(docxFromParts(input)));
#elif defined(VEK_FUZZ_TARGET_xlsx_parts)
    check(buildXlsxPreview(xlsxFromParts(input)));
#elif defined(VEK_FUZZ_TARGET_image)
    // The pixel count is computed in qint64 so that a huge width times height cannot overflow int
    // before the comparison with 512 * 512 = 262,144.
    const QImage picture = vek::images::decodeBounded(input, QSize(512, 512));
    if (qint64(picture.width()) * picture.height() > 512 * 512)
        std::abort();
#else
    // fromUtf8 turns invalid sequences into replacement characters, so every input yields a
    // QString. Only OfficeReadError is expected from decodeXmlText; any other exception escapes
    // and is reported.
    const QString text = QString::fromUtf8(input);
    try {
        (void)decodeXmlText(text);
    } catch (const OfficeReadError &) {
    }
    (void)repairMojibake(text);
    (void)decodeTextBytes(input);
    check(buildCsvPreview(input));
#endif
    return 0;
}
