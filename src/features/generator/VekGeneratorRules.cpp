/*
 * Stateless helpers that turn current page values into readiness checks, derived texts, risk
 * levels, colours and sheet sizes; none of them keeps anything between calls.
 */
#include "VekGeneratorRules.h"

#include "VekGeneratorDocuments.h"

#include "text/Text.h"

#include <algorithm>

namespace vek::generator {

bool requiredFooterValueIsReady(const QString &value, const QStringList &placeholders)
{
    const QString trimmed = text::trim(value);
    if (trimmed.isEmpty())
        return false;
    // Both sides are lowercased, so the whole trimmed value must equal a placeholder apart from
    // case; spaces around the value do not matter, but spaces inside a placeholder do.
    const QString lower = trimmed.toLower();
    return std::none_of(placeholders.begin(), placeholders.end(),
                        [&](const QString &placeholder) { return placeholder.toLower() == lower; });
}

QString documentIdFor(const QString &projectId)
{
    const QString trimmed = text::trim(projectId);
    // Example: " P-12 " gives "P-12-xxxx"; a text of only spaces gives an empty text, not "-xxxx".
    return trimmed.isEmpty() ? QString() : trimmed + QStringLiteral("-xxxx");
}

QString preparedText(const QDate &today, const QString &name)
{
    return today.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" - ") + name;
}

const QStringList &riskLevels()
{
    static const QStringList levels = {QStringLiteral("Lav"), QStringLiteral("Middels"), QStringLiteral("Høy")};
    return levels;
}

int riskLevelPoints(const QString &level)
{
    return int(riskLevels().indexOf(level)) + 1; // -1 + 1 = 0 for any other text
}

QString residualRisk(const QString &consequence, const QString &likelihood)
{
    // Worked: Middels and Høy give 2 × 3 = 6, Høy; Lav and Middels give 2, Lav; Middels and
    // Middels give 4, Middels. A text that is no level scores 0, so the product is 0 and the
    // result is Lav.
    const int product = riskLevelPoints(consequence) * riskLevelPoints(likelihood);
    if (product <= 2)
        return riskLevels().at(0);
    if (product <= 4)
        return riskLevels().at(1);
    return riskLevels().at(2);
}

QColor riskLevelColor(const QString &level)
{
    // The colour is chosen by points, so it follows the order of riskLevels(); any text outside
    // that list scores 0 and falls to the default.
    switch (riskLevelPoints(level)) {
    case 1:
        return QColor::fromRgba(0xFF2EA86B);
    case 2:
        return QColor::fromRgba(0xFFD89B00);
    case 3:
        return QColor::fromRgba(0xFFB63E4B);
    default:
        return QColor::fromRgba(0xFF526274);
    }
}

QString tileInputLine(const VekGeneratorDocument &document)
{
    // needsInput is checked first, so a document that needs no input shows that line even when it
    // has fields.
    if (!document.needsInput())
        return QStringLiteral("Trenger ikke input");
    if (document.hasFields())
        return QString::number(document.fields.size()) + QStringLiteral(" felt");
    return QStringLiteral("Krever input");
}

QString tileStateLine(bool used)
{
    return used ? QStringLiteral("Klar til generering") : QStringLiteral("Åpne og bruk dokument");
}

StatusPill statusPill(bool used, bool needsInput, bool ready)
{
    const QColor green = QColor::fromRgba(0xFF57D68D);
    // The order of the checks decides the pill: a used document is always "Brukt", even when
    // required fields are missing.
    if (used)
        return {QStringLiteral("Brukt"), green};
    if (!needsInput)
        return {QStringLiteral("Trenger ikke input"), green};
    if (ready)
        return {QStringLiteral("Klar til bruk"), green};
    return {QStringLiteral("Mangler påkrevde felt"), QColor::fromRgba(0xFFFF8DA1)};
}

QString instructionLine(const VekGeneratorDocument &document)
{
    // The risk assessment is matched by key before the fields check, so it gets its own line
    // whether or not it has fields.
    if (document.key == QLatin1String(kRiskAssessment))
        return QStringLiteral("Velg ABRA-er og eventuelle punkter som skal være med før dokumentet legges til.");
    if (document.hasFields())
        return QStringLiteral("Fyll ut feltene som gjelder for dokumentet før det legges til.");
    return QStringLiteral("Ingen ekstra felt må fylles ut. Trykk på Bruk dokument for å legge dokumentet inn i "
                          "genereringslisten.");
}

QString fieldsHeading(const VekGeneratorDocument &document)
{
    return document.key == QLatin1String(kOrganizationPlan) ? QStringLiteral("Rolleinnehavere")
                                                            : QStringLiteral("Tekstbokser");
}

QString fieldHint(const VekGeneratorRezed &field)
{
    if (field.multiline)
        return QStringLiteral("Skriv inn tekst");
    return QStringLiteral("Skriv inn ") + field.label.toLower();
}

double sheetWidth(double windowWidth, bool expanded)
{
    // Example: a 700 wide window gives 700, and an 800 wide one gives 640 unless expanded.
    if (expanded || windowWidth < 720)
        return windowWidth;
    return 640;
}

double sheetHeight(double windowHeight, double keyboardHeight, bool expanded)
{
    // Clamped at zero, so a keyboard taller than the window gives 0, not a negative height;
    // example: 1000 high with a 300 keyboard gives 700 × 0.88 = 616.
    const double available = std::max(0.0, windowHeight - keyboardHeight);
    return expanded ? available : available * 0.88;
}

} // namespace vek::generator
