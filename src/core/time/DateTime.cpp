/*
 * DateTime keeps one instant as signed microseconds since the Unix epoch, plus a flag for whether
 * it is shown as UTC or local time. Calendar parts are converted with the day-count routines in
 * the anonymous namespace, using floor division so that instants before 1970 split correctly.
 * Building a local time from its parts turns wall time into an instant, by a quick offset check
 * through localtime_r where the zone is steady and through Qt otherwise. Reading parts goes the
 * other way, adding the local offset at the instant. parseIso and toIso translate to and from
 * ISO-8601 text on top of fromParts and parts.
 */
#include "time/DateTime.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <ctime>

namespace vek {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    // C++ division truncates toward zero; this rounds toward minus infinity instead, so
    // floorDiv(-1, 1000) is -1 rather than 0.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::int64_t floorMod(std::int64_t a, std::int64_t b)
{
    return a - floorDiv(a, b) * b;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d)
{
    // Years are counted from March, so January and February belong to the previous year. For
    // 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and the result is 584388 +
    // 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, int &year, int &month, int &day)
{
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = yoe + era * 400;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(y + (month <= 2));
}

// Offset of local time from UTC, in seconds, at the given UTC instant.
std::int64_t localOffsetAtUtc(std::int64_t utcMicros)
{
    // The offset is taken at the instant rounded down to milliseconds, because QDateTime has no
    // finer precision.
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(floorDiv(utcMicros, 1000), Qt::UTC);
    return utc.toLocalTime().offsetFromUtc();
}

} // namespace

DateTime DateTime::fromMicrosecondsSinceEpoch(std::int64_t micros, bool utc)
{
    DateTime value;
    value.m_micros = micros;
    value.m_utc = utc;
    return value;
}

DateTime DateTime::nowUtc()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return fromMicrosecondsSinceEpoch(now.toMSecsSinceEpoch() * 1000, true);
}

DateTime DateTime::nowLocal()
{
    return nowUtc().toLocal();
}

DateTime DateTime::fromQDateTime(const QDateTime &value)
{
    return fromMicrosecondsSinceEpoch(value.toMSecsSinceEpoch() * 1000, value.timeSpec() == Qt::UTC);
}

DateTime DateTime::fromParts(bool utc, std::int64_t year, std::int64_t month, std::int64_t day,
                             std::int64_t hour, std::int64_t minute, std::int64_t second,
                             std::int64_t millisecond, std::int64_t microsecond)
{
    // Out-of-range months carry into the year: month 13 of 2023 gives 2024-01, and month 0 gives
    // the previous December.
    const std::int64_t y = year + floorDiv(month - 1, 12);
    const std::int64_t m = floorMod(month - 1, 12) + 1;
    // Days, hours and the other fields are added as plain offsets, so day 0 lands on the last day
    // of the previous month and hour 25 on the next day.
    const std::int64_t days = daysFromCivil(y, m, 1) + (day - 1);
    const std::int64_t wall = days * kMicrosPerDay
                              + ((hour * 60 + minute) * 60 + second) * kMicrosPerSecond
                              + millisecond * 1000 + microsecond;
    if (utc)
        return fromMicrosecondsSinceEpoch(wall, true);

    if (const auto fast = localWallToInstantFast(wall))
        return fromMicrosecondsSinceEpoch(*fast, false);
    return fromMicrosecondsSinceEpoch(localWallToInstantWithQt(wall), false);
}

std::int64_t DateTime::localWallToInstantWithQt(std::int64_t wall)
{
    // Wall-clock local time to an instant: resolve through Qt's local-time rules at millisecond
    // precision and carry the microseconds over unchanged.
    const std::int64_t wallDays = floorDiv(wall, kMicrosPerDay);
    const std::int64_t inDay = floorMod(wall, kMicrosPerDay);
    int yy, mm, dd;
    civilFromDays(wallDays, yy, mm, dd);
    const int msOfDay = int(inDay / 1000);
    const QDateTime local(QDate(yy, mm, dd), QTime::fromMSecsSinceStartOfDay(msOfDay), Qt::LocalTime);
    if (local.isValid())
        return local.toMSecsSinceEpoch() * 1000 + inDay % 1000;
    // Outside what Qt can represent: assume the current offset.
    const std::int64_t offset = localOffsetAtUtc(wall);
    return wall - offset * kMicrosPerSecond;
}

std::optional<std::int64_t> DateTime::localWallToInstantFast(std::int64_t wall)
{
#ifdef Q_OS_UNIX
    // Qt resolves a local wall time through mktime(), and glibc's mktime() looks at the zone file
    // on disk on every call (a stat() each), which made ordering a few thousand jobs slow. Away
    // from any change of the zone's offset the answer is simply wall - offset, and the offset can
    // be read with localtime_r() (no file access). Within a day of a change (the hour that does
    // not exist or comes twice) the Qt route decides, as before.
    constexpr std::int64_t kFrom = 31536000LL * kMicrosPerSecond;  // 1971-01-01
    constexpr std::int64_t kUntil = 2145916800LL * kMicrosPerSecond; // 2038-01-01
    // Outside this window, time_t may not hold the seconds, so the Qt route is used.
    if (wall < kFrom || wall >= kUntil)
        return std::nullopt;
    const auto offsetAt = [](std::int64_t seconds) -> std::optional<long> {
        const time_t t = time_t(seconds);
        struct tm local;
        if (!::localtime_r(&t, &local))
            return std::nullopt;
        return local.tm_gmtoff;
    };
    const std::int64_t wallSeconds = floorDiv(wall, kMicrosPerSecond);
    const auto here = offsetAt(wallSeconds);
    const auto before = offsetAt(wallSeconds - 2 * 86400);
    const auto after = offsetAt(wallSeconds + 2 * 86400);
    // The offset is sampled at wall taken as UTC and two days on either side. If all three agree,
    // the true instant, which lies within a day of wall, has that offset too: wall 12:00 at +3600
    // gives 11:00 UTC.
    if (!here || !before || !after || *here != *before || *here != *after)
        return std::nullopt;
    return wall - std::int64_t(*here) * kMicrosPerSecond;
#else
    Q_UNUSED(wall);
    return std::nullopt;
#endif
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second,
                         int millisecond, int microsecond)
{
    return fromParts(false, year, month, day, hour, minute, second, millisecond, microsecond);
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second,
                       int millisecond, int microsecond)
{
    return fromParts(true, year, month, day, hour, minute, second, millisecond, microsecond);
}

