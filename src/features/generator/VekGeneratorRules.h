#pragma once

// The generator's pure rules: footer readiness, Document ID, the prepared line, the residual risk
// of an other risk, and the texts of the tiles, the status pill and the document sheet.

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>

namespace vek {
struct VekGeneratorDocument;
struct VekGeneratorRezed;
}

namespace vek::generator {

// Footer: filled in when the trimmed text is not empty and is none of the placeholders (case
// ignored). A placeholder followed by more text counts as filled in.
bool requiredFooterValueIsReady(const QString &value, const QStringList &placeholders);
// The trimmed Project ID/NR followed by "-xxxx"; empty for a blank Project ID/NR.
QString documentIdFor(const QString &projectId);
// "dd.MM.yyyy - " followed by the name (the date and " - " alone for an empty name).
QString preparedText(const QDate &today, const QString &name);

// Risk levels, in order, with 1, 2 and 3 points; any other text has none.
const QStringList &riskLevels();
int riskLevelPoints(const QString &level);
// The level of the product of both levels' points: up to 2 "Lav", 3 or 4 "Middels", above "Høy".
QString residualRisk(const QString &consequence, const QString &likelihood);
// Colour of a residual-risk box: green, amber, red, grey for any other text.
QColor riskLevelColor(const QString &level);

// Tile lines: the number of fields and " felt", "Krever input" or "Trenger ikke input"; then
// "Klar til generering" or "Åpne og bruk dokument".
QString tileInputLine(const VekGeneratorDocument &document);
QString tileStateLine(bool used);

struct StatusPill
{
    QString text;
    QColor color;
};
StatusPill statusPill(bool used, bool needsInput, bool ready);

// The sheet's instruction line under the description.
QString instructionLine(const VekGeneratorDocument &document);
// "Rolleinnehavere" for the organisation plan, "Tekstbokser" for any other document with fields.
QString fieldsHeading(const VekGeneratorDocument &document);
// "Skriv inn tekst" for a multi-line field, else "Skriv inn " and the label in lower case.
QString fieldHint(const VekGeneratorRezed &field);

// The sheet's width: the whole window when expanded, else 640 from a 720 wide window up.
double sheetWidth(double windowWidth, bool expanded);
// 88 % of what the on-screen keyboard leaves, or all of it when expanded.
double sheetHeight(double windowHeight, double keyboardHeight, bool expanded);

} // namespace vek::generator
