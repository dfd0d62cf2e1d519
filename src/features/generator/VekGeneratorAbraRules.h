#pragma once

// The rules of the generator's ABRA picker. An ABRA's lbu, lpg and phase texts may hold several
// values separated by ";", "," or line breaks. The LBU and LPG options come only from the codes of
// the organisation table; the phases from what the ABRAs carry. A filter value "Alle" (or an empty
// one) filters nothing. Sorting and comparing work on character codes, never on language.

#include "models/Abra.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace vek::generator {

// The value of a filter that filters nothing.
const QString &allFilter();

// The distinct values of a metadata text: split at ";", "," and line breaks, trimmed, inner runs of
// white space as one blank, empty parts dropped, the first spelling of each value kept (case
// ignored), sorted by character codes.
QStringList splitAbraMetaValues(const QString &text);
// "Alle" or an empty filter lets every ABRA pass; otherwise one of the text's values must equal the
// filter, case ignored.
bool abraMatchesMetaFilter(const QString &filter, const QString &text);

// Values of the ABRAs' lbu texts that are keys of the organisation table (case ignored), first
// spelling kept, sorted.
QStringList collectAbraLbuOptions(const QList<AbraSummary> &abras);
// The table's LPG codes that the ABRAs of that LBU carry (every ABRA for "Alle"), written as in the
// table; for a chosen LBU of which none is carried, the table's whole list for it. Sorted.
QStringList collectAbraLpgOptions(const QList<AbraSummary> &abras, const QString &lbu);
// The phases of the ABRAs that pass both filters, first spelling kept, sorted.
QStringList collectAbraPhaseOptions(const QList<AbraSummary> &abras, const QString &lbu, const QString &lpg);
// The option a stored filter value stands for (in the option's spelling), or "Alle" for "Alle", a
// blank value or a value none of the options equals (case ignored).
QString resolveAbraFilterValue(const QString &stored, const QStringList &options);

// What the picker offers at the moment: the options of each filter and the effective values,
// computed in the order LBU, LPG, phase.
struct AbraPickerFilters
{
    QStringList lbuOptions;
    QString lbu;
    QStringList lpgOptions;
    QString lpg;
    QStringList phaseOptions;
    QString phase;
};
AbraPickerFilters resolveAbraPickerFilters(const QList<AbraSummary> &abras, const QString &storedLbu,
                                           const QString &storedLpg, const QString &storedPhase);
// The ABRAs of the list, in list order, that are not added yet and pass the three filters.
QList<AbraSummary> abrasOnOffer(const QList<AbraSummary> &abras, const QSet<std::int64_t> &added,
                                const AbraPickerFilters &filters);

// "3 av 14 punkter valgt" and "14 av 14 punkter legges inn".
QString pointsChosenText(qsizetype chosen, qsizetype total);
QString pointsAddedText(qsizetype chosen, qsizetype total);
// A saved ABRA whose detail is still being fetched, or could not be: its title ("ABRA 17" until
// the detail has one) and the line shown in place of its points.
QString restoredAbraTitle(const AbraDetail &detail);
QString restoredAbraStatusText(bool loading);

} // namespace vek::generator
