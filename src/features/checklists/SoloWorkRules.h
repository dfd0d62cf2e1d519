#pragma once

// Pure rules of the solo-work checklist and its monitoring: the comparison form of a checklist's
// display name and which server session belongs to a checklist, the check-in intervals, the overdue
// rule, the texts of the status box and the contact search.

#include "json/Json.h"
#include "models/SoloWorkNames.h"
#include "models/SoloWorkSession.h"
#include "models/UserProfile.h"
#include "time/DateTime.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace vek::solowork {

// 60, 120, 180 and 240 minutes.
const QList<std::int64_t> &checkInIntervals();
// 60 or less gives 60, up to 120 gives 120, up to 180 gives 180, more gives 240.
std::int64_t fitCheckInInterval(std::int64_t minutes);
// A stored interval: an integer as it is, anything else read from its text form; a missing or
// unreadable value gives 60. Then fitted to the list.
std::int64_t coerceCheckInInterval(const Json *value);
// "1 time", "2 timer", ...
QString formatCheckInInterval(std::int64_t minutes);
// dd.MM.yyyy HH:mm in local time, or "Ikke registrert ennå".
QString formatDateTime(const std::optional<DateTime> &time);

// Active, with a last check-in, and at least the interval in whole minutes has passed since it.
bool isMonitoringOverdue(bool active, const std::optional<DateTime> &lastCheckInAt, std::int64_t intervalMinutes,
                         const DateTime &now);

// The wait until an active session turns overdue, in whole milliseconds rounded up and at most a
// day (a timer cannot wait much longer; a check-in dated far ahead by a wrong clock is simply looked
// at again then); none when it never turns overdue on its own or already is.
std::optional<std::int64_t> millisecondsUntilOverdue(bool active, const std::optional<DateTime> &lastCheckInAt,
                                                     std::int64_t intervalMinutes, const DateTime &now);

// The contact search: the query (trimmed, lower-cased) is found anywhere in the full name, a blank
// and the e-mail, ignoring case; an empty query keeps everyone.
QList<UserProfile> filterContacts(const QList<UserProfile> &users, const QString &query);

// The listed user that stands for the chosen contact: by id, else by full name (trimmed, ignoring
// case) when a name is stored.
std::optional<std::int64_t> resolveSelectedContactUserId(const QList<UserProfile> &users,
                                                         std::optional<std::int64_t> contactUserId,
                                                         const QString &contactUserName);

// The server's answer that the session is unknown under the job and checklist.
bool isNotFoundError(const QString &message);

} // namespace vek::solowork