DateTime::Parts DateTime::parts() const
{
    // A local value's wall time is the instant plus the offset in force at that instant.
    const std::int64_t wall = m_utc ? m_micros : m_micros + localOffsetAtUtc(m_micros) * kMicrosPerSecond;
    const std::int64_t days = floorDiv(wall, kMicrosPerDay);
    // Floor modulo keeps the time of day non-negative: micros -1 gives day -1 and rest
    // 86399999999, that is 1969-12-31 23:59:59.999999.
    std::int64_t rest = floorMod(wall, kMicrosPerDay);
    Parts p{};
    civilFromDays(days, p.year, p.month, p.day);
    p.microsecond = int(rest % 1000);
    rest /= 1000;
    p.millisecond = int(rest % 1000);
    rest /= 1000;
    p.second = int(rest % 60);
    rest /= 60;
    p.minute = int(rest % 60);
    p.hour = int(rest / 60);
    return p;
}

int DateTime::year() const { return parts().year; }
int DateTime::month() const { return parts().month; }
int DateTime::day() const { return parts().day; }
int DateTime::hour() const { return parts().hour; }
int DateTime::minute() const { return parts().minute; }
int DateTime::second() const { return parts().second; }
int DateTime::millisecond() const { return parts().millisecond; }
int DateTime::microsecond() const { return parts().microsecond; }

std::int64_t DateTime::millisecondsSinceEpoch() const
{
    return floorDiv(m_micros, 1000);
}

QDateTime DateTime::toQDateTime() const
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), Qt::UTC);
    return m_utc ? utc : utc.toLocalTime();
}

QString DateTime::format(const QString &pattern) const
{
    return toQDateTime().toString(pattern);
}

QString DateTime::toIso() const
{
    const Parts p = parts();
    QString year;
    // Years outside ±9999 take a sign and six digits, so 12345 becomes "+012345".
    if (p.year >= -9999 && p.year <= 9999)
        year = (p.year < 0 ? QStringLiteral("-") : QString()) + QString::number(std::abs(p.year)).rightJustified(4, u'0');
    else
        year = (p.year < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(std::abs(p.year)).rightJustified(6, u'0');
    auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
    auto three = [](int v) { return QString::number(v).rightJustified(3, u'0'); };
    QString text = year + u'-' + two(p.month) + u'-' + two(p.day) + u'T' + two(p.hour) + u':'
                   + two(p.minute) + u':' + two(p.second) + u'.' + three(p.millisecond);
    // Microseconds are appended only when nonzero: ".123" rather than ".123000".
    if (p.microsecond != 0)
        text += three(p.microsecond);
    // Local values carry no offset in the text, only UTC ones carry "Z".
    if (m_utc)
        text += u'Z';
    return text;
}

std::optional<DateTime> DateTime::parseIso(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        "^([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2})"
        "(?:[ T]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?"
        "( ?[zZ]| ?([-+])([0-9]{2})(?::?([0-9]{2}))?)?)?\\z"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    auto num = [&](int group) -> std::int64_t {
        const QString s = m.captured(group);
        return s.isEmpty() ? 0 : s.toLongLong();
    };
    const std::int64_t year = num(1);
    std::int64_t fractionMicros = 0;
    if (m.hasCaptured(7)) {
        const QString fraction = m.captured(7);
        // The fraction is right-padded or cut to six digits: ".5" gives 500000 µs, and digits
        // after the sixth are dropped.
        for (int i = 0; i < 6; ++i) {
            fractionMicros *= 10;
            if (i < fraction.size())
                fractionMicros += fraction.at(i).unicode() - u'0';
        }
    }
    // Group 8 holds either "Z" or a numeric offset; either one makes the value UTC, and without it
    // the fields are read as local wall time.
    const bool hasZone = m.hasCaptured(8) && !m.captured(8).isEmpty();
    std::int64_t minute = num(5);
    if (hasZone && m.hasCaptured(9) && !m.captured(9).isEmpty()) {
        const std::int64_t sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
        const std::int64_t offsetMinutes = num(10) * 60 + num(11);
        // Subtracting the offset moves the wall time to UTC: "10:00+02:00" gives minute -120,
        // which fromParts folds into 08:00.
        minute -= sign * offsetMinutes;
    }
    // Keep within a range every calendar routine here handles (Dart's ±100,000,000 days).
    if (year > 275759 || year < -271820)
        return std::nullopt;
    const DateTime value = fromParts(hasZone, year, num(2), num(3), num(4), minute, num(6),
                                     fractionMicros / 1000, fractionMicros % 1000);
    constexpr std::int64_t kLimit = 8'640'000'000'000'000LL;
    if (value.m_micros > kLimit || value.m_micros < -kLimit)
        return std::nullopt;
    return value;
}

} // namespace vek
