#pragma once

// The generator's saved work: one JSON object kept in a file of the signed-in account and, as a
// copy, in the user's preferences on the server. Readers of a loaded object, the file's place and
// its reading and writing, and the rules that turn saved ABRA entries and server defaults into
// page values.

#include "VekGeneratorDocuments.h"

#include "json/Json.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace vek::generator {

// A map is taken as it is; anything else (missing, null, a list, a text) gives an empty map.
Json stateMap(const Json &value);
Json stateMap(const Json &object, const char *key);
// The value under the key in its text form; missing or null gives an empty text.
QString stateString(const Json &object, const char *key);
// The integer a value's text form stands for ("17" and 17 alike); nothing otherwise.
std::optional<std::int64_t> stateInteger(const Json &value);

// The file of the account signed in to that server: inside the application support folder, a
// folder per server address and user id, file "vek_generator_state.json". Another account on the
// same computer never reads it.
QString localGeneratorStateFile(const QString &serverAddress, std::int64_t userId);
// The file's object; a missing, unreadable, oversized, too deeply nested or undecodable file, or
// one that holds no object, gives an empty map. Reads a file from outside: call it off the
// window's thread (the page runs it on the reader pool).
Json readLocalGeneratorState(const QString &path);

// What the page reads of a saved object, and no more: per document at most kMaxSavedOtherRisks
// other risks and kMaxSavedAbras ABRAs (each id once, the first entry of an id kept) of at most
// kMaxSavedPointIds points; only the footer's, the filters' and the table's own keys. An empty
// map stays empty; any other object gives a non-empty one. Stops (office::checkReadGoing) when
// the read that runs it is stopped.
inline constexpr qsizetype kMaxSavedOtherRisks = 200;
inline constexpr qsizetype kMaxSavedAbras = 100;
inline constexpr qsizetype kMaxSavedPointIds = 2000;
Json boundedSavedState(const Json &state, const QList<VekGeneratorDocument> &documents);
// Writes the object as compact UTF-8 JSON, replacing the file as a whole only once the new
// content is complete; throws std::runtime_error when it cannot.
void writeLocalGeneratorState(const QString &path, const Json &state);

// One saved ABRA selection: the ABRA's id and the ids of its selected points, in saved order,
// each once (elements that are no integer dropped; at most kMaxSavedPointIds).
struct SavedAbraSelection
{
    std::int64_t id = 0;
    QList<std::int64_t> selectedItemIds;
};
// The entries of one document's saved ABRA array (an empty list for anything but an array);
// entries without an integer id are skipped, and so are later entries of an id already taken;
// at most kMaxSavedAbras.
QList<SavedAbraSelection> savedAbraSelections(const Json &documentAbras, const QString &documentKey);

// Whether a server default may replace a field's text: the trimmed text is empty, or the table's
// default is not empty and equals it after trimming.
bool defaultMayReplace(const QString &current, const QString &tableDefault);

} // namespace vek::generator
