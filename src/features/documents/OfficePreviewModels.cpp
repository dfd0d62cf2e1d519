/*
 * Turns the reader's preview data into what the view binds to. decodeBlockPictures decodes the
 * pictures of a block list under a shared memory budget, and its result is passed to
 * OfficeBlocksModel with the same blocks. OfficeBlocksModel adds a note row after each cut table
 * and keeps per-row zooms. OfficeTableModel shows either plain rows with labels (setRows) or one
 * workbook sheet (setSheet), always with a header row and a label column added in front.
 */
#include "OfficePreviewModels.h"

#include "OfficePreviewRules.h"
#include "images/BoundedImage.h"

#include <QHash>

#include <QVariantList>
#include <QVariantMap>

#include <cmath>

namespace vek {

using namespace documents;

// ---- blocks -----------------------------------------------------------------------------------

const char *const kWordTableCutNote =
    "Stor fil: forhåndsvisningen viser et utsnitt av tabellen. Åpne i Word for hele dokumentet.";

QList<QImage> decodeBlockPictures(const QList<office::OfficePreviewBlock> &blocks)
{
    // One slot per block, so indices line up with blocks; blocks without a picture keep a null
    // image.
    QList<QImage> images(blocks.size());
    // A picture shown several times shares its bytes (the reader reads each file once).
    QHash<const char *, QImage> decoded;
    qint64 spent = 0;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (!blocks[i].image)
            continue;
        const QByteArray &bytes = blocks[i].image->bytes;
        // The lookup is keyed by the data pointer, so only blocks sharing one byte buffer reuse a
        // decode; equal bytes held in separate buffers are decoded again.
        const auto known = decoded.constFind(bytes.constData());
        if (known != decoded.constEnd()) {
            images[i] = *known;
            continue;
        }
        QImage image;
        // Once the spent total reaches the budget, every later new picture stays null.
        if (spent < kWordPictureBudgetBytes) {
            // Example: after 128 MiB of decoded pictures, the next ones are decoded into a 400 px
            // box instead of 1200 px.
            const int box = spent < kWordPictureLargeBytes ? kWordPictureBox : kWordPictureSmallBox;
            image = images::decodeBounded(bytes, QSize(box, box));
            // A picture that would push the total past the budget is dropped; its size then counts
            // as 0, so spent does not grow.
            if (spent + image.sizeInBytes() > kWordPictureBudgetBytes)
                image = QImage();
            spent += image.sizeInBytes();
        }
        // Failed or dropped results are cached too, so a repeated picture is not decoded again.
        decoded.insert(bytes.constData(), image);
        images[i] = image;
    }
    return images;
}

OfficeBlocksModel::OfficeBlocksModel(const QList<office::OfficePreviewBlock> &blocks, const QList<QImage> &images,
                                     QObject *parent)
    : QAbstractListModel(parent)
{
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        m_blocks.append(blocks[i]);
        // value(i) yields a null image when the list is shorter than the blocks.
        m_images.append(images.value(i));
        if (blocks[i].table && blocks[i].table->truncated) {
            // The note row gets a null image as well, keeping m_images aligned with m_blocks row
            // for row.
            m_blocks.append(office::OfficePreviewBlock::textBlock(QString::fromUtf8(kWordTableCutNote), 0, false));
            m_images.append(QImage());
        }
    }
    // Every row, picture or not, gets a zoom of 1.0, so zoom indices match model rows.
    m_zooms.fill(1.0, m_blocks.size());
}

int OfficeBlocksModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_blocks.size());
}

