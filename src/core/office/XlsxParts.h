#pragma once

// The readers of a workbook's parts, each streamed through XlsxXml within the file's bounds, and
// the fallback for a workbook they refuse. Internal to the Excel reader.

#include "office/OfficePreview.h"
#include "office/XlsxXml.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace vek::office::xlsx {

// xl/sharedStrings.xml: at most kMaxSharedStrings texts.
QStringList readSharedStrings(XmlSource &source);
// The first colour scheme of xl/theme/theme1.xml, in the order of the theme's twelve slots.
Palette readThemeColors(XmlSource &source);
// Per cell format of xl/styles.xml, the colour of its fill (none when it has none).
Palette readStyleFills(XmlSource &source, const Palette &theme);

// A sheet's name and its part.
struct SheetRef
{
    QString name;
    QString path;
};
// The sheets the workbook names through its relationships; without a workbook, relations or any
// sheet found there, the parts under xl/worksheets/ as "Ark 1", "Ark 2", ...
std::vector<SheetRef> readWorkbookSheets(XmlSource &source);

// One worksheet's rows, each holding one cell per column. budget (cells) and textBudget
// (characters) are the workbook's and are spent here; a sheet cut by them says so in truncated.
ExcelPreviewSheet parseSheet(XmlSource &source, const OfficeArchive::Entry &entry, const QString &name,
                             const QStringList &sharedStrings, const Palette &fills, qint64 &budget,
                             qint64 &textBudget);

// The first worksheet read with patterns into a table; may throw.
OfficePreviewData fallbackPreview(const QByteArray &bytes);

} // namespace vek::office::xlsx
