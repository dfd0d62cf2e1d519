/*
 * Builds small Office packages in memory. Helper functions return the XML of a Word body, a
 * worksheet, shared strings, relationships, styles and a theme. docx and Workbook::bytes place
 * those parts at fixed package paths, and makeZip packs named parts into a deflated ZIP held in a
 * QByteArray. Nothing is written to disk, and each call builds a fresh archive from its arguments.
 */
#pragma once

// Small Word and Excel files built in memory for the reader tests, the benchmark and the fuzz
// seeds: a ZIP written with QuaZip around the XML parts each case needs.

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace vek::test::office {

using Entries = QList<QPair<QString, QByteArray>>;

// Parts are written in list order, and each entry is closed before the next is opened, because a
// ZIP writer keeps one open entry at a time. The archive's central directory is written by
// zip.close(), so out holds a complete archive only after that call.
inline QByteArray makeZip(const Entries &entries, int level = Z_DEFAULT_COMPRESSION)
{
    QByteArray out;
    QBuffer buffer(&out);
    QuaZip zip(&buffer);
    zip.open(QuaZip::mdCreate);
    for (const auto &[name, bytes] : entries) {
        QuaZipFile file(&zip);
        file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, Z_DEFLATED, level);
        file.write(bytes);
        file.close();
    }
    zip.close();
    return out;
}

// Declares the w, r and a prefixes, so the body can hold hyperlinks with r:id and drawings with
// a:blip. The body is inserted as given and is followed by an empty section properties element;
// wordDocument("") gives only that envelope.
inline QByteArray wordDocument(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><w:body>"
           + body + "<w:sectPr/></w:body></w:document>";
}

// Each pair becomes one Relationship element, in the given order. Ids and targets are pasted
// unescaped, so they must already be valid attribute text; an empty list gives an empty
// Relationships element.
inline QByteArray relationships(const QList<QPair<QByteArray, QByteArray>> &idsAndTargets)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const auto &[id, target] : idsAndTargets)
        xml += "<Relationship Id=\"" + id + "\" Type=\"t\" Target=\"" + target + "\"/>";
    return xml + "</Relationships>";
}

// Empty properties leave out w:pPr entirely. xml:space="preserve" keeps the leading and trailing
// blanks of text.
inline QByteArray paragraph(const QByteArray &text, const QByteArray &properties = {})
{
    return "<w:p>" + (properties.isEmpty() ? QByteArray() : "<w:pPr>" + properties + "</w:pPr>")
           + "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

// The relationships part is added only when relations is non-empty. Extra parts, such as media,
// follow the document part. Targets are relative to the word folder: "media/image1.png" means
// word/media/image1.png.
inline QByteArray docx(const QByteArray &body, const QList<QPair<QByteArray, QByteArray>> &relations = {},
                       const Entries &extra = {})
{
    Entries entries{{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", wordDocument(body)}};
    if (!relations.isEmpty())
        entries.append({"word/_rels/document.xml.rels", relationships(relations)});
    entries.append(extra);
    return makeZip(entries);
}

inline QByteArray worksheet(const QByteArray &rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<sheetData>" + rows + "</sheetData></worksheet>";
}

// An item starting with "<" is taken as ready si content, such as runs, and is only wrapped in si.
// Any other item is wrapped in si and t. Item k becomes shared string index k.
inline QByteArray sharedStrings(const QList<QByteArray> &items)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst "
                     "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (const QByteArray &item : items)
        xml += item.startsWith("<") ? "<si>" + item + "</si>" : "<si><t>" + item + "</t></si>";
    return xml + "</sst>";
}

// A workbook with named sheets (in order) and optional shared strings, styles and theme.
struct Workbook
{
    QList<QPair<QByteArray, QByteArray>> sheets; // name, worksheet XML
    QByteArray sharedStrings;
    QByteArray styles;
    QByteArray theme;
    Entries extra;

    // Sheet i of the list, counted from 0, gets number i+1 as its sheetId, relationship id and
    // file name; the second sheet becomes sheetId 2, rId2 and xl/worksheets/sheet2.xml. Shared
    // strings, styles and theme are added only when non-empty, and extra comes last.
    QByteArray bytes() const
    {
        QByteArray workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<workbook "
                              "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
        QList<QPair<QByteArray, QByteArray>> relations;
        Entries entries{{"[Content_Types].xml", "<Types/>"}};
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            const QByteArray n = QByteArray::number(i + 1);
            workbook += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
            relations.append({"rId" + n, "worksheets/sheet" + n + ".xml"});
            entries.append({"xl/worksheets/sheet" + n + ".xml", sheets[i].second});
        }
        workbook += "</sheets></workbook>";
        entries.append({"xl/workbook.xml", workbook});
        entries.append({"xl/_rels/workbook.xml.rels", relationships(relations)});
        if (!sharedStrings.isEmpty())
            entries.append({"xl/sharedStrings.xml", sharedStrings});
        if (!styles.isEmpty())
            entries.append({"xl/styles.xml", styles});
        if (!theme.isEmpty())
            entries.append({"xl/theme/theme1.xml", theme});
        entries.append(extra);
        return makeZip(entries);
    }
};

// Styles whose cell formats 0..n-1 use the given fills (fill XML, each a <fill> element); the
// two fills Excel always writes first come before them.
inline QByteArray styles(const QList<QByteArray> &fills)
{
    // The two fixed fills take ids 0 and 1, so given fill k gets id k+2. Cell format 0 keeps fill
    // 0, and format k+1 applies fill k. With five fills, formats 1 to 5 use ids 2 to 6, so a cell
    // with s="3" shows the third given fill.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<styleSheet "
                     "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><fills count=\"2\">"
                     "<fill><patternFill patternType=\"none\"/></fill>"
                     "<fill><patternFill patternType=\"gray125\"/></fill>";
    for (const QByteArray &fill : fills)
        xml += fill;
    xml += "</fills><cellXfs><xf fillId=\"0\"/>";
    for (qsizetype i = 0; i < fills.size(); ++i)
        xml += "<xf fillId=\"" + QByteArray::number(i + 2) + "\" applyFill=\"1\"/>";
    return xml + "</cellXfs></styleSheet>";
}

// The attributes are pasted into fgColor as written, for example rgb="FFD9E2F3" or theme="4"
// tint="0.3999".
inline QByteArray solidFill(const QByteArray &fgColorAttributes)
{
    return "<fill><patternFill patternType=\"solid\"><fgColor " + fgColorAttributes
           + "/><bgColor indexed=\"64\"/></patternFill></fill>";
}

inline QByteArray theme()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a:theme "
           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements>"
           "<a:clrScheme name=\"Office\">"
           "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
           "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>"
           "<a:dk2><a:srgbClr val=\"44546A\"/></a:dk2><a:lt2><a:srgbClr val=\"E7E6E6\"/></a:lt2>"
           "<a:accent1><a:srgbClr val=\"4472C4\"/></a:accent1><a:accent2><a:srgbClr val=\"ED7D31\"/></a:accent2>"
           "<a:accent3><a:srgbClr val=\"A5A5A5\"/></a:accent3><a:accent4><a:srgbClr val=\"FFC000\"/></a:accent4>"
           "<a:accent5><a:srgbClr val=\"5B9BD5\"/></a:accent5><a:accent6><a:srgbClr val=\"70AD47\"/></a:accent6>"
           "<a:hlink><a:srgbClr val=\"0563C1\"/></a:hlink><a:folHlink><a:srgbClr val=\"954F72\"/></a:folHlink>"
           "</a:clrScheme></a:themeElements></a:theme>";
}

} // namespace vek::test::office
