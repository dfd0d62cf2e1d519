#pragma once

// Pure rules of the simple view of Word, Excel and CSV files: which reader a file gets, the labels
// and colours of its kind, the text colour over a cell fill, spreadsheet column names and widths,
// the width of the document page and where the links of a paragraph are.

#include "office/OfficePreview.h"
#include "time/DateTime.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vek::documents {

enum class OfficeReaderKind { Docx, Xlsx, Csv, Unsupported };
// By the normalised extension (lower case with a leading dot).
OfficeReaderKind officeReaderFor(const QString &normalizedExtension);

struct OfficeKindInfo
{
    QString typeLabel; // "Word-dokument" or "Excel-ark"
    QString appLabel;  // "Word" or "Excel"
    QString icon;      // card icon name
    QColor accent;
};
// Word for ".doc" and ".docx", Excel for everything else the view is opened for.
OfficeKindInfo officeKindOf(const QString &normalizedExtension);

// Runs the reader the extension calls for; never throws: an unsupported kind or a file the reader
// cannot read gives the unavailable result that says so.
office::OfficePreviewData loadOfficePreview(const QString &normalizedExtension, const QByteArray &bytes);

// WCAG 2.0 relative luminance of an sRGB colour (0 black … 1 white).
double relativeLuminance(const QColor &color);
// Word table cells: dark text over no fill or a fill brighter than 0.55, white text otherwise.
bool wordCellTextIsDark(const std::optional<QColor> &fill);
// Workbook cells: a fill darker than 0.45 takes white extra-bold text.
bool workbookFillIsDark(const std::optional<QColor> &fill);

// 0 → A, 25 → Z, 26 → AA, 701 → ZZ, 702 → AAA.
QString spreadsheetColumnName(qint64 index);
// Width of a column of the table form: the longest text among its name and its texts in the first
// 40 rows, times 8, plus 34, held to 96 … 240.
int spreadsheetColumnWidth(int column, const QList<QStringList> &rows);

// What a screen reader says after a table cell's text: where the cell lies, by the labels the
// table shows ("Rad 3, kolonne B").
QString tableCellPosition(const QString &rowLabel, const QString &columnLabel);
// The same for a spreadsheet cell, row 0 being the column names and column 0 the row labels:
// the header cells say which header they are.
QString spreadsheetCellPosition(int row, int column, const QString &rowLabel, const QString &columnLabel);

// Width of the Word page: the available width (760 when unbounded or not positive), at least 760,
// and wide enough for 170 per cell of the widest table row.
double documentPreviewWidth(double availableWidth, const QList<office::OfficePreviewBlock> &blocks);

// One piece of a paragraph: plain text or a link as it stands in the text.
struct TextRun
{
    QString text;
    bool isLink = false;
    friend bool operator==(const TextRun &, const TextRun &) = default;
};
// The paragraph split at its links (web addresses with a scheme, mailto:, tel: and bare www.);
// a link runs to the next white space or ")".
QList<TextRun> splitDocumentLinks(const QString &text);

// dd.MM.yyyy, or "-" for 1970 and earlier (a missing date).
QString officeDateText(const DateTime &value);
// The error text with its first "Exception: " taken out.
QString withoutFirstExceptionPrefix(QString text);

// Zoom of a picture in the Word page: 0.8 … 3.0, steps of 0.2.
inline constexpr double kImageMinZoom = 0.8;
inline constexpr double kImageMaxZoom = 3.0;
inline constexpr double kImageZoomStep = 0.2;
double clampImageZoom(double zoom);
// "140%" for 1.4.
QString zoomPercentText(double zoom);

} // namespace vek::documents
