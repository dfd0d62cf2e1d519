/*
 * Implements the solo-work rules declared alongside. Any stored or chosen check-in interval is
 * snapped onto the 60/120/180/240-minute list, status-box values are turned into Norwegian texts,
 * and the overdue test and the wait before it fires are computed here, along with the contact
 * search and the choice of which listed user stands for the contact. The functions keep no state
 * besides static constants, and millisecondsUntilOverdue calls isMonitoringOverdue so the two
 * agree on the boundary.
 */
#include "SoloWorkRules.h"

#include "text/Text.h"

#include <QRegularExpression>

#include <algorithm>

namespace vek::solowork {

const QList<std::int64_t> &checkInIntervals()
{
    static const QList<std::int64_t> intervals = {60, 120, 180, 240};
    return intervals;
}

// Rounds up to the next listed interval: 90 gives 120, 181 gives 240, and zero or a negative value
// gives 60.
std::int64_t fitCheckInInterval(std::int64_t minutes)
{
    if (minutes <= 60)
        return 60;
    if (minutes <= 120)
        return 120;
    if (minutes <= 180)
        return 180;
    return 240;
}

std::int64_t coerceCheckInInterval(const Json *value)
{
    if (!value || value->is_null())
        return 60;
    // Unsigned values above 240 are settled before the signed read, so a value too large for
    // std::int64_t is never read through the signed type.
    if (json::isInteger(*value))
        return value->is_number_unsigned() && value->get<std::uint64_t>() > 240U ? 240
                                                                                 : fitCheckInInterval(value->get<std::int64_t>());
    // The text form must spell a whole number ("180", "-5"); "90.0" or "abc" are unreadable.
    static const QRegularExpression whole(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    // Trimmed before matching, so " 180 " is accepted and gives 180.
    const QString textForm = text::trim(json::anyAsText(*value));
    if (!whole.match(textForm).hasMatch())
        return 60;
    // The pattern has already matched, so toLongLong can fail only on overflow; the sign then
    // decides between the two ends of the list.
    bool ok = false;
    const qlonglong parsed = textForm.toLongLong(&ok);
    // Too many digits for a number: far more than any interval.
    if (!ok)
        return textForm.startsWith(u'-') ? 60 : 240;
    return fitCheckInInterval(parsed);
}

QString formatCheckInInterval(std::int64_t minutes)
{
    // Integer division: 90 gives "1 time", 150 gives "2 timer"; every listed interval is a whole
    // number of hours.
    const std::int64_t hours = minutes / 60;
    return QString::number(hours) + (hours == 1 ? QStringLiteral(" time") : QStringLiteral(" timer"));
}

QString formatDateTime(const std::optional<DateTime> &time)
{
    if (!time)
        return QStringLiteral("Ikke registrert ennå");
    return time->toLocal().format(QStringLiteral("dd.MM.yyyy HH:mm"));
}

bool isMonitoringOverdue(bool active, const std::optional<DateTime> &lastCheckInAt, std::int64_t intervalMinutes,
                         const DateTime &now)
{
    if (!active || !lastCheckInAt)
        return false;
    // Truncating division counts whole minutes: 59 min 59 s after the check-in gives 59, not yet
    // overdue for 60. A check-in dated ahead of now gives zero or less and is never overdue.
    const std::int64_t elapsedMinutes =
        (now.microsecondsSinceEpoch() - lastCheckInAt->microsecondsSinceEpoch()) / (std::int64_t(60) * 1000 * 1000);
    return elapsedMinutes >= intervalMinutes;
}

std::optional<std::int64_t> millisecondsUntilOverdue(bool active, const std::optional<DateTime> &lastCheckInAt,
                                                     std::int64_t intervalMinutes, const DateTime &now)
{
    // Reusing the overdue rule means the wait is only computed for a session that is not yet
    // overdue.
    if (!active || !lastCheckInAt || isMonitoringOverdue(active, lastCheckInAt, intervalMinutes, now))
        return std::nullopt;
    constexpr std::int64_t kDayMs = std::int64_t(24) * 60 * 60 * 1000;
    const std::int64_t dueMicros = lastCheckInAt->microsecondsSinceEpoch() + intervalMinutes * 60 * 1000 * 1000;
    // Adding 999 rounds the remaining microseconds up to whole milliseconds: 1500 µs gives 2 ms.
    // The timer therefore fires no earlier than the due instant, when the elapsed whole minutes
    // have reached the interval.
    const std::int64_t waitMs = (dueMicros - now.microsecondsSinceEpoch() + 999) / 1000;
    // The lower bound of 1 keeps the timer from being armed with zero or a negative wait.
    return std::clamp<std::int64_t>(waitMs, 1, kDayMs);
}

QList<UserProfile> filterContacts(const QList<UserProfile> &users, const QString &query)
{
    const QString needle = text::trim(query).toLower();
    if (needle.isEmpty())
        return users;
    QList<UserProfile> out;
    for (const UserProfile &user : users) {
        // Name and e-mail are joined by a blank, so a query may also match across the join.
        if ((user.fullName + u' ' + user.email).toLower().contains(needle))
            out.append(user);
    }
    return out;
}

std::optional<std::int64_t> resolveSelectedContactUserId(const QList<UserProfile> &users,
                                                         std::optional<std::int64_t> contactUserId,
                                                         const QString &contactUserName)
{
    // A stored id found in the list wins; an id that is not listed falls through to the name
    // match.
    if (contactUserId) {
        for (const UserProfile &user : users) {
            if (user.id == *contactUserId)
                return user.id;
        }
    }
    const QString name = text::trim(contactUserName).toLower();
    if (name.isEmpty())
        return std::nullopt;
    // With several users of the same name, the first listed one is taken.
    for (const UserProfile &user : users) {
        if (text::trim(user.fullName).toLower() == name)
            return user.id;
    }
    return std::nullopt;
}

bool isNotFoundError(const QString &message)
{
    const QString lower = message.toLower();
    return lower.contains(QLatin1String("not found")) || lower.contains(QStringLiteral("ikke funnet"));
}

} // namespace vek::solowork
