#pragma once

// Route arguments of the seven work-permit checklist pages: the job's id, base name, display name
// and the stored checklist entry.

#include "json/Json.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace vek {

struct ChecklistArgsBase
{
    std::int64_t jobId = -1; // the job whose state holds the entry; -1: none
    QString baseName;
    QString displayName;
    Json entry = Json::object();
};

struct StopTake5ChecklistArgs : ChecklistArgsBase {};
struct HeightWorkChecklistArgs : ChecklistArgsBase {};
struct HotWorkChecklistArgs : ChecklistArgsBase {};
struct LiftOperationsChecklistArgs : ChecklistArgsBase {};
struct ElectricalWorkChecklistArgs : ChecklistArgsBase {};
struct ConfinedSpaceChecklistArgs : ChecklistArgsBase {};

struct SoloWorkChecklistArgs
{
    std::int64_t jobId = 0;
    QString baseName;
    QString displayName;
    Json payload = Json::object();
    // The display names of the job's other solo-work checklists: a session that one of them could
    // own is never taken by a loose name match.
    QStringList otherChecklistNames;
    // Set when the page opens without the stored entry: ticks, notes and approval are then shown
    // read-only with this reason (only the follow-up works), since they could not be stored.
    QString readOnlyReason;
};

} // namespace vek

Q_DECLARE_METATYPE(vek::StopTake5ChecklistArgs)
Q_DECLARE_METATYPE(vek::HeightWorkChecklistArgs)
Q_DECLARE_METATYPE(vek::HotWorkChecklistArgs)
Q_DECLARE_METATYPE(vek::LiftOperationsChecklistArgs)
Q_DECLARE_METATYPE(vek::ElectricalWorkChecklistArgs)
Q_DECLARE_METATYPE(vek::ConfinedSpaceChecklistArgs)
Q_DECLARE_METATYPE(vek::SoloWorkChecklistArgs)
