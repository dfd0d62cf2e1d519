#pragma once

// The work-permit checklist entries of a job state: the seven templates and their pages, the new
// entry, the saved test and how a checklist page's answer is merged into its entry. Entries are
// ordered JSON objects found by their "display_name".

#include "json/Json.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace vek::checklist {

// The seven template names, in the picker's order.
const QStringList &templateNames();
QString defaultWorkType();

// The route of a template's page ("" for a name that has none; exact, case-sensitive).
QString routeFor(const QString &baseName);
// The display name used for an entry that has none: the base name and " - 1".
QString defaultDisplayName(const QString &baseName);

// The route argument of the template's page, or an invalid QVariant for a name that has no page. The
// solo-work page also gets the names of the job's other solo-work checklists.
QVariant routeArgument(const QString &baseName, const QString &displayName, const Json &entry, std::int64_t jobId,
                       const QStringList &otherSoloWorkNames = {});

// The name of a new entry of that template: the count of its entries plus one; when an entry
// already carries that name (after a removal), the next free number.
QString nextDisplayName(const Json &entries, const QString &baseName);
// A new entry of the template, stamped with createdAt.
Json newEntry(const QString &baseName, const QString &displayName, const QString &createdAt);

// Counts as saved: "saved" or "completed" true, a filled extra field, or a ticked check.
bool isChecklistSaved(const Json &entry);

// The map a checklist page gave back when it closed, or none when it gave back anything else.
std::optional<Json> returnedMap(const QVariant &result);

// The returned map made ready for merging: "completed" true only for the flag true, "saved" its
// opposite.
Json normalizedReturn(Json returned);

// Every entry whose "display_name" equals that of the opened entry gets the returned pairs laid
// over its own. An approved entry keeps the completion time it was given back or already held
// (either spelling) and is stamped with now only when it has none; an entry that is not approved
// loses both spellings of the time.
Json mergeReturn(const Json &entries, const Json &openedEntry, const Json &normalized, const QString &now);

// The entries without those of that display name (an entry without a text name counts as "").
Json withoutDisplayName(const Json &entries, const QString &displayName);

// Text of a JSON value that is a string, else none.
std::optional<QString> stringValue(const Json &object, const char *key);

} // namespace vek::checklist
