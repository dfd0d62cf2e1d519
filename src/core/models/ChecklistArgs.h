#pragma once

// Route arguments of the seven work-permit checklist pages: base name, display name and the stored
// checklist entry (the solo-work page also the job's id, first).

#include "json/Json.h"

#include <QMetaType>
#include <QString>

#include <cstdint>

namespace vek {

struct ChecklistArgsBase
{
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
};

} // namespace vek

Q_DECLARE_METATYPE(vek::StopTake5ChecklistArgs)
Q_DECLARE_METATYPE(vek::HeightWorkChecklistArgs)
Q_DECLARE_METATYPE(vek::HotWorkChecklistArgs)
Q_DECLARE_METATYPE(vek::LiftOperationsChecklistArgs)
Q_DECLARE_METATYPE(vek::ElectricalWorkChecklistArgs)
Q_DECLARE_METATYPE(vek::ConfinedSpaceChecklistArgs)
Q_DECLARE_METATYPE(vek::SoloWorkChecklistArgs)
