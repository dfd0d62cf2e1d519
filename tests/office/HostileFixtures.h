#pragma once

// Hostile and huge files, built in memory from a few kilobytes of rules (nothing large is ever
// stored): Office files with deep nesting, a huge text node, repeated sheet targets, repeated
// picture references, a table of a million cells, ZIP bombs and a CSV file of a million columns;
// and the other outside input the program reads: a lift sketch whose stored picture is small as
// a PNG and huge decoded, a very tall report photo, and saved generator work of 400,000 empty
// risks or 10,000 ABRA ids. The hostile-file test, the benchmark and the fuzz seeds share them.

#include "OfficeFixtures.h"

#include <QImage>
#include <QRandomGenerator>
#include <QStringList>

#include <functional>

namespace vek::test::office {

// One entry written in pieces, so that a bomb of a gigabyte never sits in memory: prefix, then
// `repeat` times `chunk`, then suffix.
struct StreamedEntry
{
    QString name;
    QByteArray prefix;
    QByteArray chunk;
    qint64 repeat = 0;
    QByteArray suffix;
};

inline QByteArray makeStreamedZip(const QList<StreamedEntry> &entries, int level = Z_BEST_SPEED)
{
    QByteArray out;
    QBuffer buffer(&out);
    QuaZip zip(&buffer);
    zip.open(QuaZip::mdCreate);
    for (const StreamedEntry &entry : entries) {
        QuaZipFile file(&zip);
        file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.name), nullptr, 0, Z_DEFLATED, level);
        file.write(entry.prefix);
        // Larger writes keep a bomb's deflating quick.
        QByteArray block;
        const qint64 perBlock = entry.chunk.isEmpty() ? 0 : std::max<qint64>(1, (1 << 20) / entry.chunk.size());
        for (qint64 i = 0; i < std::min(perBlock, entry.repeat); ++i)
            block += entry.chunk;
        qint64 left = entry.repeat;
        while (left >= perBlock && perBlock > 0) {
            file.write(block);
            left -= perBlock;
        }
        for (qint64 i = 0; i < left; ++i)
            file.write(entry.chunk);
        file.write(entry.suffix);
        file.close();
    }
    zip.close();
    return out;
}

inline StreamedEntry whole(const QString &name, const QByteArray &bytes)
{
    return {name, bytes, {}, 0, {}};
}

inline QList<StreamedEntry> workbookParts(const QByteArray &sheetsXml, const QByteArray &relations)
{
    return {whole(QStringLiteral("[Content_Types].xml"), "<Types/>"),
            whole(QStringLiteral("xl/workbook.xml"),
                  "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                      + sheetsXml + "</sheets></workbook>"),
            whole(QStringLiteral("xl/_rels/workbook.xml.rels"), relations)};
}

const QByteArray kSheetOpen = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const QByteArray kSheetClose = "</sheetData></worksheet>";

// A workbook of one sheet streamed from its parts.
inline QByteArray oneSheetWorkbook(const StreamedEntry &sheet, const QList<StreamedEntry> &more = {})
{
    QList<StreamedEntry> entries = workbookParts("<sheet name=\"Ark\" sheetId=\"1\" r:id=\"rId1\"/>",
                                                 relationships({{"rId1", "worksheets/sheet1.xml"}}));
    entries.append(sheet);
    entries.append(more);
    return makeStreamedZip(entries);
}

inline QByteArray wordFile(const StreamedEntry &document, const QList<StreamedEntry> &more = {})
{
    QList<StreamedEntry> entries{whole(QStringLiteral("[Content_Types].xml"), "<Types/>"), document};
    entries.append(more);
    return makeStreamedZip(entries);
}

const QByteArray kWordOpen = wordDocument("").chopped(QByteArray("<w:sectPr/></w:body></w:document>").size());
const QByteArray kWordClose = "<w:sectPr/></w:body></w:document>";

struct HostileFile
{
    QString name;
    QString extension; // as the documents page normalises it
    std::function<QByteArray()> build;
};

inline QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A flat picture with a little noise: small as a PNG, large when decoded.
inline QByteArray bigPng(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 160));
    QRandomGenerator random(3);
    for (int i = 0; i < 2000; ++i)
        image.setPixel(int(random.bounded(side)), int(random.bounded(side)), qRgb(250, 250, 250));
    return pngOf(image);
}

// `lines` lines of `delimiters` semicolons each.
inline QByteArray wideCsv(int lines, int delimiters)
{
    QByteArray line(delimiters, ';');
    line += '\n';
    return line.repeated(lines);
}

