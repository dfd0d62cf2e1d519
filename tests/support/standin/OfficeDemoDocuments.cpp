/*
 * Builds a demo Word document and a demo Excel workbook in memory, each as a zip package of
 * hand-written Office Open XML parts. Small helpers turn text into paragraphs, table cells,
 * spreadsheet cells and worksheets as byte strings. Each public function assembles its content
 * part, the relationship and content-type parts that point to it, and hands the named parts to
 * zip. The Word document also embeds a picture drawn with QPainter and referred to by relationship
 * id. Only the constant XML header is shared, so every call returns a fresh archive.
 */
#include "OfficeDemoDocuments.h"
#include "DemoBytes.h"

#include <QBuffer>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPair>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace vek::test {

namespace {

// Writes the entries in list order into a QBuffer over out. Each name is a path inside the
// package, such as "word/document.xml", and must match the paths the relationship and content-type
// parts refer to.
QByteArray zip(const QList<QPair<QString, QByteArray>> &entries)
{
    QByteArray out;
    QBuffer buffer(&out);
    QuaZip archive(&buffer);
    archive.open(QuaZip::mdCreate);
    for (const auto &[name, bytes] : entries) {
        QuaZipFile file(&archive);
        file.open(QIODevice::WriteOnly, QuaZipNewInfo(name));
        file.write(bytes);
        file.close();
    }
    // The zip directory is written on close, so out is a complete archive only after this call.
    archive.close();
    return out;
}

// Put before every XML part, never before the picture.
const QByteArray kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Builds one paragraph with one run. Text and properties are inserted as raw bytes without
// escaping, so callers pass text without '<' or '&'. For example, para("A") gives <w:p><w:r><w:t
// xml:space="preserve">A</w:t></w:r></w:p>; xml:space keeps leading and trailing spaces such as
// the one before a following hyperlink.
QByteArray para(const QByteArray &text, const QByteArray &properties = {})
{
    return "<w:p>" + (properties.isEmpty() ? QByteArray() : "<w:pPr>" + properties + "</w:pPr>")
         + "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

// A table cell of fixed width 2400 in dxa units holding one paragraph. An empty fill leaves out
// the shading, otherwise fill is used as the hex background colour.
QByteArray cell(const QByteArray &text, const QByteArray &fill = {})
{
    return "<w:tc><w:tcPr><w:tcW w:w=\"2400\" w:type=\"dxa\"/>"
         + (fill.isEmpty() ? QByteArray() : "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + fill + "\"/>")
         + "</w:tcPr>" + para(text) + "</w:tc>";
}

// A sketch of a switchboard room: walls, the board and the way out.
QByteArray demoPicture()
{
    // The frame is inset 20 pixels on each side (20 + 440 = 460, 20 + 260 = 280 of 480 by 300).
    // The red strokes form an arrow from x 340 to the wall at x 440, with both head strokes
    // meeting at (440, 235) inside the green exit area.
    QImage image(480, 300, QImage::Format_RGB32);
    image.fill(QColor(0xEE, 0xF3, 0xF8));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x33, 0x41, 0x55), 6));
    painter.drawRect(20, 20, 440, 260);
    painter.fillRect(60, 40, 180, 60, QColor(0x1F, 0x4E, 0x79));
    painter.fillRect(300, 200, 120, 70, QColor(0x2E, 0xA0, 0x5A));
    painter.setPen(QPen(QColor(0xC0, 0x00, 0x00), 4));
    painter.drawLine(340, 235, 440, 235);
    painter.drawLine(420, 220, 440, 235);
    painter.drawLine(420, 250, 440, 235);
    // Painting is finished before the image is encoded. The bytes from pngOf become
    // word/media/image1.png.
    painter.end();
    return pngOf(image);
}

} // namespace

