/*
 * Builds a table preview from CSV bytes. The text is decoded and split into non-blank lines, and
 * the delimiter is chosen from the first ten lines. Only the first rows' leading fields are then
 * parsed, while every line's field count feeds the total column figure. The counter and the parser
 * both treat a doubled quote inside quotes as a literal quote, so counted and shown fields agree.
 * Any exception during the build becomes a read-failed preview.
 */
#include "office/CsvReader.h"

#include "office/OfficeCancel.h"
#include "office/OfficeText.h"
#include "text/Text.h"

#include <algorithm>

namespace vek::office {

namespace {

// Fields in a line, without building them.
qsizetype countFields(QStringView line, QChar delimiter)
{
    return countDelimiterOutsideQuotes(line, delimiter) + 1;
}

// The non-blank lines with trailing white space removed: "\r?\n" breaks, a lone CR does not.
QList<QStringView> nonBlankLines(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // When the text ends with a newline, start reaches n and the final empty slice is dropped.
    while (start <= n) {
        qsizetype lf = text.indexOf(QLatin1Char('\n'), start);
        qsizetype end = lf < 0 ? n : lf;
        // Only a CR directly before the LF is removed. The lf > start test keeps an empty line
        // from reading before its own start.
        if (lf > start && text.at(lf - 1) == QLatin1Char('\r'))
            --end;
        QStringView line = text.sliced(start, end - start);
        qsizetype keep = line.size();
        // Only trailing blanks are cut, so a line of nothing but blanks ends with keep at 0 and is
        // skipped.
        while (keep > 0 && vek::text::isBlankChar(line.at(keep - 1)))
            --keep;
        if (keep > 0)
            lines.append(line.first(keep));
        if (lf < 0)
            break;
        start = lf + 1;
    }
    return lines;
}

} // namespace

int countDelimiterOutsideQuotes(QStringView line, QChar delimiter)
{
    // Over the raw UTF-16 units: this runs over every character of a file of many megabytes.
    const char16_t *p = line.utf16();
    const char16_t *const end = p + line.size();
    const char16_t delim = delimiter.unicode();
    int count = 0;
    bool inQuotes = false;
    for (; p != end; ++p) {
        const char16_t c = *p;
        if (c == u'"') {
            // Inside quotes, a doubled quote is one escaped quote and both units are skipped.
            // Outside quotes, a quote opens a quoted section.
            if (inQuotes && p + 1 != end && p[1] == u'"')
                ++p;
            else
                inQuotes = !inQuotes;
        } else if (!inQuotes && c == delim) {
            ++count;
        }
    }
    // An unclosed quote hides every later delimiter on the line.
    return count;
}

QStringList parseDelimitedLine(QStringView line, QChar delimiter, qsizetype maxFields)
{
    QStringList fields;
    // A maxFields of 0 or less gives no fields at all.
    if (maxFields <= 0)
        return fields;
    QString field;
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"')) {
            if (inQuotes && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                field.append(c);
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
        } else if (!inQuotes && c == delimiter) {
            fields.append(trimmed(field));
            field.clear();
            // Parsing stops once maxFields fields are collected. For example, "a;b;c" with
            // maxFields 2 gives "a" and "b", and the rest of the line is never read.
            if (fields.size() == maxFields)
                return fields;
        } else {
            field.append(c);
        }
    }
    // The last field is always appended, even when empty, so "a;" gives two fields and an empty
    // line gives one.
    fields.append(trimmed(field));
    return fields;
}

QChar detectCsvDelimiter(const QList<QStringView> &lines)
{
    const QChar candidates[] = {QLatin1Char(';'), QLatin1Char(','), QLatin1Char('\t')};
    QChar best = candidates[0];
    // Starting at -1 with a strict comparison makes the earlier candidate win every tie. Text with
    // no delimiter at all is therefore read as semicolon-separated with one column.
    qint64 bestScore = -1;
    for (QChar candidate : candidates) {
        qint64 score = 0;
        for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), 10); ++i)
            score += countDelimiterOutsideQuotes(lines.at(i), candidate);
        if (score > bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

OfficePreviewData buildCsvPreview(const QByteArray &bytes)
{
    try {
        const QString text = decodeTextBytes(bytes);
        const QList<QStringView> lines = nonBlankLines(text);
        if (lines.isEmpty())
            return OfficePreviewData::unavailable(
                QStringLiteral("CSV-filen inneholder ingen rader som kan vises i enkel visning."));
        const QChar delimiter = detectCsvDelimiter(lines);
        QList<QStringList> shown;
        qint64 totalColumns = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i % 4096 == 0)
                checkReadGoing();
            // Only the shown rows' shown fields are built; every line's fields are only counted.
            if (i < kPreviewMaxRows)
                shown.append(parseDelimitedLine(lines.at(i), delimiter, kPreviewMaxColumns));
            // totalColumns is the widest line of the whole file, not just of the shown rows.
            totalColumns = std::max<qint64>(totalColumns, countFields(lines.at(i), delimiter));
        }
        QStringList labels;
        for (qsizetype i = 0; i < shown.size(); ++i)
            labels.append(QString::number(i + 1));
        return OfficePreviewData::table(
            QStringLiteral("Forhåndsvisning av regneark"),
            QStringLiteral("CSV-filen vises som en tabell med rader og kolonner."), std::nullopt,
            shown, labels, lines.size(), totalColumns);
    } catch (...) {
        // Exceptions from decoding, parsing or checkReadGoing all give the same read-failed
        // preview instead of propagating.
        return OfficePreviewData::readFailed(QStringLiteral("Excel"));
    }
}

} // namespace vek::office
