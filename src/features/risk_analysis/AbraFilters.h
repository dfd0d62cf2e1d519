#pragma once

// The rules of the ABRA filters of the risk analysis: an ABRA's "lbu", "lpg" and "phase" are free
// texts holding several values (separated by ";", "," or line feeds); the pickers offer the values
// met, the user's division and product group choose the filters a page opens with.
//
// All comparisons and sorts work on UTF-16 code units: no regard to language.

#include "models/Abra.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vek::abrafilter {

enum class Field { Lbu, Lpg, Phase };

using Filter = std::optional<QString>; // none: no filter

const QString &fieldText(const AbraSummary &abra, Field field);

// The values of one meta text, trimmed, without empty ones, each once at its first place.
QStringList splitAbraMetaValues(const QString &text);

// Picker options for a field: the first written form of each value (spaces collapsed) merged by
// upper case, "salg" left out, sorted by code unit. With includeGrni "GRMO" and "GRNI" are offered
// even when no ABRA holds them.
QStringList collectAbraFilterOptions(const QList<AbraSummary> &source, Field field, bool includeGrni = false);

// LPG options for an LBU: those of the given ABRAs, and for exactly "GRNI" also 4101 to 4104.
QStringList collectLpgOptionsForLbu(const Filter &lbu, const QList<AbraSummary> &abras);

QString normalizeAbraFilterToken(const QString &value);

// The forms of a user's division or product group to try against the options, in order.
QStringList abraFilterCandidates(const QString &userValue);

// The option matching the user's value, or none.
Filter resolveAutoAbraFilterValue(const QStringList &options, const Filter &userValue);

// None or empty matches everything; otherwise the exact value must be one of the text's values.
bool matchesAbraFilter(const Filter &filter, const QString &text);

QList<AbraSummary> abrasMatchingLbu(const QList<AbraSummary> &abras, const Filter &lbu);
QList<AbraSummary> filteredAbras(const QList<AbraSummary> &abras, const Filter &lbu, const Filter &lpg,
                                 const Filter &phase);

// The LBU options the automatic filter is looked up in: every written form once, with "GRMO" and
// "GRNI", sorted; not collapsed, merged or cleared of "salg" like the picker's options.
QStringList autoLbuOptions(const QList<AbraSummary> &abras);

// The automatic LPG for an LBU scope: the user's product group among the scope's LPG options, else
// the only option when there is exactly one.
Filter resolveUserLpgForScope(const Filter &lbu, const QList<AbraSummary> &abras, const Filter &productGroup);

struct AutoFilters
{
    Filter lbu;
    Filter lpg;
};

// The filters a page opens with for a user of that division and product group.
AutoFilters resolveAutoFilters(const QList<AbraSummary> &abras, const Filter &division, const Filter &productGroup);

} // namespace vek::abrafilter