// The body refers to rIdMail for the hyperlink and rIdImg for the picture. Both ids must match the
// Relationship entries below, or the link and image will not resolve. The list paragraphs use
// numId 1 at level 0.
QByteArray demoDocx()
{
    const QByteArray body =
        para("Arbeidsordre – tavlerom bygg B", "<w:pStyle w:val=\"Heading1\"/>")
        + para("Utskifting av hovedfordeling i tavlerommet i 1. etasje. Arbeidet utføres med anlegget "
               "spenningsløst etter avtale med driftsleder.")
        + para("Sikkerhetstiltak", "<w:pStyle w:val=\"Heading2\"/>")
        + para("Frakoble, sikre mot innkobling og kontrollere spenningsløshet.", "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>")
        + para("Sette opp sperrebånd og skilt ved inngangen.", "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>")
        + para("Bruke verneutstyr klasse 0 ved arbeid nær spenning.", "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>")
        + "<w:p><w:r><w:t xml:space=\"preserve\">Prosedyren finnes på www.rezed.no/hms. Spørsmål sendes til </w:t></w:r>"
          "<w:hyperlink r:id=\"rIdMail\"><w:r><w:t>mailto:hms@rezed.no</w:t></w:r></w:hyperlink></w:p>"
        + para("Fremdrift", "<w:pStyle w:val=\"Heading2\"/>")
        + "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>"
          "<w:tr>" + cell("Aktivitet", "1F4E79") + cell("Ansvarlig", "1F4E79") + cell("Status", "1F4E79") + "</w:tr>"
          "<w:tr>" + cell("Frakobling") + cell("Per Arbeider") + cell("Utført", "C6EFCE") + "</w:tr>"
          "<w:tr>" + cell("Montering av ny tavle") + cell("Ola Nordmann") + cell("Pågår", "FFEB9C") + "</w:tr>"
          "<w:tr>" + cell("Sluttkontroll") + cell("Kari Prosjekt") + cell("Ikke startet", "C00000") + "</w:tr>"
          "</w:tbl>"
        + para("Skisse av rommet", "<w:pStyle w:val=\"Heading3\"/>")
        + "<w:p><w:r><w:drawing><wp:inline><a:graphic><a:graphicData><pic:pic><pic:blipFill>"
          "<a:blip r:embed=\"rIdImg\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline>"
          "</w:drawing></w:r></w:p>"
        + para("Nødutgang er merket med grønt. Rapporter avvik til prosjektleder samme dag.");
    // Declares the w, r, wp, a and pic prefixes that the body uses. sectPr closes the body as the
    // last child.
    const QByteArray document =
        kXmlHead
        + "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
          "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
          "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
          "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>"
        + body + "<w:sectPr/></w:body></w:document>";
    // The image target is relative to word/, giving word/media/image1.png. The mail link is marked
    // External, so it is not looked up inside the package.
    const QByteArray relations =
        kXmlHead
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rIdMail\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
          "Target=\"mailto:hms@rezed.no\" TargetMode=\"External\"/>"
          "<Relationship Id=\"rIdImg\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
          "Target=\"media/image1.png\"/></Relationships>";
    // Defaults by extension cover the rels, xml and png parts. The override marks
    // word/document.xml as the main document, not plain XML.
    const QByteArray types =
        kXmlHead
        + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"png\" ContentType=\"image/png\"/>"
          "<Override PartName=\"/word/document.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    // Readers start from _rels/.rels, which points to the main part.
    const QByteArray rootRelations =
        kXmlHead
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
          "Target=\"word/document.xml\"/></Relationships>";
    return zip({{"[Content_Types].xml", types},
                {"_rels/.rels", rootRelations},
                {"word/document.xml", document},
                {"word/_rels/document.xml.rels", relations},
                {"word/media/image1.png", demoPicture()}});
}

namespace {

// Uses an inline string, so no shared-strings part is needed. Style 0 leaves out the s attribute
// and uses the default format. For example, textCell("A1", "Vare", 1) gives <c r="A1"
// t="inlineStr" s="1"><is><t>Vare</t></is></c>.
QByteArray textCell(const QByteArray &ref, const QByteArray &text, int style = 0)
{
    return "<c r=\"" + ref + "\" t=\"inlineStr\"" + (style ? " s=\"" + QByteArray::number(style) + "\"" : QByteArray())
         + "><is><t>" + text + "</t></is></c>";
}

// Without a t attribute the cell is numeric. value is written as is, so decimals need a point, as
// in "7.5".
QByteArray numberCell(const QByteArray &ref, const QByteArray &value, int style = 0)
{
    return "<c r=\"" + ref + "\"" + (style ? " s=\"" + QByteArray::number(style) + "\"" : QByteArray()) + "><v>" + value
         + "</v></c>";
}

// Wraps the given rows into a complete worksheet part.
QByteArray sheet(const QByteArray &rows)
{
    return kXmlHead
         + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheetData>"
         + rows + "</sheetData></worksheet>";
}

} // namespace