namespace {

// Builds one QVariantMap per cell, padding each row to the given column count with empty cells. An
// empty cell shows a single space as text, while "plain" keeps it empty. Positions are 1-based:
// the first cell reads "Rad 1, kolonne 1".
QVariantList tableRows(const office::OfficePreviewTable &table, int columns)
{
    QVariantList rows;
    rows.reserve(table.rows.size());
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const auto &row = table.rows[r];
        QVariantList cells;
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            const office::OfficePreviewTableCell cell = c < row.size() ? row[c] : office::OfficePreviewTableCell{};
            cells.append(QVariantMap{{QStringLiteral("text"), cell.text.isEmpty() ? QStringLiteral(" ") : cell.text},
                                     {QStringLiteral("plain"), cell.text},
                                     {QStringLiteral("position"), tableCellPosition(QString::number(r + 1), QString::number(c + 1))},
                                     {QStringLiteral("fill"), cell.fillColor.value_or(QColor(Qt::transparent))},
                                     {QStringLiteral("hasFill"), cell.fillColor.has_value()},
                                     {QStringLiteral("darkText"), wordCellTextIsDark(cell.fillColor)}});
        }
        rows.append(QVariant(cells));
    }
    return rows;
}

// The column count is the length of the longest row; a table without rows gives 0.
int tableColumns(const office::OfficePreviewTable &table)
{
    qsizetype columns = 0;
    for (const auto &row : table.rows)
        columns = std::max(columns, row.size());
    return int(columns);
}

} // namespace

QVariant OfficeBlocksModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const office::OfficePreviewBlock &block = m_blocks[index.row()];
    switch (role) {
    case KindRole:
        // A block with a picture counts as an image even if it also has a table or text.
        return block.image ? QStringLiteral("image") : block.table ? QStringLiteral("table") : QStringLiteral("text");
    case TextRole:
        if (!block.text)
            return QString();
        return block.isListItem ? QStringLiteral("• ") + *block.text : *block.text;
    case HeadingLevelRole:
        return block.headingLevel;
    case TableRowsRole:
        // The row maps are rebuilt on every read of this role; nothing is cached.
        return block.table ? tableRows(*block.table, tableColumns(*block.table)) : QVariantList();
    case TableColumnsRole:
        return block.table ? tableColumns(*block.table) : 0;
    case ImageRole:
        // Indexed by model row, which the constructor keeps aligned with m_blocks.
        return m_images[index.row()];
    case ImageNameRole:
        return block.image ? block.image->name : QString();
    case ZoomRole:
        return m_zooms[index.row()];
    }
    return {};
}

QHash<int, QByteArray> OfficeBlocksModel::roleNames() const
{
    return {{KindRole, "kind"},           {TextRole, "blockText"},   {HeadingLevelRole, "headingLevel"},
            {TableRowsRole, "tableRows"}, {TableColumnsRole, "tableColumns"}, {ImageRole, "image"},
            {ImageNameRole, "imageName"}, {ZoomRole, "zoom"}};
}

void OfficeBlocksModel::setZoom(int row, double zoom)
{
    // Rows out of range are ignored without a signal.
    if (row < 0 || row >= m_zooms.size())
        return;
    // Steps of 0.2 add up with binary fractions: keep the value on the thousandths.
    const double value = clampImageZoom(std::round(zoom * 1000.0) / 1000.0);
    // An unchanged zoom emits nothing, so bound views are not refreshed needlessly.
    if (value == m_zooms[row])
        return;
    m_zooms[row] = value;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {ZoomRole});
}

double OfficeBlocksModel::zoomAt(int row) const
{
    // Rows out of range read as the default zoom 1.0.
    return row >= 0 && row < m_zooms.size() ? m_zooms[row] : 1.0;
}

// ---- tables -----------------------------------------------------------------------------------

OfficeTableModel::OfficeTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void OfficeTableModel::setRows(const QList<QStringList> &rows, const QStringList &rowLabels)
{
    // Resets the model, clears the sheet state and measures widths: 58 for the label column, then
    // one width per data column from spreadsheetColumnWidth.
    beginResetModel();
    m_isSheet = false;
    m_rows = rows;
    m_rowLabels = rowLabels;
    m_sheet = {};
    m_dataColumns = 0;
    for (const QStringList &row : rows)
        m_dataColumns = std::max(m_dataColumns, int(row.size()));
    m_columnWidths.clear();
    m_columnWidths.append(58);
    for (int c = 0; c < m_dataColumns; ++c)
        m_columnWidths.append(spreadsheetColumnWidth(c, rows));
    endResetModel();
}

