#pragma once

// The read-only model that the simple view of Word, Excel and CSV files draws. The readers
// (DocxReader, XlsxReader, CsvReader) turn a file's bytes into it; the views only read it.
// Every record is a plain value; lists share their data on copy (Qt's implicit sharing), so a
// picture listed both as a block and in `images` holds its bytes once.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vek::office {

// Bounds of the table form (CSV files and the workbook fallback).
inline constexpr int kPreviewMaxRows = 80;
inline constexpr int kPreviewMaxColumns = 20;

struct OfficePreviewImage
{
    QByteArray bytes; // the picture file, never empty
    QString name;     // last segment of its path inside the file, e.g. image1.png
};

struct OfficePreviewTableCell
{
    QString text; // its paragraphs joined with line feeds; may be empty
    std::optional<QColor> fillColor;
};

struct OfficePreviewTable
{
    // Rows may differ in length; every row has at least one cell with text.
    QList<QList<OfficePreviewTableCell>> rows;
    // Set when the file's table has more rows or columns than a preview shows (kWordTableMaxRows,
    // kWordTableMaxColumns in OfficeLimits.h); `rows` then holds its first part.
    bool truncated = false;
};

// One element of a Word document's content: exactly one of image, table and text is set.
struct OfficePreviewBlock
{
    std::optional<OfficePreviewImage> image;
    std::optional<OfficePreviewTable> table;
    std::optional<QString> text; // trimmed, never empty; lines separated by line feeds
    int headingLevel = 0;        // 0 body text, 1 to 3 headings
    bool isListItem = false;

    static OfficePreviewBlock textBlock(const QString &text, int headingLevel, bool isListItem);
    static OfficePreviewBlock tableBlock(const OfficePreviewTable &table);
    static OfficePreviewBlock imageBlock(const OfficePreviewImage &image);
};

struct ExcelPreviewCell
{
    QString text; // as read, not trimmed
    std::optional<QColor> fillColor;

    // The cell of a column without a stored cell.
    static const ExcelPreviewCell &empty();
};

struct ExcelPreviewRow
{
    qint64 rowNumber = 1; // the sheet's own number, from 1; rows left out of the file leave gaps
    QList<ExcelPreviewCell> cells; // one per column from A on
};

struct ExcelPreviewSheet
{
    QString name;
    QList<ExcelPreviewRow> rows; // ascending row numbers, each at most once
    // Set when the sheet is larger than a preview may hold in memory and its rows were cut
    // (the reader keeps at most kWorkbookMaxCells cells over the whole workbook).
    bool truncated = false;

    qsizetype rowCount() const { return rows.size(); }
    qsizetype columnCount() const;
};

struct ExcelPreviewData
{
    QList<ExcelPreviewSheet> sheets; // workbook order; never empty from the reader

    // The first sheet; for an empty list a shared sheet named "Ark 1" without rows.
    const ExcelPreviewSheet &firstSheet() const;
};

// The result of one reader run.
struct OfficePreviewData
{
    QString title;
    QString message;
    std::optional<QString> sheetName;
    std::optional<ExcelPreviewData> workbook;
    QList<OfficePreviewBlock> blocks;
    QStringList texts;
    QList<QStringList> rows;
    QStringList rowLabels;
    qint64 totalRows = 0;
    qint64 totalColumns = 0;
    bool rowsTruncated = false;
    bool columnsTruncated = false;
    QList<OfficePreviewImage> images;
    bool isAvailable = false;

    // "Enkel visning ikke tilgjengelig" with the reason; every other field empty.
    static OfficePreviewData unavailable(const QString &message);

    // What the simple view shows when a reader could not read the file at all; appLabel is
    // "Word" or "Excel".
    static OfficePreviewData readFailed(const QString &appLabel);

    // The table form: the first kPreviewMaxRows of `rows` (source rows in order, any length),
    // each cut or filled with "" to the smaller of totalColumns and kPreviewMaxColumns.
    static OfficePreviewData table(const QString &title, const QString &message,
                                   const std::optional<QString> &sheetName,
                                   const QList<QStringList> &rows, const QStringList &rowLabels,
                                   qint64 totalRows, qint64 totalColumns);
};

} // namespace vek::office