inline QList<HostileFile> hostileFiles()
{
    const QString xlsx = QStringLiteral(".xlsx");
    const QString docx = QStringLiteral(".docx");
    QList<HostileFile> files;
    // Ten million nested elements in a sheet (30 MB of "<x>", a few kilobytes zipped).
    files.append({QStringLiteral("deep nesting (workbook)"), xlsx, [] {
                      return oneSheetWorkbook({QStringLiteral("xl/worksheets/sheet1.xml"),
                                               kSheetOpen + "<row r=\"1\">", "<x>", 10'000'000, {}});
                  }});
    files.append({QStringLiteral("deep nesting (Word)"), docx, [] {
                      return wordFile({QStringLiteral("word/document.xml"), kWordOpen, "<w:p><w:r>", 5'000'000, kWordClose});
                  }});
    // One text node of 100 million characters.
    files.append({QStringLiteral("huge text node (workbook)"), xlsx, [] {
                      return oneSheetWorkbook(
                          whole(QStringLiteral("xl/worksheets/sheet1.xml"),
                                kSheetOpen + "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>" + kSheetClose),
                          {{QStringLiteral("xl/sharedStrings.xml"), "<sst><si><t>", "a", 100'000'000, "</t></si></sst>"}});
                  }});
    files.append({QStringLiteral("huge text node (Word)"), docx, [] {
                      return wordFile({QStringLiteral("word/document.xml"), kWordOpen + "<w:p><w:r><w:t>", "a",
                                       100'000'000, "</w:t></w:r></w:p>" + kWordClose});
                  }});
    // 300 sheets that all name one sheet of 50,000 cells.
    files.append({QStringLiteral("repeated sheet targets"), xlsx, [] {
                      QByteArray sheets;
                      for (int i = 1; i <= 300; ++i)
                          sheets += "<sheet name=\"Ark " + QByteArray::number(i) + "\" sheetId=\"" + QByteArray::number(i)
                                    + "\" r:id=\"rId1\"/>";
                      QList<StreamedEntry> entries = workbookParts(sheets, relationships({{"rId1", "worksheets/sheet1.xml"}}));
                      entries.append({QStringLiteral("xl/worksheets/sheet1.xml"), kSheetOpen,
                                      "<row><c><v>1</v></c><c><v>2</v></c><c><v>3</v></c><c><v>4</v></c><c><v>5</v></c>"
                                      "<c><v>6</v></c><c><v>7</v></c><c><v>8</v></c><c><v>9</v></c><c><v>10</v></c></row>",
                                      5'000, kSheetClose});
                      return makeStreamedZip(entries);
                  }});
    // One picture of 5600 x 5600 pixels (about 100 KB as a PNG, 125 MB decoded) shown 100 times.
    files.append({QStringLiteral("repeated picture references"), docx, [] {
                      return wordFile({QStringLiteral("word/document.xml"), kWordOpen + paragraph("Bilder"),
                                       "<w:p><w:r><w:drawing><a:blip r:embed=\"rId1\"/></w:drawing></w:r></w:p>", 100, kWordClose},
                                      {whole(QStringLiteral("word/_rels/document.xml.rels"),
                                             relationships({{"rId1", "media/image1.png"}})),
                                       whole(QStringLiteral("word/media/image1.png"), bigPng(5600))});
                  }});
    // A Word table of 1000 rows of 1000 cells.
    files.append({QStringLiteral("table of a million cells"), docx, [] {
                      QByteArray row = "<w:tr>";
                      for (int c = 0; c < 1000; ++c)
                          row += "<w:tc><w:p><w:t>x</w:t></w:p></w:tc>";
                      row += "</w:tr>";
                      return wordFile({QStringLiteral("word/document.xml"), kWordOpen + "<w:tbl>", row, 1000,
                                       "</w:tbl>" + kWordClose});
                  }});
    // A gigabyte of blanks in the main part of a Word file, and a sheet of a hundred million
    // empty rows: about a megabyte zipped each.
    files.append({QStringLiteral("zip bomb (Word)"), docx, [] {
                      return wordFile({QStringLiteral("word/document.xml"), kWordOpen, QByteArray(1024, ' '),
                                       1024 * 1024, kWordClose});
                  }});
    files.append({QStringLiteral("zip bomb (workbook)"), xlsx, [] {
                      return oneSheetWorkbook({QStringLiteral("xl/worksheets/sheet1.xml"), kSheetOpen, "<row/>",
                                               100'000'000, kSheetClose});
                  }});
    // 80 lines of a million delimiters (80 MB).
    files.append({QStringLiteral("wide CSV"), QStringLiteral(".csv"), [] { return wideCsv(80, 1'000'000); }});
    return files;
}

// Outside input that is not an Office file: how the page that reads it is named (kind) and its
// bytes.
struct HostileInput
{
    QString name;
    QString kind; // "sketch" (a data URL), "photo" (Base64), "saved work" (the file's JSON)
    std::function<QByteArray()> build;
};

inline QByteArray tallPng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 80, 40));
    return pngOf(image);
}

// Saved generator work whose risk assessment holds `risks` empty other risks and `abras` ABRA
// entries (ids repeating every 3000).
inline QByteArray savedWork(int risks, int abras)
{
    QByteArray out = R"({"version":1,"footer":{"project_name":"Trafo"},"document_other_risks":{"risk_assessment":[)";
    for (int i = 0; i < risks; ++i)
        out += i ? ",{}" : "{}";
    out += R"(]},"document_abras":{"risk_assessment":[)";
    for (int i = 0; i < abras; ++i)
        out += (i ? ",{\"id\":" : "{\"id\":") + QByteArray::number(i % 3000) + ",\"selected_item_ids\":[1,2,3]}";
    return out + "]}}";
}

inline QList<HostileInput> hostileInputs()
{
    return {
        // A stored sketch picture of about 100 KB as a PNG, 125 MB decoded.
        {QStringLiteral("data-URL bomb in a sketch"), QStringLiteral("sketch"),
         [] { return "data:image/png;base64," + bigPng(5600).toBase64(); }},
        // A report photo of 640 x 52,000 pixels.
        {QStringLiteral("tall picture"), QStringLiteral("photo"), [] { return tallPng(640, 52'000).toBase64(); }},
        {QStringLiteral("saved work of 400,000 empty risks"), QStringLiteral("saved work"),
         [] { return savedWork(400'000, 0); }},
        {QStringLiteral("saved work of 10,000 ABRA ids"), QStringLiteral("saved work"), [] { return savedWork(0, 10'000); }},
    };
}

} // namespace vek::test::office
