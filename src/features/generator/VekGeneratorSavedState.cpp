/*
 * Turns a loosely typed saved JSON object into the bounded shape the generator page reads, and
 * stores such an object in a per-account file. A loaded object comes from readLocalGeneratorState
 * and goes through boundedSavedState, which keeps only known keys per table document and uses
 * savedAbraSelections for the ABRA lists. stateMap, stateString and stateInteger read values
 * without assuming their JSON types. writeLocalGeneratorState stores an object back, and the long
 * loops call office::checkReadGoing so that a stopped read is noticed early.
 */
#include "VekGeneratorSavedState.h"

#include "office/OfficeCancel.h"
#include "platform/AppFolders.h"
#include "text/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <stdexcept>

namespace vek::generator {

namespace {
// The saved object holds ids and typed texts; anything far larger is not ours.
constexpr qint64 kMaxStateBytes = 8 * 1024 * 1024;

// Only these footer and filter keys are copied by boundedSavedState; any other key in those maps
// is dropped.
const char *const kFooterKeys[] = {"project_name", "project_id", "external_doc_id", "customer", "document_id", "prepared"};
const char *const kFilterKeys[] = {"lbu", "lpg", "phase"};

// The named keys of a map that it has.
Json keysOf(const Json &map, const auto &keys)
{
    // Takes any range whose elements the JSON lookup accepts as keys: these arrays of C strings, a
    // list of std::string or an initializer list. A key missing from the map stays missing rather
    // than becoming null.
    Json out = Json::object();
    for (const auto &key : keys) {
        const auto it = map.find(key);
        if (it != map.end())
            out[key] = *it;
    }
    return out;
}

} // namespace

Json stateMap(const Json &value)
{
    return value.is_object() ? value : Json::object();
}

Json stateMap(const Json &object, const char *key)
{
    if (!object.is_object())
        return Json::object();
    const auto it = object.find(key);
    // A key whose value is not an object also gives an empty map, through the one-argument
    // overload.
    return it == object.end() ? Json::object() : stateMap(*it);
}

QString stateString(const Json &object, const char *key)
{
    return json::readAnyAsText(object, key);
}

std::optional<std::int64_t> stateInteger(const Json &value)
{
    // Only integers and texts are tried: a floating value such as 17.0 and a text such as "17a"
    // give nothing, while a text that toLongLong parses, like "17", gives 17.
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (!value.is_string())
        return std::nullopt;
    bool ok = false;
    const qlonglong parsed = json::toQString(value.get<std::string>()).toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(parsed) : std::nullopt;
}

QString localGeneratorStateFile(const QString &serverAddress, std::int64_t userId)
{
    return QDir(AppFolders::account(serverAddress, userId)).filePath(QStringLiteral("vek_generator_state.json"));
}

Json readLocalGeneratorState(const QString &path)
{
    QFile file(path);
    // The size check avoids opening a large file; the read below checks again because the file can
    // grow between the check and the read.
    if (path.isEmpty() || !QFileInfo(path).isFile() || QFileInfo(path).size() > kMaxStateBytes
        || !file.open(QIODevice::ReadOnly))
        return Json::object();
    // Reading one byte more than the limit is what tells content over the limit apart from content
    // exactly at it.
    const QByteArray bytes = file.read(kMaxStateBytes + 1);
    if (bytes.size() > kMaxStateBytes)
        return Json::object();
    const std::optional<Json> parsed = json::tryParse(bytes);
    return parsed ? stateMap(*parsed) : Json::object();
}

Json boundedSavedState(const Json &state, const QList<VekGeneratorDocument> &documents)
{
    if (!state.is_object() || state.empty())
        return Json::object();
    // Any non-empty object gives at least version, footer, filters and the per-document maps,
    // which is why the result is never empty.
    Json out{{"version", 1}};
    out["footer"] = keysOf(stateMap(state, "footer"), kFooterKeys);
    out["abra_filters"] = keysOf(stateMap(state, "abra_filters"), kFilterKeys);
    const Json used = stateMap(state, "used_documents");
    const Json fields = stateMap(state, "document_fields");
    const Json notes = stateMap(state, "document_notes");
    const Json risks = stateMap(state, "document_other_risks");
    const Json abras = stateMap(state, "document_abras");
    Json outUsed = Json::object(), outFields = Json::object(), outNotes = Json::object(),
         outRisks = Json::object(), outAbras = Json::object();
    for (const VekGeneratorDocument &document : documents) {
        // Called once per document, so a stopped read is noticed between documents.
        office::checkReadGoing();
        const std::string key = json::toStd(document.key);
        // The used flag and the notes are copied as they stand and only when present, while
        // fields, other risks and ABRAs always get an entry per document, which is empty if
        // nothing was saved.
        if (const auto flag = used.find(key); flag != used.end())
            outUsed[key] = *flag;
        QList<std::string> fieldKeys;
        for (const VekGeneratorRezed &field : document.fields)
            fieldKeys.append(json::toStd(field.key));
        // Only this document's field keys from the table survive; a saved key for a field the
        // table no longer has is dropped.
        outFields[key] = keysOf(stateMap(fields, key.c_str()), fieldKeys);
        if (const auto note = notes.find(key); note != notes.end())
            outNotes[key] = *note;
        Json list = Json::array();
        if (const auto saved = risks.find(key); saved != risks.end() && saved->is_array()) {
            // Elements beyond kMaxSavedOtherRisks are dropped; an element that is not an object
            // becomes an empty object, and each element keeps only its five known keys.
            for (qsizetype i = 0; i < qsizetype(saved->size()) && i < kMaxSavedOtherRisks; ++i)
                list.push_back(keysOf(stateMap((*saved)[std::size_t(i)]),
                                      std::initializer_list<const char *>{"task", "risk", "action", "consequence", "likelihood"}));
        }
        outRisks[key] = std::move(list);
        Json selections = Json::array();
        // Ids are written back as integers whatever form they were saved in, so a text id "17" is
        // stored as 17.
        for (const SavedAbraSelection &selection : savedAbraSelections(abras, document.key)) {
            Json ids = Json::array();
            for (const std::int64_t id : selection.selectedItemIds)
                ids.push_back(id);
            selections.push_back(Json{{"id", selection.id}, {"selected_item_ids", std::move(ids)}});
        }
        outAbras[key] = std::move(selections);
    }
    out["used_documents"] = std::move(outUsed);
    out["document_fields"] = std::move(outFields);
    out["document_abras"] = std::move(outAbras);
    out["document_other_risks"] = std::move(outRisks);
    out["document_notes"] = std::move(outNotes);
    return out;
}

void writeLocalGeneratorState(const QString &path, const Json &state)
{
    if (path.isEmpty())
        throw std::runtime_error("no account");
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot make the folder");
    // Restricts the folder to its owner; the result of setPermissions is not checked, so a failure
    // here does not stop the write.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray bytes = json::compact(state);
    QSaveFile file(path);
    // A short write or a failed commit throws with the file's error text; without a commit
    // QSaveFile leaves the old file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

QList<SavedAbraSelection> savedAbraSelections(const Json &documentAbras, const QString &documentKey)
{
    QList<SavedAbraSelection> out;
    const std::string key = json::toStd(documentKey);
    // contains is checked first, so indexing the const object below never meets a missing key.
    if (!documentAbras.is_object() || !documentAbras.contains(key) || !documentAbras[key].is_array())
        return out;
    QSet<std::int64_t> taken;
    std::size_t seen = 0;
    for (const Json &element : documentAbras[key]) {
        // Checks for a stopped read every 1024 elements, which keeps the cost low on long arrays.
        if (++seen % 1024 == 0)
            office::checkReadGoing();
        if (!element.is_object())
            continue;
        const auto idValue = element.find("id");
        const auto id = idValue != element.end() ? stateInteger(*idValue) : std::nullopt;
        // An id already taken skips the whole later entry, even when it holds other points: with
        // [{id 3, [1]}, {id 3, [2]}] only [1] is kept for 3.
        if (!id || taken.contains(*id))
            continue;
        taken.insert(*id);
        SavedAbraSelection selection{*id, {}};
        const auto ids = element.find("selected_item_ids");
        if (ids != element.end() && ids->is_array()) {
            QSet<std::int64_t> chosen;
            for (const Json &value : *ids) {
                const auto itemId = stateInteger(value);
                if (!itemId || chosen.contains(*itemId))
                    continue;
                chosen.insert(*itemId);
                selection.selectedItemIds.append(*itemId);
                // The cap counts kept ids, so duplicates and non-integers do not use it up.
                if (selection.selectedItemIds.size() == kMaxSavedPointIds)
                    break;
            }
        }
        out.append(selection);
        // Counts kept selections, so skipped entries do not count towards kMaxSavedAbras.
        if (out.size() == kMaxSavedAbras)
            break;
    }
    return out;
}

bool defaultMayReplace(const QString &current, const QString &tableDefault)
{
    const QString now = text::trim(current);
    const QString standard = text::trim(tableDefault);
    // Example: current " Oslo " with default "Oslo" gives true, and current "Bergen" gives false;
    // an empty default never matches typed text, so then only an empty current text may be
    // replaced.
    return now.isEmpty() || (!standard.isEmpty() && now == standard);
}

} // namespace vek::generator
