/*
 * Builds the preview records. The block factories each fill one of a block's three optionals. The
 * workbook helpers return fixed shared fallbacks when data is missing. The OfficePreviewData
 * factories produce either an unavailable result holding only a title and a message, or the
 * bounded table form.
 */
#include "office/OfficePreview.h"

#include <algorithm>

namespace vek::office {

OfficePreviewBlock OfficePreviewBlock::textBlock(const QString &text, int headingLevel, bool isListItem)
{
    OfficePreviewBlock block;
    block.text = text;
    block.headingLevel = headingLevel;
    block.isListItem = isListItem;
    return block;
}

// Only the table is set; text stays unset, headingLevel 0 and isListItem false, so a view tells
// the kind of block by which optional holds a value.
OfficePreviewBlock OfficePreviewBlock::tableBlock(const OfficePreviewTable &table)
{
    OfficePreviewBlock block;
    block.table = table;
    return block;
}

OfficePreviewBlock OfficePreviewBlock::imageBlock(const OfficePreviewImage &image)
{
    OfficePreviewBlock block;
    block.image = image;
    return block;
}

const ExcelPreviewCell &ExcelPreviewCell::empty()
{
    // A function-local static built once on first use, so every caller may keep the returned
    // reference for the rest of the program.
    static const ExcelPreviewCell cell;
    return cell;
}

qsizetype ExcelPreviewSheet::columnCount() const
{
    // Rows may differ in length, so the width is the longest row's cell count; a sheet without
    // rows gives 0.
    qsizetype widest = 0;
    for (const ExcelPreviewRow &row : rows)
        widest = std::max(widest, row.cells.size());
    return widest;
}

const ExcelPreviewSheet &ExcelPreviewData::firstSheet() const
{
    // The placeholder is a static that lives for the whole program, so the reference returned for
    // an empty list stays valid; it has no rows and is not marked truncated.
    static const ExcelPreviewSheet placeholder{QStringLiteral("Ark 1"), {}, false};
    return sheets.isEmpty() ? placeholder : sheets.first();
}

OfficePreviewData OfficePreviewData::unavailable(const QString &message)
{
    OfficePreviewData data;
    data.title = QStringLiteral("Enkel visning ikke tilgjengelig");
    data.message = message;
    return data;
}

OfficePreviewData OfficePreviewData::readFailed(const QString &appLabel)
{
    // The message ends with appLabel and a full stop; isAvailable stays false, as unavailable
    // leaves it.
    return unavailable(QStringLiteral("Kunne ikke lese innholdet i dokumentet for enkel visning. "
                                      "Du kan fortsatt åpne filen direkte i ")
                       + appLabel + QLatin1Char('.'));
}

OfficePreviewData OfficePreviewData::table(const QString &title, const QString &message,
                                           const std::optional<QString> &sheetName,
                                           const QList<QStringList> &rows,
                                           const QStringList &rowLabels, qint64 totalRows,
                                           qint64 totalColumns)
{
    OfficePreviewData data;
    data.title = title;
    data.message = message;
    data.sheetName = sheetName;
    // Example: 100 source rows with totalColumns 25 give 80 rows of 20 cells. With totalColumns 3,
    // a row of 5 cells is cut to 3 and a row of 1 cell gets two empty strings.
    const qsizetype shownRows = std::min<qsizetype>(rows.size(), kPreviewMaxRows);
    // A negative totalColumns clamps to 0, so every shown row comes out empty.
    const qsizetype shownColumns = std::clamp<qint64>(totalColumns, 0, kPreviewMaxColumns);
    data.rows.reserve(shownRows);
    for (qsizetype i = 0; i < shownRows; ++i) {
        QStringList row = rows.at(i).mid(0, shownColumns);
        while (row.size() < shownColumns)
            row.append(QString());
        data.rows.append(row);
        // value() returns an empty string wherever rowLabels is shorter than rows.
        data.rowLabels.append(rowLabels.value(i));
    }
    data.totalRows = totalRows;
    data.totalColumns = totalColumns;
    // Rows compare with the rows actually shown, so totalRows 100 with only 60 rows passed in
    // still counts as truncated; columns compare with the fixed maximum.
    data.rowsTruncated = totalRows > shownRows;
    data.columnsTruncated = totalColumns > kPreviewMaxColumns;
    data.isAvailable = true;
    return data;
}

} // namespace vek::office
