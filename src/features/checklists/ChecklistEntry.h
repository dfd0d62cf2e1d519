#pragma once

// Reading a stored work-permit checklist entry: strict flags, texts of its "extra_fields", the
// default issuer and the two-part times of day with their choice lists. Also what the checklist
// pages share around it: reading their route argument, the lists they write back and closing.

#include "json/Json.h"
#include "models/ChecklistArgs.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <string>

namespace vek::checklists {

// True only for the JSON flag true under that key (the text "true", 1 or null count as false).
bool isTrue(const Json &object, const char *key);

// The object under that key, or an empty object when it is missing or no object.
Json objectOf(const Json &object, const char *key);

// The text under that key; an empty text when missing or no text.
QString textOf(const Json &object, const char *key);

// The value under that key in its text form (numbers and flags as written); an empty text when
// missing or null.
QString anyTextOf(const Json &object, const char *key);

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
    // "HH:MM", as stored.
    QString text() const { return hour + QLatin1Char(':') + minute; }
};

// A stored time of day split at ":"; a part that is not one of its choices becomes "00", and
// further segments are ignored ("7:30" gives 00:30, "07:32" gives 07:00, "12:30:45" gives 12:30).
TimeParts parseTimeParts(const std::optional<QString> &stored);
// The time stored under that key of the extra fields (any value that is no text counts as none).
TimeParts timePartsOf(const Json &extraFields, const char *key);

// Whether the value is one of the hour (hourPart true) or minute choices.
bool isTimeChoice(bool hourPart, const QString &value);
// The hour (hourPart true) or minute of "valid_from" (from) or "valid_to" (to); none for any other key.
QString *validityPart(TimeParts &from, TimeParts &to, const QString &key, bool hourPart);

// "check_1", "check_2", ...: the key of the stored tick of the point at that index (from 0).
std::string checkKey(std::size_t index);
// The texts as a JSON list, in order.
Json textArray(const QStringList &texts);

// The flags as a JSON list, in order.
template<typename Flags>
Json flagArray(const Flags &flags)
{
    Json out = Json::array();
    for (bool value : flags)
        out.push_back(value);
    return out;
}

// The flags as a list for QML, in order.
template<typename Flags>
QVariantList flagList(const Flags &flags)
{
    QVariantList out;
    for (bool value : flags)
        out.append(value);
    return out;
}

// The arguments of a checklist page's route, when the argument is of that page's kind.
template<typename Args>
std::optional<ChecklistArgsBase> argsOf(const QVariant &argument)
{
    if (!argument.canConvert<Args>())
        return std::nullopt;
    return static_cast<ChecklistArgsBase>(argument.value<Args>());
}

// What a checklist page opens with: the heading and display name of its arguments (without any,
// "Sjekkliste" and the page's default name) and the stored entry they carry.
struct Opening
{
    QString heading;
    QString displayName;
    // An object; empty when no entry (or one that is no object) was given.
    Json entry = Json::object();
    bool hasEntry = false;
};
Opening openingOf(const std::optional<ChecklistArgsBase> &args, const QString &defaultDisplayName);

// Closes the page of that state with the entry as its result (through the page's navigator).
void closeWithEntry(QObject *state, const Json &entry);

} // namespace vek::checklists
