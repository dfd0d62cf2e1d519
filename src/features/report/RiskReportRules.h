#pragma once

// The risk report's reading of a job state: date texts, the levels and residual risk of other
// risks, reflections of confirmed ABRAs, and the drawn signatures with their fitted strokes. Free of
// QML so that every rule can be checked with tables.

#include "json/Json.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace vek::riskreport {

// None for none or a blank text; an ISO-8601 date-time in local time as dd.MM.yyyy HH:mm; any
// other text trimmed.
std::optional<QString> formatAbraOkAt(const std::optional<QString> &text);
// None for a blank text; an ISO-8601 date as dd.MM.yyyy in its own zone; any other text trimmed.
std::optional<QString> formatJobDate(const QString &text);
// The first present (not null) of the entry's date keys: none when it is blank (later keys are not
// tried), local dd.MM.yyyy HH:mm for an ISO-8601 date-time, else the trimmed text.
std::optional<QString> formatChecklistDate(const Json &entry);
// The row's date: its own, else the job's scheduled date.
std::optional<QString> checklistRowDate(const Json &entry, const QString &scheduledDate);

// key "consequence" or "likelihood": the word of the key (or its "risk_" twin when the key is
// missing), else of "levels", else "-".
QString readOtherRiskLevel(const Json &entry, const QString &key);
// Trimmed, lower case, and only the letters a to z kept ("Høy" gives "hy").
QString normalizeResidualRiskLabel(const QString &text);
// A stored label other than "-" as stored; else the sum of the two levels' points as a word.
QString resolveResidualRiskLabel(const Json &entry);

enum class ResidualTone { Low, Medium, High, Neutral };
ResidualTone residualTone(const QString &label);

struct Reflection
{
    QString text;
    std::optional<QString> time;
    friend bool operator==(const Reflection &, const Reflection &) = default;
};
// The kept "reflection_entries" with their times, or the "reflection_text" alone when none is kept.
QList<Reflection> confirmedAbraReflections(const Json &abra);

// A drawn signature's entries: a point, or none for a pen lift.
using SignatureEntry = std::optional<QPointF>;
// Only "draw:" texts with a JSON list of nulls and {"x","y"} objects; anything else gives nothing.
QList<SignatureEntry> decodePoints(const QString &signature);
// The lines that paint the entries centred in an area of that size, 12 px free on the tighter side.
QList<QLineF> signatureLines(const QList<SignatureEntry> &entries, QSizeF area);

// A stored value as it is shown: texts as they are, numbers and flags as written; none when it is
// missing, null, an object or a list.
std::optional<QString> shownText(const Json &entry, const char *key);

} // namespace vek::riskreport
