/*
 * Small helpers shared by checklist pages. Readers pull a bool, object or text out of a JSON value
 * and fall back to false, an empty object or empty text when the value is not an object or the key
 * is missing or of another type. Others give the hour and minute choices of the time pickers,
 * parse stored "HH:MM" texts into those choices, name the extra-field keys, and open and close a
 * page with an entry.
 */
#include "ChecklistEntry.h"

#include "Navigator.h"
#include "json/JsonDocumentValue.h"
#include "services/auth/AuthSession.h"
#include "text/Text.h"

namespace vek::checklists {

// True only for a real JSON boolean true; a string "true" or the number 1 gives false.
bool isTrue(const Json &object, const char *key)
{
    if (!object.is_object())
        return false;
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

Json objectOf(const Json &object, const char *key)
{
    if (!object.is_object())
        return Json::object();
    const auto it = object.find(key);
    return it != object.end() && it->is_object() ? *it : Json::object();
}

QString textOf(const Json &object, const char *key)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return json::toQString(it->get_ref<const std::string &>());
}

QString anyTextOf(const Json &object, const char *key)
{
    return object.is_object() ? json::readAnyAsText(object, key) : QString();
}

QString defaultIssuedBy()
{
    const std::optional<UserProfile> &user = AuthSession::currentUser();
    return user ? text::trim(user->fullName) : QString();
}

// A missing or null issued_by falls back to the signed-in user's trimmed full name, or to empty
// text when no user is set.
QString issuedByOf(const Json &extraFields)
{
    const auto it = extraFields.is_object() ? extraFields.find("issued_by") : Json::const_iterator();
    if (!extraFields.is_object() || it == extraFields.end() || it->is_null())
        return defaultIssuedBy();
    // A value that is no text is still a value: the issuer was set, so no default is put in.
    return it->is_string() ? json::toQString(it->get_ref<const std::string &>()) : json::anyAsText(*it);
}

// "00" to "23", built once on first use.
const QStringList &hourChoices()
{
    static const QStringList hours = [] {
        QStringList out;
        for (int h = 0; h < 24; ++h)
            out.append(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')));
        return out;
    }();
    return hours;
}

// Five-minute steps, "00", "05" up to "55": twelve entries.
const QStringList &minuteChoices()
{
    static const QStringList minutes = [] {
        QStringList out;
        for (int m = 0; m < 60; m += 5)
            out.append(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
        return out;
    }();
    return minutes;
}

// Each part is kept only if it exactly matches a choice. "07:30" gives both parts, "7:30" no hour,
// and "07:32" no minute; parts not set keep their TimeParts defaults. Empty input splits into one
// empty segment, so at(0) is always valid.
TimeParts parseTimeParts(const std::optional<QString> &stored)
{
    const QStringList segments = text::trim(stored.value_or(QString())).split(QLatin1Char(':'));
    TimeParts parts;
    if (hourChoices().contains(segments.at(0)))
        parts.hour = segments.at(0);
    if (segments.size() >= 2 && minuteChoices().contains(segments.at(1)))
        parts.minute = segments.at(1);
    return parts;
}

TimeParts timePartsOf(const Json &extraFields, const char *key)
{
    // A value that is not a string is treated as absent.
    const auto it = extraFields.is_object() ? extraFields.find(key) : Json::const_iterator();
    if (!extraFields.is_object() || it == extraFields.end() || !it->is_string())
        return parseTimeParts(std::nullopt);
    return parseTimeParts(json::toQString(it->get_ref<const std::string &>()));
}

bool isTimeChoice(bool hourPart, const QString &value)
{
    return (hourPart ? hourChoices() : minuteChoices()).contains(value);
}

// Gives a pointer into from or to for valid_from or valid_to, for the caller to write through, and
// null for any other key.
QString *validityPart(TimeParts &from, TimeParts &to, const QString &key, bool hourPart)
{
    TimeParts *parts = key == QLatin1String("valid_from") ? &from
        : key == QLatin1String("valid_to")                ? &to
                                                          : nullptr;
    if (!parts)
        return nullptr;
    return hourPart ? &parts->hour : &parts->minute;
}

// One-based: index 0 gives "check_1".
std::string checkKey(std::size_t index)
{
    return "check_" + std::to_string(index + 1);
}

Json textArray(const QStringList &texts)
{
    Json out = Json::array();
    for (const QString &t : texts)
        out.push_back(json::toStd(t));
    return out;
}

// Without args: heading "Sjekkliste", the given default name and no entry. An entry that is not a
// JSON object also counts as none.
Opening openingOf(const std::optional<ChecklistArgsBase> &args, const QString &defaultDisplayName)
{
    Opening out;
    out.heading = args ? args->baseName : QStringLiteral("Sjekkliste");
    out.displayName = args ? args->displayName : defaultDisplayName;
    out.hasEntry = args && args->entry.is_object();
    if (out.hasEntry)
        out.entry = args->entry;
    return out;
}

// The pop result is the entry wrapped in a JsonDocumentValue.
void closeWithEntry(QObject *state, const Json &entry)
{
    // Only the page's own close: never the page of another route on top of it.
    if (Navigator *navigator = OwnPage(state).navigatorIfCurrent())
        navigator->pop(QVariant::fromValue(JsonDocumentValue{entry}));
}

} // namespace vek::checklists
