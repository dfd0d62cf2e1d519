/*
 * Turns the raw job-state JSON into the texts the risk report shows. The date helpers share
 * dayText and localMinutes: an ISO-8601 value is reformatted, and any other non-blank text is
 * kept, trimmed. The residual-risk rules first read a stored label and otherwise score the
 * consequence and likelihood words with levelPoints; residualTone then maps any label to a tone.
 * Signatures go through decodePoints, which turns a "draw:" JSON text into points and pen lifts,
 * and then through signatureLines, which scales and centres them into line segments.
 */
#include "RiskReportRules.h"

#include "text/Text.h"
#include "time/DateTime.h"


#include <algorithm>
#include <cmath>

namespace vek::riskreport {

namespace {

// dd.MM.yyyy with the year as a plain number, in the value's own zone.
QString dayText(const DateTime &time)
{
    return QStringLiteral("%1.%2.%3")
        .arg(time.day(), 2, 10, QLatin1Char('0'))
        .arg(time.month(), 2, 10, QLatin1Char('0'))
        .arg(time.year());
}

QString localMinutes(const DateTime &time)
{
    // The value is turned into local time before its day is taken, so the day shown can differ
    // from the day written in the text.
    const DateTime local = time.toLocal();
    return dayText(local)
           + QStringLiteral(" %1:%2").arg(local.hour(), 2, 10, QLatin1Char('0')).arg(local.minute(), 2, 10, QLatin1Char('0'));
}

// A trimmed text in local minutes when it is an ISO-8601 time, else as it is; none when blank.
std::optional<QString> minutesOrText(const QString &text)
{
    const QString trimmed = text::trim(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    // Only a text that parses as ISO-8601 is reformatted; a free text such as "uke 12" is returned
    // as it is.
    if (const auto time = DateTime::parseIso(trimmed))
        return localMinutes(*time);
    return trimmed;
}

// Gives the member only when the entry is an object holding the key with a non-null value. A null
// member counts as missing, which lets formatChecklistDate go on to its later keys.
const Json *present(const Json &entry, const char *key)
{
    if (!entry.is_object())
        return nullptr;
    const auto it = entry.find(key);
    return it == entry.end() || it->is_null() ? nullptr : &*it;
}

int levelPoints(const QString &word)
{
    // Words are compared after normalizing, so "Høy" and " HØY " both become "hy". Any unknown
    // word scores 0.
    const QString normalized = normalizeResidualRiskLabel(word);
    if (normalized == QLatin1String("lav"))
        return 1;
    if (normalized == QLatin1String("middels") || normalized == QLatin1String("medium"))
        return 2;
    if (normalized == QLatin1String("hy") || normalized == QLatin1String("hoy") || normalized == QLatin1String("high"))
        return 3;
    return 0;
}

bool isWord(const QString &text)
{
    // "-" is the mark this file returns for "no level", so it never counts as a word.
    return !text.isEmpty() && text != QLatin1String("-");
}

} // namespace

std::optional<QString> formatAbraOkAt(const std::optional<QString> &text)
{
    return text ? minutesOrText(*text) : std::nullopt;
}

std::optional<QString> formatJobDate(const QString &text)
{
    const QString trimmed = text::trim(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    if (const auto time = DateTime::parseIso(trimmed))
        return dayText(*time);
    return trimmed;
}

std::optional<QString> formatChecklistDate(const Json &entry)
{
    // Keys are tried in this order, with the snake_case form before the camelCase one. The first
    // present key decides, even when its text is blank.
    for (const char *key : {"completed_at", "completedAt", "saved_at", "savedAt", "updated_at", "updatedAt",
                            "created_at", "createdAt"}) {
        if (const Json *value = present(entry, key))
            return minutesOrText(json::anyAsText(*value));
    }
    return std::nullopt;
}

std::optional<QString> checklistRowDate(const Json &entry, const QString &scheduledDate)
{
    // Falls back to the scheduled date only when the row's own date is none, that is, missing or
    // blank.
    if (auto own = formatChecklistDate(entry))
        return own;
    return formatJobDate(scheduledDate);
}

std::optional<QString> shownText(const Json &entry, const char *key)
{
    const Json *value = present(entry, key);
    // Objects and lists have no shown text.
    if (!value || value->is_object() || value->is_array())
        return std::nullopt;
    return json::anyAsText(*value);
}

QString readOtherRiskLevel(const Json &entry, const QString &key)
{
    const std::string own = key.toStdString();
    const std::string twin = "risk_" + own;
    std::optional<QString> value = shownText(entry, own.c_str());
    // The "risk_" twin is read only when the plain key is missing or null. A present plain key
    // that is blank or "-" goes on to "levels" instead.
    if (!present(entry, own.c_str()))
        value = shownText(entry, twin.c_str());
    const QString word = text::trim(value.value_or(QString()));
    if (isWord(word))
        return word;
    if (const Json *levels = present(entry, "levels"); levels && levels->is_object()) {
        const QString level = text::trim(shownText(*levels, own.c_str()).value_or(QString()));
        if (isWord(level))
            return level;
    }
    return QStringLiteral("-");
}

QString normalizeResidualRiskLabel(const QString &text)
{
    QString out;
    for (const QChar c : text::trim(text).toLower()) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            out.append(c);
    }
    return out;
}

QString resolveResidualRiskLabel(const Json &entry)
{
    // Only the first present label key is looked at. If it is blank or "-", the later keys are
    // skipped and the label is worked out from the two levels.
    for (const char *key : {"risk_label", "riskLabel", "residual_risk", "residualRisk"}) {
        if (!present(entry, key))
            continue;
        const QString stored = text::trim(shownText(entry, key).value_or(QString()));
        if (isWord(stored))
            return stored;
        break;
    }
    const QString consequence = readOtherRiskLevel(entry, QStringLiteral("consequence"));
    const QString likelihood = readOtherRiskLevel(entry, QStringLiteral("likelihood"));
    if (consequence == QLatin1String("-") || likelihood == QLatin1String("-"))
        return QStringLiteral("-");
    // The report adds the points (the risk analysis page multiplies them): its own reading.
    const int sum = levelPoints(consequence) + levelPoints(likelihood);
    // Example: "Lav" and "Høy" give 1 + 3 = 4, so "Middels"; "Høy" twice gives 6, so "Høy". One
    // unknown word still adds nothing, so "Lav" with "xyz" gives 1, so "Lav". Two unknown words
    // give 0, so "-".
    if (sum == 0)
        return QStringLiteral("-");
    if (sum <= 2)
        return QStringLiteral("Lav");
    if (sum <= 4)
        return QStringLiteral("Middels");
    return QStringLiteral("Høy");
}

ResidualTone residualTone(const QString &label)
{
    const QString n = normalizeResidualRiskLabel(label);
    const auto has = [&n](std::initializer_list<const char *> words) {
        return std::any_of(words.begin(), words.end(), [&n](const char *w) { return n.contains(QLatin1String(w)); });
    };
    // These are substring checks made in this order, so a label whose letters hold "lav" is Low
    // even if it also holds "high".
    if (has({"lav", "low"}))
        return ResidualTone::Low;
    if (has({"middels", "medium", "moderat"}))
        return ResidualTone::Medium;
    if (has({"hy", "hoy", "high"}))
        return ResidualTone::High;
    return ResidualTone::Neutral;
}

QList<Reflection> confirmedAbraReflections(const Json &abra)
{
    QList<Reflection> out;
    // Entries that are not objects, or whose text is blank, are skipped. Each kept entry carries
    // its created_at, formatted like an ABRA confirmation time.
    if (const Json *entries = present(abra, "reflection_entries"); entries && entries->is_array()) {
        for (const Json &entry : *entries) {
            if (!entry.is_object())
                continue;
            const QString text = text::trim(shownText(entry, "text").value_or(QString()));
            if (text.isEmpty())
                continue;
            out.append(Reflection{text, formatAbraOkAt(shownText(entry, "created_at"))});
        }
    }
    // "reflection_text" is used only when no entry was kept, and then it has no time.
    if (out.isEmpty()) {
        const QString text = text::trim(shownText(abra, "reflection_text").value_or(QString()));
        if (!text.isEmpty())
            out.append(Reflection{text, std::nullopt});
    }
    return out;
}

QList<SignatureEntry> decodePoints(const QString &signature)
{
    static const QString prefix = QStringLiteral("draw:");
    // Any text without the prefix, with invalid JSON, or whose JSON is not a list gives an empty
    // list.
    if (!signature.startsWith(prefix))
        return {};
    const std::optional<Json> parsed = json::tryParse(signature.mid(prefix.size()).toUtf8());
    if (!parsed || !parsed->is_array())
        return {};
    QList<SignatureEntry> out;
    out.reserve(qsizetype(parsed->size()));
    for (const Json &element : *parsed) {
        if (element.is_null()) {
            out.append(std::nullopt);
            continue;
        }
        // A single element that is neither null nor an object throws away the whole signature, not
        // just that element.
        if (!element.is_object())
            return {};
        // A missing (or null) coordinate lifts the pen whatever the other one holds; only two
        // present coordinates must both be numbers.
        const Json *x = present(element, "x");
        const Json *y = present(element, "y");
        if (!x || !y) {
            out.append(std::nullopt);
            continue;
        }
        if (!x->is_number() || !y->is_number())
            return {};
        out.append(QPointF(x->get<double>(), y->get<double>()));
    }
    return out;
}

QList<QLineF> signatureLines(const QList<SignatureEntry> &entries, QSizeF area)
{
    // The bounding box covers the points only; pen lifts are skipped.
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool any = false;
    for (const SignatureEntry &entry : entries) {
        if (!entry)
            continue;
        if (!any) {
            minX = maxX = entry->x();
            minY = maxY = entry->y();
            any = true;
        }
        minX = std::min(minX, entry->x());
        maxX = std::max(maxX, entry->x());
        minY = std::min(minY, entry->y());
        maxY = std::max(maxY, entry->y());
    }
    if (!any)
        return {};
    // A span under 1 is widened to 1, so a single point or a straight horizontal or vertical
    // stroke never divides by zero.
    const double w = std::max(std::abs(maxX - minX), 1.0);
    const double h = std::max(std::abs(maxY - minY), 1.0);
    // The scale fits both spans into the area less 24 px, 12 on each side, and the tighter axis
    // sets it. Example: an area of 224×124 and a box of 100×50 give min(200/100, 100/50) = 2, with
    // offsets (224−200)/2 = 12 and (124−100)/2 = 12.
    const double s = std::min((area.width() - 24) / w, (area.height() - 24) / h);
    const double ox = (area.width() - w * s) / 2;
    const double oy = (area.height() - h * s) / 2;
    const auto place = [&](const QPointF &p) { return QPointF((p.x() - minX) * s + ox, (p.y() - minY) * s + oy); };
    QList<QLineF> lines;
    // Each two neighbouring points make one line. A pen lift on either side makes no line, so a
    // lone point between two lifts draws nothing.
    for (qsizetype i = 1; i < entries.size(); ++i) {
        if (entries.at(i - 1) && entries.at(i))
            lines.append(QLineF(place(*entries.at(i - 1)), place(*entries.at(i))));
    }
    return lines;
}

} // namespace vek::riskreport