void OfficeTableModel::setSheet(const office::ExcelPreviewSheet &sheet)
{
    // Switches to sheet mode; the width list is cleared because columnWidth uses fixed widths for
    // sheets.
    beginResetModel();
    m_isSheet = true;
    m_rows.clear();
    m_rowLabels.clear();
    m_sheet = sheet;
    m_dataColumns = int(sheet.columnCount());
    m_columnWidths.clear();
    endResetModel();
}

int OfficeTableModel::rowCount(const QModelIndex &parent) const
{
    // Without data columns the model is empty, header row included.
    if (parent.isValid() || m_dataColumns == 0)
        return 0;
    // One extra row for the header row.
    return 1 + int(m_isSheet ? m_sheet.rows.size() : m_rows.size());
}

int OfficeTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || m_dataColumns == 0 ? 0 : 1 + m_dataColumns;
}

QString OfficeTableModel::textAt(int row, int column) const
{
    // Out-of-range cells give an empty string, so callers may ask for any coordinates.
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    if (row == 0)
        return column == 0 ? QStringLiteral("#") : spreadsheetColumnName(column - 1);
    const int r = row - 1;
    if (m_isSheet) {
        const office::ExcelPreviewRow &sheetRow = m_sheet.rows[r];
        if (column == 0)
            return QString::number(sheetRow.rowNumber);
        return column - 1 < sheetRow.cells.size() ? sheetRow.cells[column - 1].text : QString();
    }
    if (column == 0)
        return r < m_rowLabels.size() ? m_rowLabels[r] : QString();
    return column - 1 < m_rows[r].size() ? m_rows[r][column - 1] : QString();
}

QVariant OfficeTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const int row = index.row();
    const int column = index.column();
    std::optional<QColor> fill;
    // Only data cells of a sheet can have a fill; the table form and the header cells never do.
    if (m_isSheet && row > 0 && column > 0) {
        const office::ExcelPreviewRow &sheetRow = m_sheet.rows[row - 1];
        if (column - 1 < sheetRow.cells.size())
            fill = sheetRow.cells[column - 1].fillColor;
    }
    switch (role) {
    case TextRole:
        return textAt(row, column);
    case FillRole:
        return fill.value_or(QColor(Qt::transparent));
    case HasFillRole:
        return fill.has_value();
    case DarkFillRole:
        return workbookFillIsDark(fill);
    case IsHeaderRole:
        return row == 0 || column == 0;
    case ShadedRole:
        // Data rows alternate from model row 1: row 2 gives (2 − 1) % 2 == 1 and is shaded, while
        // rows 1 and 3 are not.
        return row > 0 && (row - 1) % 2 == 1;
    case PositionRole:
        // The row label and the column letter come from the header cells through textAt.
        return spreadsheetCellPosition(row, column, textAt(row, 0), textAt(0, column));
    }
    return {};
}

QHash<int, QByteArray> OfficeTableModel::roleNames() const
{
    return {{TextRole, "cellText"},         {FillRole, "fill"},         {HasFillRole, "hasFill"},
            {DarkFillRole, "darkFill"},     {IsHeaderRole, "isHeader"}, {ShadedRole, "shaded"},
            {PositionRole, "cellPosition"}};
}

int OfficeTableModel::columnWidth(int column) const
{
    // Sheets use fixed widths: 64 for the label column and 150 for each data column.
    if (m_isSheet)
        return column == 0 ? 64 : 150;
    // Columns outside the measured list get 96.
    return column >= 0 && column < m_columnWidths.size() ? m_columnWidths[column] : 96;
}

} // namespace vek
