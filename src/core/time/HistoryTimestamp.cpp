/*
 * Trims the text and tries the ISO reader first; only when that fails does it match the dotted
 * form, whose groups go to DateTime::local as year, month and day.
 */
#include "time/HistoryTimestamp.h"

#include "text/Text.h"

#include <QRegularExpression>

namespace vek {

std::optional<DateTime> tryParseHistoryTimestamp(const QString &text)
{
    const QString value = text::trim(text);
    if (value.isEmpty())
        return std::nullopt;
    if (auto iso = DateTime::parseIso(value))
        return iso;

    static const QRegularExpression dotted(QStringLiteral(
        "^([0-9]{2})\\.([0-9]{2})\\.([0-9]{4})(?: ([0-9]{2}):([0-9]{2})(?::([0-9]{2}))?)?\\z"));
    const QRegularExpressionMatch m = dotted.match(value);
    if (!m.hasMatch())
        return std::nullopt;
    // Groups left unmatched give 0, so "05.03.2024" becomes local midnight of that day.
    auto part = [&](int group) { return m.hasCaptured(group) ? m.captured(group).toInt() : 0; };
    return DateTime::local(part(3), part(2), part(1), part(4), part(5), part(6));
}

} // namespace vek
