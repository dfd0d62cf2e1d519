/*
 * Maps normalised file extensions to a reader and to display labels, then runs the chosen reader
 * so that any exception becomes a "read failed" result. The rest are helpers the preview models
 * and views share: colour luminance for picking text colours, spreadsheet column letters and
 * widths, spoken cell positions, page width, link splitting, and date, message and zoom
 * formatting.
 */
#include "OfficePreviewRules.h"

#include "DocumentRules.h"
#include "office/CsvReader.h"
#include "office/DocxReader.h"
#include "office/XlsxReader.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <exception>

namespace vek::documents {

OfficeReaderKind officeReaderFor(const QString &normalizedExtension)
{
    // Compared exactly, so the extension must already be lowercase with its leading dot.
    if (normalizedExtension == QLatin1String(".docx"))
        return OfficeReaderKind::Docx;
    if (normalizedExtension == QLatin1String(".xlsx"))
        return OfficeReaderKind::Xlsx;
    if (normalizedExtension == QLatin1String(".csv"))
        return OfficeReaderKind::Csv;
    return OfficeReaderKind::Unsupported;
}

OfficeKindInfo officeKindOf(const QString &normalizedExtension)
{
    // Any extension other than .doc and .docx, unsupported ones included, gets the spreadsheet
    // labels.
    if (normalizedExtension == QLatin1String(".doc") || normalizedExtension == QLatin1String(".docx"))
        return {QStringLiteral("Word-dokument"), QStringLiteral("Word"), QStringLiteral("description"),
                QColor(0x79, 0xB9, 0xFF)};
    return {QStringLiteral("Excel-ark"), QStringLiteral("Excel"), QStringLiteral("table_chart"),
            QColor(0x7E, 0xE7, 0xFF)};
}

office::OfficePreviewData loadOfficePreview(const QString &normalizedExtension, const QByteArray &bytes)
{
    // Taken before the try so that both failure results can name the application.
    const QString appLabel = officeKindOf(normalizedExtension).appLabel;
    try {
        switch (officeReaderFor(normalizedExtension)) {
        case OfficeReaderKind::Docx:
            return office::buildDocxPreview(bytes);
        case OfficeReaderKind::Xlsx:
            return office::buildXlsxPreview(bytes);
        case OfficeReaderKind::Csv:
            return office::buildCsvPreview(bytes);
        case OfficeReaderKind::Unsupported:
            break;
        }
    } catch (...) {
        // Whatever the reader met (a broken archive, malformed XML, memory), the page stays usable.
        return office::OfficePreviewData::readFailed(appLabel);
    }
    // Reached only for Unsupported, since every reader case returns.
    return office::OfficePreviewData::unavailable(
        QStringLiteral("Enkel visning er tilgjengelig for .docx, .xlsx og .csv. Denne filtypen kan fortsatt åpnes direkte i ")
        + appLabel + QLatin1Char('.'));
}

namespace {

double linearChannel(double c)
{
    // The sRGB transfer curve: channels at or below 0.03928 are linear, and brighter ones follow
    // the 2.4 power curve.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linearChannel(rgb.redF()) + 0.7152 * linearChannel(rgb.greenF())
         + 0.0722 * linearChannel(rgb.blueF());
}

bool wordCellTextIsDark(const std::optional<QColor> &fill)
{
    // No fill, or a fill brighter than 0.55, gets dark text.
    return !fill || relativeLuminance(*fill) > 0.55;
}

bool workbookFillIsDark(const std::optional<QColor> &fill)
{
    // Only an actual fill darker than 0.45 counts as dark. The table and workbook tests therefore
    // differ between 0.45 and 0.55: a fill of 0.5 gets light table text but is not a dark workbook
    // fill.
    return fill && relativeLuminance(*fill) < 0.45;
}

QString spreadsheetColumnName(qint64 index)
{
    QString name;
    // Bijective base 26: index 0 gives "A", 25 gives "Z", and 26 gives n = 27, which makes "AA".
    // Negative indices count as 0.
    for (qint64 n = std::max<qint64>(index, 0) + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + char16_t((n - 1) % 26)));
    return name;
}

int spreadsheetColumnWidth(int column, const QList<QStringList> &rows)
{
    // The header letters count too, so a column is never narrower than its name.
    qsizetype longest = spreadsheetColumnName(column).size();
    // Only the first 40 rows are measured, so longer text further down does not widen the column.
    const qsizetype scanned = std::min<qsizetype>(rows.size(), 40);
    for (qsizetype r = 0; r < scanned; ++r) {
        if (column < rows[r].size())
            longest = std::max(longest, rows[r][column].size());
    }
    // About 8 px per character plus 34, kept within 96 … 240. Example: 10 characters give 114,
    // while a single character gives 42 and is raised to 96.
    return int(std::clamp<qsizetype>(longest * 8 + 34, 96, 240));
}

QString tableCellPosition(const QString &rowLabel, const QString &columnLabel)
{
    return QStringLiteral("Rad %1, kolonne %2").arg(rowLabel, columnLabel);
}

QString spreadsheetCellPosition(int row, int column, const QString &rowLabel, const QString &columnLabel)
{
    if (row == 0)
        return QStringLiteral("Kolonneoverskrift");
    if (column == 0)
        return QStringLiteral("Radoverskrift");
    return tableCellPosition(rowLabel, columnLabel);
}

double documentPreviewWidth(double availableWidth, const QList<office::OfficePreviewBlock> &blocks)
{
    // A width that is not positive or not finite (NaN, infinity) falls back to 760.
    const double available = availableWidth > 0 && std::isfinite(availableWidth) ? availableWidth : 760.0;
    double width = std::max(available, 760.0);
    for (const office::OfficePreviewBlock &block : blocks) {
        if (!block.table)
            continue;
        for (const auto &row : block.table->rows)
            width = std::max(width, 170.0 * double(row.size()));
    }
    return width;
}

// Splits text into alternating plain runs and link runs, in order and covering the whole text; an
// empty text gives an empty list.
QList<TextRun> splitDocumentLinks(const QString &text)
{
    // ECMAScript's \s spelled out: PCRE's own classes differ in the Unicode spaces they take.
    static const QRegularExpression linkPattern(
        QStringLiteral("((?:https?|ftp)://[^\\t\\n\\x0B\\f\\r \\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF})]+"
                       "|(?:mailto|tel):[^\\t\\n\\x0B\\f\\r \\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF})]+"
                       "|www\\.[^\\t\\n\\x0B\\f\\r \\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF})]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QList<TextRun> runs;
    qsizetype at = 0;
    // A link stops at whitespace or ")", so a link written inside brackets leaves the closing
    // bracket in the text that follows.
    for (auto it = linkPattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Text between the previous link and this one becomes a plain run; two links right next to
        // each other add none.
        if (match.capturedStart() > at)
            runs.append({text.mid(at, match.capturedStart() - at), false});
        runs.append({match.captured(), true});
        at = match.capturedEnd();
    }
    // The rest of the text after the last link.
    if (at < text.size())
        runs.append({text.mid(at), false});
    return runs;
}

QString officeDateText(const DateTime &value)
{
    const QString text = formatDate(value);
    // A date that formats to nothing shows as "-".
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString withoutFirstExceptionPrefix(QString text)
{
    // Only the first "Exception: " is removed; 11 is its length.
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        text.remove(at, 11);
    return text;
}

double clampImageZoom(double zoom)
{
    // NaN or infinity resets the zoom to 1.0 rather than clamping.
    if (!std::isfinite(zoom))
        return 1.0;
    return std::clamp(zoom, kImageMinZoom, kImageMaxZoom);
}

QString zoomPercentText(double zoom)
{
    // Rounded to a whole percent: 1.25 gives "125%".
    return QString::number(std::lround(zoom * 100)) + QLatin1Char('%');
}

} // namespace vek::documents
