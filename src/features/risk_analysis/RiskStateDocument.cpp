/*
 * Builds the risk analysis page's working copy of the job's state document. Each loader keeps only
 * the map entries of a stored list, then adds what the page needs: a saved flag on checklists, a
 * reset verified flag and a filtered history on participants, and filled-in levels on other risks.
 * keepKind works in the other direction, fitting values that come back from QML to the kinds the
 * document already holds and recursing through maps key by key.
 */
#include "RiskStateDocument.h"

#include "ChecklistRules.h"
#include "RiskRules.h"
#include "time/DateTime.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace vek::riskdoc {

QString nowText()
{
    return DateTime::nowLocal().toIso();
}

QString textOf(const Json &object, const char *key)
{
    return checklist::stringValue(object, key).value_or(QString());
}

Json mapEntries(const Json &list)
{
    Json out = Json::array();
    if (!list.is_array())
        return out;
    for (const Json &entry : list) {
        if (entry.is_object())
            out.push_back(entry);
    }
    return out;
}

Json keepKind(const Json &existing, Json incoming)
{
    // A whole double below 9e15 (under 2^53, so exact) becomes an integer unless the existing
    // value is itself a float. For example, 3.0 over an existing 3 or over nothing returns 3, but
    // 3.0 over an existing 2.5 stays 3.0.
    if (incoming.is_number_float()) {
        const double value = incoming.get<double>();
        const bool whole = std::isfinite(value) && std::floor(value) == value
            && std::abs(value) < 9.0e15;
        if (whole && !existing.is_number_float())
            return static_cast<std::int64_t>(value);
        return incoming;
    }
    if (incoming.is_object() && existing.is_object()) {
        // Keys missing from the existing map are compared against null, so their whole doubles
        // become integers too. Keys that only the existing map has are dropped, because the
        // incoming map is what is returned.
        for (auto it = incoming.begin(); it != incoming.end(); ++it) {
            const auto old = existing.find(it.key());
            it.value() = keepKind(old != existing.end() ? *old : Json(), std::move(it.value()));
        }
        return incoming;
    }
    // Arrays, and maps with no map to compare against, have their elements treated as new values,
    // so every whole double in them becomes an integer.
    if (incoming.is_object() || incoming.is_array()) {
        for (Json &element : incoming)
            element = keepKind(Json(), std::move(element));
    }
    return incoming;
}

Json loadedChecklists(const Json &stored)
{
    Json checklists = Json::array();
    for (const Json &entry : mapEntries(stored)) {
        Json copy = entry;
        copy["saved"] = checklist::isChecklistSaved(entry);
        checklists.push_back(std::move(copy));
    }
    return checklists;
}

Json loadedSignatures(const Json &stored)
{
    Json signatures = Json::array();
    for (const Json &entry : mapEntries(stored)) {
        Json copy = entry;
        Json history = Json::array();
        const auto it = entry.find("verification_history");
        if (it != entry.end() && it->is_array()) {
            for (const Json &stamp : *it) {
                if (stamp.is_string() && !stamp.get_ref<const std::string &>().empty())
                    history.push_back(stamp);
            }
        }
        copy["verification_history"] = std::move(history);
        // After a load, verified is false whatever was stored; only the history is carried over.
        copy["verified"] = false;
        signatures.push_back(std::move(copy));
    }
    return signatures;
}

Json loadedOtherRisks(const Json &stored)
{
    Json otherRisks = Json::array();
    for (const Json &entry : mapEntries(stored))
        otherRisks.push_back(risk::normalizeOtherRisk(entry, nowText()));
    return otherRisks;
}

} // namespace vek::riskdoc
