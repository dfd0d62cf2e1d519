#pragma once

// A point in time with microsecond precision that remembers whether it is held as UTC or as local
// time. Parsing and ISO formatting follow the server's conventions: local stamps carry no zone,
// three digits of milliseconds, and three more of microseconds only when those are not zero.

#include <QDateTime>
#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

namespace vek {

class DateTime
{
public:
    // The start of the epoch held as UTC.
    DateTime() = default;

    static DateTime fromMicrosecondsSinceEpoch(std::int64_t micros, bool utc);
    static DateTime nowLocal();
    static DateTime nowUtc();
    static DateTime epochLocal() { return fromMicrosecondsSinceEpoch(0, false); }
    // Components out of range roll over as the calendar does (month 13 is January of the next year).
    static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                          int second = 0, int millisecond = 0, int microsecond = 0);
    static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                        int second = 0, int millisecond = 0, int microsecond = 0);
    static DateTime fromQDateTime(const QDateTime &value);

    // ISO-8601: a date (yyyy-MM-dd or yyyyMMdd), optionally a time after "T" or a blank
    // (HH, HH:mm, HH:mm:ss, with an optional fraction after "." or ","), optionally "Z" or an offset.
    // With a zone the result is UTC, otherwise local. No trimming; nothing else is accepted.
    static std::optional<DateTime> parseIso(const QString &text);

    // yyyy-MM-ddTHH:mm:ss.mmm[uuu][Z]
    QString toIso() const;
    // QDateTime-style pattern, in this value's own zone (dd.MM.yyyy HH:mm and the like).
    QString format(const QString &pattern) const;

    bool isUtc() const { return m_utc; }
    std::int64_t microsecondsSinceEpoch() const { return m_micros; }
    std::int64_t millisecondsSinceEpoch() const;
    DateTime toLocal() const { return fromMicrosecondsSinceEpoch(m_micros, false); }
    DateTime toUtc() const { return fromMicrosecondsSinceEpoch(m_micros, true); }
    QDateTime toQDateTime() const;

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;
    int microsecond() const;

    DateTime addMicroseconds(std::int64_t micros) const { return fromMicrosecondsSinceEpoch(m_micros + micros, m_utc); }

    // Instants compare regardless of the zone they are held in.
    friend bool operator==(const DateTime &a, const DateTime &b) { return a.m_micros == b.m_micros && a.m_utc == b.m_utc; }
    friend std::strong_ordering operator<=>(const DateTime &a, const DateTime &b) { return a.m_micros <=> b.m_micros; }
    bool isSameMoment(const DateTime &other) const { return m_micros == other.m_micros; }

    // Microseconds of a local wall-clock time (as if it were UTC) to the instant: through Qt's
    // local-time rules (slow: a file check per call), and the quick way that answers only where
    // no change of the local offset lies within two days (else none). Public for tests.
    static std::int64_t localWallToInstantWithQt(std::int64_t wallMicros);
    static std::optional<std::int64_t> localWallToInstantFast(std::int64_t wallMicros);

private:
    struct Parts
    {
        int year, month, day, hour, minute, second, millisecond, microsecond;
    };
    Parts parts() const;
    static DateTime fromParts(bool utc, std::int64_t year, std::int64_t month, std::int64_t day,
                              std::int64_t hour, std::int64_t minute, std::int64_t second,
                              std::int64_t millisecond, std::int64_t microsecond);

    std::int64_t m_micros = 0;
    bool m_utc = true;
};

} // namespace vek
