#pragma once

// Which solo-work checklist of a job a name stands for. A monitoring session carries the display
// name of its checklist; a checklist takes a session, and a session's answers go back to a stored
// entry, by that name: exactly (trimmed, ignoring case) first, and by the suffix-free form only when
// no other solo-work checklist of the job could own it, so that one checklist never ends or
// overwrites another's monitoring.

#include "json/Json.h"
#include "models/SoloWorkSession.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace vek::solowork {

// Trimmed, lower-cased and without one trailing number suffix ("Alenearbeid - 2" -> "alenearbeid").
QString normaliseChecklistDisplayName(const QString &name);

// Equal once trimmed, ignoring case.
bool sameChecklistDisplayName(const QString &a, const QString &b);

// The loose (suffix-free) match of a name is allowed: none of the other checklists' names has the
// same suffix-free form.
bool looseMatchAllowed(const QString &displayName, const QStringList &otherChecklistNames);

// The solo-work entries ("base_name" "Alenearbeid") of a job state's checklists that a session of
// that display name belongs to: every entry with the exact name; failing that, the one entry with
// the same suffix-free name when exactly one solo-work entry has it. Empty when none.
QList<std::size_t> soloWorkEntriesFor(const Json &selectedChecklists, const QString &displayName);

// The display names of the solo-work entries not among the given ones.
QStringList otherSoloWorkNames(const Json &selectedChecklists, const QList<std::size_t> &own);

// The session of one checklist of a job among the user's sessions: the first whose display name
// equals the checklist's (trimmed, ignoring case); failing that, the one session of the job whose
// normalised name equals the checklist's, but only when exactly one such session exists and none of
// the job's other solo-work checklists has the same normalised name (it could own that session), so
// that two solo-work checklists of one job never share a session. -1 when none.
qsizetype findChecklistSession(const QList<SoloWorkSession> &sessions, std::int64_t jobId,
                               const QString &displayName, const QStringList &otherChecklistNames = {});

// A session of the job whose name could be the checklist's (exactly, or by the suffix-free form)
// although findChecklistSession gave none: which checklist owns it cannot be told.
bool mayOwnSession(const QList<SoloWorkSession> &sessions, std::int64_t jobId, const QString &displayName);

} // namespace vek::solowork
