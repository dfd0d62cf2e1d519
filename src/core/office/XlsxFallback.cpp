// The workbook fallback: the first worksheet read with patterns into a table of at most 80 rows
// and 20 columns, for a workbook the streaming reader refused.

#include "office/XlsxParts.h"
#include "office/XlsxReader.h"

#include "office/OfficeArchive.h"
#include "office/OfficeCancel.h"
#include "office/OfficeLimits.h"
#include "office/OfficeText.h"

#include <algorithm>
#include <map>

namespace vek::office::xlsx {

namespace {

QString firstMatch(const char *pattern, QStringView text, int group = 1)
{
    const QRegularExpressionMatch m = officeRegex(pattern).match(text);
    // An empty string stands for no match, so a missing attribute and an empty one read alike.
    return m.hasMatch() ? m.captured(group) : QString();
}

QString joinedTexts(QStringView xml)
{
    QString joined;
    // Concatenates the decoded content of every t element in order, with no separator.
    ElementScanner texts(xml, {{QStringLiteral("t"), {QStringLiteral("</t>")}, false}});
    while (const auto t = texts.next())
        joined += decodeXmlText(t->content(xml));
    return joined;
}

std::optional<QString> firstSheetName(OfficeArchive &archive)
{
    const OfficeArchive::Entry *entry = archive.find(QStringLiteral("xl/workbook.xml"));
    if (!entry)
        return std::nullopt;
    // At most kMaxFallbackEntryBytes of the entry are read, and malformed UTF-8 becomes U+FFFD
    // instead of failing.
    const QString xml = decodeUtf8Lenient(archive.read(*entry, kMaxFallbackEntryBytes));
    // The first sheet element with a name attribute gives the name; a name that trims to empty
    // counts as none.
    const QRegularExpressionMatch m = officeRegex(R"x(<sheet\b[^>]*name="([^"]+)")x").match(xml);
    if (!m.hasMatch())
        return std::nullopt;
    const QString name = trimmed(decodeXmlText(m.capturedView(1)));
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

QString extractCellValue(QStringView attributes, QStringView content, const QStringList &shared)
{
    const QString type = firstMatch(R"x(t="([^"]+)")x", attributes);
    QString v;
    {
        // Only the first v element of the cell counts.
        ElementScanner values(content, {{QStringLiteral("v"), {QStringLiteral("</v>")}, false}});
        if (const auto value = values.next())
            v = value->content(content).toString();
    }
    if (type == u"s") {
        bool ok = false;
        // For shared strings, v holds an index into `shared`; a non-number, a negative index or
        // one past the end gives an empty cell.
        const qint64 index = v.toLongLong(&ok, 10);
        return ok && index >= 0 && index < shared.size() ? shared.at(index) : QString();
    }
    if (type == u"inlineStr")
        return joinedTexts(content);
    // Any other type yields the v text itself, decoded; without a v element that is empty.
    return decodeXmlText(v);
}

} // namespace

OfficePreviewData fallbackPreview(const QByteArray &bytes)
{
    OfficeArchive archive(bytes);
    QStringList shared;
    if (const OfficeArchive::Entry *entry = archive.find(QStringLiteral("xl/sharedStrings.xml"))) {
        const QString xml = decodeUtf8Lenient(archive.read(*entry, kMaxFallbackEntryBytes));
        ElementScanner items(xml, {{QStringLiteral("si"), {QStringLiteral("</si>")}}});
        while (const auto item = items.next()) {
            // Items past kMaxSharedStrings are not read, so cells pointing past them come out
            // empty.
            if (shared.size() >= kMaxSharedStrings)
                break;
            if (shared.size() % 4096 == 0)
                checkReadGoing();
            shared.append(joinedTexts(item->content(xml)));
        }
    }
    const std::optional<QString> sheetName = firstSheetName(archive);

    const OfficeArchive::Entry *sheetEntry = nullptr;
    // The first entry in archive order whose name fits; this need not be the sheet the workbook
    // lists first.
    for (const OfficeArchive::Entry &entry : archive.entries()) {
        if (entry.name.startsWith(QLatin1String("xl/worksheets/sheet")) && entry.name.endsWith(QLatin1String(".xml"))) {
            sheetEntry = &entry;
            break;
        }
    }
    if (!sheetEntry)
        return OfficePreviewData::unavailable(
            QStringLiteral("Fant ikke et regneark som kan vises i enkel visning."));
    const QString xml = decodeUtf8Lenient(archive.read(*sheetEntry, kMaxFallbackEntryBytes));

    // Only the shown rows are kept; the rest are counted.
    QList<QStringList> shown;
    QStringList labels;
    qint64 keptRows = 0;
    qint64 totalColumns = 0;
    // tagFirst is off, so each row's "</row>" is searched right from the name; whole() then
    // includes the opening tag, whose r attribute gives the row number.
    ElementScanner rowScan(xml, {{QStringLiteral("row"), {QStringLiteral("</row>")}, true, false}});
    qint64 scannedRows = 0;
    while (const auto rowMatch = rowScan.next()) {
        if (++scannedRows % 4096 == 0)
            checkReadGoing();
        const QStringView rowXml = rowMatch->whole(xml);
        const QRegularExpressionMatch numberMatch = officeRegex(R"x(\br="(\d+)")x").match(rowXml);
        bool numberOk = false;
        const qint64 number = numberMatch.hasMatch() ? numberMatch.capturedView(1).toLongLong(&numberOk) : 0;
        std::map<int, QString> values;
        int column = 0;
        ElementScanner cells(rowXml, {{QStringLiteral("c"), {QStringLiteral("</c>")}}});
        while (const auto cell = cells.next()) {
            const QStringView attributes = cell->attributes(rowXml);
            // A reference such as B7 sets the column from its letters; a cell without one takes
            // the column after the previous cell.
            const QRegularExpressionMatch ref = officeRegex(R"x(\br="([A-Z]+)\d+")x").match(attributes);
            if (ref.hasMatch())
                column = xlsxColumnLettersToIndex(ref.capturedView(1));
            const QString value = trimmed(extractCellValue(attributes, cell->content(rowXml), shared));
            if (!value.isEmpty()) {
                values[column] = value;
                totalColumns = std::max<qint64>(totalColumns, column + 1);
            }
            // Columns stop at kMaxColumns - 1, so further cells without references overwrite that
            // last column.
            column = std::min(column + 1, kMaxColumns - 1);
        }
        // Rows whose cells are all empty are neither counted nor labelled.
        if (values.empty())
            continue;
        ++keptRows;
        if (shown.size() < kPreviewMaxRows) {
            QStringList texts;
            // Example: cells B7 "x" and D7 "y" give values {1: x, 3: y}, width 4, and texts "",
            // "x", "", "y"; table() later pads every row to the smaller of totalColumns and 20.
            const int width = values.rbegin()->first + 1;
            for (int c = 0; c < std::min(width, kPreviewMaxColumns); ++c) {
                const auto it = values.find(c);
                texts.append(it == values.end() ? QString() : it->second);
            }
            shown.append(texts);
            // Without a readable r number, the label is the row's position among the kept rows.
            labels.append(QString::number(numberOk ? number : keptRows));
        }
    }
    if (keptRows == 0)
        return OfficePreviewData::unavailable(
            QStringLiteral("Excel-filen inneholder ingen lesbare celler i enkel visning."));
    // keptRows is passed as the total, so rowsTruncated is set once more than 80 rows hold values.
    return OfficePreviewData::table(QStringLiteral("Forhåndsvisning av Excel-ark"),
                                    QStringLiteral("Regnearket vises som en tabell med rader og kolonner."),
                                    sheetName, shown, labels, keptRows, totalColumns);
}

} // namespace vek::office::xlsx
