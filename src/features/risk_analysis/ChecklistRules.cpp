/*
 * Holds the seven checklist templates and the operations on a job state's JSON array of checklist
 * entries. A new entry gets its name from nextDisplayName and its body from newEntry. routeFor and
 * routeArgument then open the template's page with a typed argument. When the page closes,
 * returnedMap extracts its answer, normalizedReturn fixes the flags, and mergeReturn lays the
 * answer over the entries sharing the opened entry's display_name and settles the completion time.
 * isChecklistSaved and withoutDisplayName read and prune the array. Array elements that are not
 * objects are copied through unchanged where the array is rebuilt.
 */
#include "ChecklistRules.h"

#include "json/JsonDocumentValue.h"
#include "models/ChecklistArgs.h"
#include "text/Text.h"

#include <QJSValue>
#include <QVariantMap>

namespace vek::checklist {

namespace {

// name is UTF-8 text (some names contain "ø") and is compared after conversion; route is plain
// ASCII read as Latin-1.
struct Template
{
    const char *name;
    const char *route;
};

// The base names as stored in job states, with the pages that fill them in.
constexpr Template kTemplates[] = {
    {"Arbeid i Høyden", "/checklists/height-work"},     {"Løfteoperasjoner", "/checklists/lift-operations"},
    {"Alenearbeid", "/checklists/solo-work"},           {"Varmearbeider", "/checklists/hot-work"},
    {"Confined Space", "/checklists/confined-space"},   {"Elektrisk Arbeid", "/checklists/electrical-work"},
    {"Stop Take 5", "/checklists/stop-take-5"},
};

// Only entries that are objects with a string display_name can match; every other element is
// skipped.
bool hasDisplayName(const Json &entries, const std::string &name)
{
    for (const Json &entry : entries) {
        if (entry.is_object()) {
            const auto it = entry.find("display_name");
            if (it != entry.end() && it->is_string() && it->get_ref<const std::string &>() == name)
                return true;
        }
    }
    return false;
}

// Fills the four fields shared by the argument types. Solo work is handled separately because it
// stores the entry under payload and also carries the other solo-work names.
template<typename Args>
QVariant argsOf(const QString &baseName, const QString &displayName, const Json &entry, std::int64_t jobId)
{
    Args args;
    args.jobId = jobId;
    args.baseName = baseName;
    args.displayName = displayName;
    args.entry = entry;
    return QVariant::fromValue(args);
}

} // namespace

const QStringList &templateNames()
{
    // Built once on first use; a function-local static is initialised once even with concurrent
    // callers, and the order follows kTemplates.
    static const QStringList names = [] {
        QStringList out;
        for (const Template &t : kTemplates)
            out.append(QString::fromUtf8(t.name));
        return out;
    }();
    return names;
}

QString defaultWorkType()
{
    // The first template in kTemplates order.
    return templateNames().first();
}

QString routeFor(const QString &baseName)
{
    // An exact, case-sensitive compare; a name that is not found gives an empty route.
    for (const Template &t : kTemplates) {
        if (baseName == QString::fromUtf8(t.name))
            return QString::fromLatin1(t.route);
    }
    return {};
}

QString defaultDisplayName(const QString &baseName)
{
    return baseName + QStringLiteral(" - 1");
}

QVariant routeArgument(const QString &baseName, const QString &displayName, const Json &entry, std::int64_t jobId,
                       const QStringList &otherSoloWorkNames)
{
    // Dispatches on the route rather than the name, so an unknown name (empty route) falls through
    // to the invalid QVariant.
    const QString route = routeFor(baseName);
    if (route == QLatin1String("/checklists/height-work"))
        return argsOf<HeightWorkChecklistArgs>(baseName, displayName, entry, jobId);
    if (route == QLatin1String("/checklists/lift-operations"))
        return argsOf<LiftOperationsChecklistArgs>(baseName, displayName, entry, jobId);
    if (route == QLatin1String("/checklists/hot-work"))
        return argsOf<HotWorkChecklistArgs>(baseName, displayName, entry, jobId);
    if (route == QLatin1String("/checklists/confined-space"))
        return argsOf<ConfinedSpaceChecklistArgs>(baseName, displayName, entry, jobId);
    if (route == QLatin1String("/checklists/electrical-work"))
        return argsOf<ElectricalWorkChecklistArgs>(baseName, displayName, entry, jobId);
    if (route == QLatin1String("/checklists/stop-take-5"))
        return argsOf<StopTake5ChecklistArgs>(baseName, displayName, entry, jobId);
    if (route == QLatin1String("/checklists/solo-work")) {
        SoloWorkChecklistArgs args;
        args.jobId = jobId;
        args.baseName = baseName;
        args.displayName = displayName;
        args.payload = entry;
        args.otherChecklistNames = otherSoloWorkNames;
        return QVariant::fromValue(args);
    }
    return {};
}

QString nextDisplayName(const Json &entries, const QString &baseName)
{
    const std::string base = json::toStd(baseName);
    // Counts entries whose base_name equals the template's. Example: with "Alenearbeid - 1" and
    // "Alenearbeid - 3" left after "- 2" was removed, the count is 2, "- 3" is taken, and the
    // result is "Alenearbeid - 4".
    int count = 0;
    for (const Json &entry : entries) {
        if (!entry.is_object())
            continue;
        const auto it = entry.find("base_name");
        if (it != entry.end() && it->is_string() && it->get_ref<const std::string &>() == base)
            ++count;
    }
    // Entries are found by their display name, so a number still in use after a removal is
    // skipped.
    int number = count + 1;
    // Ends because the entries are finite, so some number is always free.
    while (hasDisplayName(entries, base + " - " + std::to_string(number)))
        ++number;
    return baseName + QStringLiteral(" - ") + QString::number(number);
}

Json newEntry(const QString &baseName, const QString &displayName, const QString &createdAt)
{
    // The new entry starts unsaved and incomplete, with empty checks and extra fields and the
    // three fixed checks false.
    return Json{{"base_name", json::toStd(baseName)},
                {"display_name", json::toStd(displayName)},
                {"created_at", json::toStd(createdAt)},
                {"saved", false},
                {"completed", false},
                {"checks", Json::array()},
                {"extra_fields", Json::object()},
                {"check_1", false},
                {"check_2", false},
                {"check_3", false}};
}

bool isChecklistSaved(const Json &entry)
{
    if (!entry.is_object())
        return false;
    // Only a JSON boolean true counts; the string "true" or the number 1 does not.
    auto isTrue = [&](const char *key) {
        const auto it = entry.find(key);
        return it != entry.end() && it->is_boolean() && it->get<bool>();
    };
    if (isTrue("saved") || isTrue("completed"))
        return true;
    const auto extra = entry.find("extra_fields");
    if (extra != entry.end() && extra->is_object()) {
        // An extra field marks the entry saved when it is non-blank text, a non-empty array or
        // true; numbers, objects and null never do.
        for (const Json &value : *extra) {
            if (value.is_string() && !text::isBlank(json::toQString(value.get_ref<const std::string &>())))
                return true;
            if (value.is_array() && !value.empty())
                return true;
            if (value.is_boolean() && value.get<bool>())
                return true;
        }
    }
    const auto checks = entry.find("checks");
    if (checks != entry.end() && checks->is_array()) {
        for (const Json &value : *checks) {
            // Only boolean true elements in checks count.
            if (value.is_boolean() && value.get<bool>())
                return true;
        }
    }
    return false;
}

std::optional<Json> returnedMap(const QVariant &result)
{
    // A page with a C++ state hands back the ordered entry itself.
    if (result.metaType() == QMetaType::fromType<JsonDocumentValue>()) {
        const Json &map = result.value<JsonDocumentValue>().value;
        if (!map.is_object())
            return std::nullopt;
        return map;
    }
    // A QJSValue is unwrapped to a QVariant first; after that only a QVariantMap is accepted, and
    // lists or other map types give none.
    QVariant value = result;
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    if (value.metaType() != QMetaType::fromType<QVariantMap>())
        return std::nullopt;
    Json map = json::fromVariant(value);
    if (!map.is_object())
        return std::nullopt;
    return map;
}

Json normalizedReturn(Json returned)
{
    // A missing or non-boolean completed counts as false. saved is always overwritten with the
    // opposite, whatever the page sent.
    const auto completedIt = returned.find("completed");
    const bool completed = completedIt != returned.end() && completedIt->is_boolean() && completedIt->get<bool>();
    returned["completed"] = completed;
    returned["saved"] = !completed;
    return returned;
}

namespace {

// The completion time of an approved entry, judged on the merged entry: a time the page gave back,
// else one stored earlier, stays; only when neither holds a non-blank one is it stamped with now.
// An entry that is not approved loses both spellings of the time.
void settleCompletionTime(Json &merged, const QString &now)
{
    if (!(merged["completed"].is_boolean() && merged["completed"].get<bool>())) {
        merged.erase("completed_at");
        merged.erase("completedAt");
        return;
    }
    Json stamp;
    const auto at = merged.find("completed_at");
    // completed_at wins unless it is null; otherwise completedAt is used. A new stamp is written
    // only to completed_at.
    if (at != merged.end() && !at->is_null())
        stamp = *at;
    else if (const auto camel = merged.find("completedAt"); camel != merged.end())
        stamp = *camel;
    // A non-string stamp is turned into text before the blank test, so a number counts as a time
    // that is present.
    const bool blank = stamp.is_null()
        || text::isBlank(stamp.is_string() ? json::toQString(stamp.get_ref<const std::string &>())
                                           : json::anyAsText(stamp));
    if (blank)
        merged["completed_at"] = json::toStd(now);
}

} // namespace

Json mergeReturn(const Json &entries, const Json &openedEntry, const Json &normalized, const QString &now)
{
    // When the opened entry has no display_name this is null, and value() also yields null for
    // entries lacking the key, so the answer is merged into every unnamed entry.
    const Json name = openedEntry.is_object() ? openedEntry.value("display_name", Json()) : Json();
    Json out = Json::array();
    for (const Json &entry : entries) {
        if (entry.is_object() && entry.value("display_name", Json()) == name) {
            Json merged = entry;
            // Returned keys replace the stored ones; keys that only the stored entry has are kept.
            for (auto it = normalized.begin(); it != normalized.end(); ++it)
                merged[it.key()] = it.value();
            settleCompletionTime(merged, now);
            out.push_back(std::move(merged));
        } else {
            out.push_back(entry);
        }
    }
    return out;
}

Json withoutDisplayName(const Json &entries, const QString &displayName)
{
    // An entry without a name is removed by the empty name its row shows, so that it can be deleted.
    Json out = Json::array();
    for (const Json &entry : entries) {
        // A non-string or missing display_name compares as "", and elements that are not objects
        // are always kept.
        const bool match = entry.is_object() && stringValue(entry, "display_name").value_or(QString()) == displayName;
        if (!match)
            out.push_back(entry);
    }
    return out;
}

// Returns none for a non-object, a missing key or a value that is not a string.
std::optional<QString> stringValue(const Json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return json::toQString(it->get_ref<const std::string &>());
}

} // namespace vek::checklist
