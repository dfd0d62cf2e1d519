#pragma once

// The Excel (.xlsx) reader of the simple view. The main path streams the workbook's XML parts
// through Qt's XML reader into a whole workbook with the cells' fill colours; when it cannot
// (a malformed part, say), a fallback reads the first worksheet with patterns into a table of at
// most 80 rows and 20 columns.

#include "office/OfficePreview.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <optional>

namespace vek::office {

// Never throws: a file it cannot read answers OfficePreviewData::readFailed("Excel").
OfficePreviewData buildXlsxPreview(const QByteArray &bytes);

// The main path alone: none when anything in it fails. Never throws.
std::optional<ExcelPreviewData> parseExcelPreview(const QByteArray &bytes);

// Six hex digits (after dropping the alpha of eight) as an opaque colour.
std::optional<QColor> excelColorFromHex(const QString &text);
std::optional<QColor> excelIndexedColor(qint64 index);
QColor excelApplyTint(const QColor &color, double tint);
// "AB12" → 27; the letters' column number is clamped to the last column (16384).
int excelColumnIndexFromReference(const QString &reference);
QString excelNormalizeTarget(const QString &target);
// Bijective base 26 over capital letters, minus one, clamped like the above.
int xlsxColumnLettersToIndex(QStringView letters);

} // namespace vek::office
