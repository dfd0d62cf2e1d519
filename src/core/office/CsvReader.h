#pragma once

#include "office/OfficePreview.h"

#include <QByteArray>
#include <QStringList>
#include <QStringView>

#include <limits>

namespace vek::office {

// Reads a CSV file into the table form; never throws.
OfficePreviewData buildCsvPreview(const QByteArray &bytes);

// ";", "," or tab: the one found most often outside quotes in the first 10 lines; a tie goes to
// the earlier of the three, so ";" when none occurs.
QChar detectCsvDelimiter(const QList<QStringView> &lines);
int countDelimiterOutsideQuotes(QStringView line, QChar delimiter);
// Fields, trimmed; quotation marks anywhere toggle quoting and are dropped, a doubled one inside
// quotes is one literal quotation mark. At most maxFields are built: the rest of the line is not
// read (a line of a million delimiters builds no more than the preview shows).
QStringList parseDelimitedLine(QStringView line, QChar delimiter,
                               qsizetype maxFields = std::numeric_limits<qsizetype>::max());

} // namespace vek::office
