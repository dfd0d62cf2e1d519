#pragma once

// The list and table models the simple view of Office files draws from: the blocks of a Word page
// and the cells of a spreadsheet (the table form of CSV files, or one sheet of a workbook). Both
// read the reader's model in place, so a big sheet is never copied into view values, and the
// views (TableView) create only the cells on screen.

#include "office/OfficePreview.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QColor>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace vek {

// The blocks of a Word document, one row each.
class OfficeBlocksModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the simple view")
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "text", "table" or "image"
        TextRole,                    // text blocks: the text with "• " before a list item
        HeadingLevelRole,
        TableRowsRole,    // table blocks: [[{text, plain, position, fill, hasFill, darkText}]], every row filled up
        TableColumnsRole, // table blocks: the column count
        ImageRole,        // image blocks: the decoded picture (null when it cannot be decoded)
        ImageNameRole,
        ZoomRole,         // image blocks: 0.8 … 3.0
    };

    // images: one per block, as decodeBlockPictures gives them (missing ones count as null). A
    // table the reader cut is followed by a row with the note that says so.
    OfficeBlocksModel(const QList<office::OfficePreviewBlock> &blocks, const QList<QImage> &images,
                      QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The zoom of the picture at that row, held here so that it outlives the row's view item.
    Q_INVOKABLE void setZoom(int row, double zoom);
    Q_INVOKABLE double zoomAt(int row) const;

    const QList<office::OfficePreviewBlock> &blocks() const { return m_blocks; }

private:
    QList<office::OfficePreviewBlock> m_blocks;
    QList<QImage> m_images; // decoded once, per row (null for other kinds)
    QList<double> m_zooms;
};

// The note under a Word table that the reader cut.
extern const char *const kWordTableCutNote;

// The box a picture of a Word document is decoded to fit (it is shown at most this large but for
// the zoom), and the memory all of a document's decoded pictures may take; past the first part of
// it pictures are decoded smaller, past all of it not at all (shown as not decodable).
inline constexpr int kWordPictureBox = 1200;
inline constexpr int kWordPictureSmallBox = 400;
inline constexpr qint64 kWordPictureBudgetBytes = 160ll * 1024 * 1024;
inline constexpr qint64 kWordPictureLargeBytes = 128ll * 1024 * 1024;

// The decoded picture of each image block (null for other blocks and for pictures that cannot be
// decoded): each picture file is decoded once however often the document shows it, at most at
// the size it is shown. Runs on a worker.
QList<QImage> decodeBlockPictures(const QList<office::OfficePreviewBlock> &blocks);

// A spreadsheet as a table whose row 0 is the header ("#", A, B, …) and whose column 0 holds the
// row labels.
class OfficeTableModel : public QAbstractTableModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the simple view")
public:
    enum Role {
        TextRole = Qt::UserRole + 1,
        FillRole,     // the cell's fill, transparent without one
        HasFillRole,
        DarkFillRole, // the fill is dark enough for white, extra-bold text
        IsHeaderRole, // header row or label column
        ShadedRole,   // data rows alternate: the second, fourth, … are shaded
        PositionRole, // read out after the text: "Rad 3, kolonne B", or which header the cell is
    };

    explicit OfficeTableModel(QObject *parent = nullptr);

    // The table form: rows already cut by the reader, one label per row.
    void setRows(const QList<QStringList> &rows, const QStringList &rowLabels);
    // One sheet of a workbook.
    void setSheet(const office::ExcelPreviewSheet &sheet);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Width of a view column (label column included) for the table form.
    Q_INVOKABLE int columnWidth(int column) const;
    Q_INVOKABLE QString textAt(int row, int column) const;

private:
    bool m_isSheet = false;
    QList<QStringList> m_rows;
    QStringList m_rowLabels;
    office::ExcelPreviewSheet m_sheet;
    int m_dataColumns = 0;
    QList<int> m_columnWidths;
};

} // namespace vek
