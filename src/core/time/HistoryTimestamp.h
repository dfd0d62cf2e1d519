#pragma once

#include "time/DateTime.h"

#include <QString>

#include <optional>

namespace vek {

// Reads a timestamp of the job lists and the history pages: after trimming, an ISO-8601 text (UTC
// when it carries a zone, else local time), or dd.MM.yyyy with an optional HH:mm or HH:mm:ss as local
// time, where parts out of range roll over as the calendar does (month 13 is January of the next
// year). An empty or unreadable text gives nothing. Never throws.
std::optional<DateTime> tryParseHistoryTimestamp(const QString &text);

} // namespace vek