// The two fills before the coloured ones are the none and gray125 pair, so format 1 uses fill 2,
// format 2 fill 3 and format 3 fill 4. The fills count of 5 and the cellXfs count of 4 match the
// entries listed.
QByteArray demoXlsx()
{
    // Styles: 1 dark blue header, 2 light green, 3 light yellow.
    const QByteArray styles =
        kXmlHead
        + "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><fills count=\"5\">"
          "<fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
          "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF1F4E79\"/><bgColor indexed=\"64\"/></patternFill></fill>"
          "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFC6EFCE\"/><bgColor indexed=\"64\"/></patternFill></fill>"
          "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFEB9C\"/><bgColor indexed=\"64\"/></patternFill></fill>"
          "</fills><cellXfs count=\"4\"><xf fillId=\"0\"/><xf fillId=\"2\" applyFill=\"1\"/><xf fillId=\"3\" applyFill=\"1\"/>"
          "<xf fillId=\"4\" applyFill=\"1\"/></cellXfs></styleSheet>";
    // Row 5 is left out, so the sum line follows a blank row. B6 holds the plain number 3, the
    // count of item rows 2 to 4, not a formula.
    const QByteArray materials = sheet(
        "<row r=\"1\">" + textCell("A1", "Vare", 1) + textCell("B1", "Antall", 1) + textCell("C1", "Enhet", 1)
        + textCell("D1", "Leverandør", 1) + textCell("E1", "Status", 1) + "</row>"
        "<row r=\"2\">" + textCell("A2", "Kabel PFSP 3x2,5") + numberCell("B2", "120") + textCell("C2", "m")
        + textCell("D2", "Nordgrossisten") + textCell("E2", "Levert", 2) + "</row>"
        "<row r=\"3\">" + textCell("A3", "Koblingsboks IP65") + numberCell("B3", "8") + textCell("C3", "stk")
        + textCell("D3", "Kabelhuset") + textCell("E3", "Levert", 2) + "</row>"
        "<row r=\"4\">" + textCell("A4", "Jordfeilbryter 40A") + numberCell("B4", "2") + textCell("C4", "stk")
        + textCell("D4", "Fjordlys Engros") + textCell("E4", "Bestilt", 3) + "</row>"
        "<row r=\"6\">" + textCell("A6", "Sum linjer") + numberCell("B6", "3") + "</row>");
    // Only the last row's hours and comment use format 3.
    const QByteArray hours = sheet(
        "<row r=\"1\">" + textCell("A1", "Dato", 1) + textCell("B1", "Navn", 1) + textCell("C1", "Timer", 1)
        + textCell("D1", "Kommentar", 1) + "</row>"
        "<row r=\"2\">" + textCell("A2", "04.03.2024") + textCell("B2", "Per Arbeider") + numberCell("C2", "7.5")
        + textCell("D2", "Frakobling og sikring") + "</row>"
        "<row r=\"3\">" + textCell("A3", "05.03.2024") + textCell("B3", "Ola Nordmann") + numberCell("C3", "8")
        + textCell("D3", "Montering") + "</row>"
        "<row r=\"4\">" + textCell("A4", "06.03.2024") + textCell("B4", "Kari Prosjekt") + numberCell("C4", "3", 3)
        + textCell("D4", "Sluttkontroll gjenstår", 3) + "</row>");
    // Each sheet's r:id is resolved through xl/_rels/workbook.xml.rels to its worksheet file.
    const QByteArray workbook =
        kXmlHead
        + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
          "<sheet name=\"Materialer\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Timer\" sheetId=\"2\" r:id=\"rId2\"/>"
          "</sheets></workbook>";
    // rId3 ties in styles.xml, which the workbook's sheets do not refer to directly.
    const QByteArray relations =
        kXmlHead
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
          "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
          "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
          "</Relationships>";
    // Every XML part other than the rels files gets an override with its specific type. The
    // Default xml type is left only for parts without one.
    const QByteArray types =
        kXmlHead
        + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
          "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
          "<Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
          "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>";
    const QByteArray rootRelations =
        kXmlHead
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
          "Target=\"xl/workbook.xml\"/></Relationships>";
    // The part names must equal the targets above, with worksheets resolved relative to xl/ and
    // the workbook relative to the package root.
    return zip({{"[Content_Types].xml", types},
                {"_rels/.rels", rootRelations},
                {"xl/workbook.xml", workbook},
                {"xl/_rels/workbook.xml.rels", relations},
                {"xl/styles.xml", styles},
                {"xl/worksheets/sheet1.xml", materials},
                {"xl/worksheets/sheet2.xml", hours}});
}

} // namespace vek::test
