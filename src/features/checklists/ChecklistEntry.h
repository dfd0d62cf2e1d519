#pragma once

// Reading a stored work-permit checklist entry: strict flags, texts of its "extra_fields", the
// default issuer and the two-part times of day with their choice lists.

#include "json/Json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vek::checklists {

// True only for the JSON flag true under that key (the text "true", 1 or null count as false).
bool isTrue(const Json &object, const char *key);

// The object under that key, or an empty object when it is missing or no object.
Json objectOf(const Json &object, const char *key);

// The text under that key; an empty text when missing or no text.
QString textOf(const Json &object, const char *key);

// The signed-in user's full name, trimmed; empty when nobody is signed in.
QString defaultIssuedBy();

// The stored issuer when the key holds a value (an empty text stays empty), else the default issuer.
QString issuedByOf(const Json &extraFields);

// "00" to "23", and "00", "05", ... "55".
const QStringList &hourChoices();
const QStringList &minuteChoices();

struct TimeParts
{
    QString hour = QStringLiteral("00");
    QString minute = QStringLiteral("00");
    friend bool operator==(const TimeParts &, const TimeParts &) = default;
};

// A stored time of day split at ":"; a part that is not one of its choices becomes "00", and
// further segments are ignored ("7:30" gives 00:30, "07:32" gives 07:00, "12:30:45" gives 12:30).
TimeParts parseTimeParts(const std::optional<QString> &stored);
// The time stored under that key of the extra fields (any value that is no text counts as none).
TimeParts timePartsOf(const Json &extraFields, const char *key);

} // namespace vek::checklists
