/*
 * Parses ABRA metadata texts into value lists and derives the picker's three cascading filters.
 * splitAbraMetaValues underlies everything: filters match against its output, LBU and LPG options
 * keep only its values found in the organisation code table, and phases keep its values as found.
 * resolveAbraPickerFilters goes LBU, LPG, phase because each later option list depends on the
 * values resolved before it; a stored value that is no longer offered falls back to "Alle".
 */
#include "VekGeneratorAbraRules.h"

#include "org/CodeTables.h"
#include "text/Text.h"


#include <algorithm>

namespace vek::generator {

namespace {

bool isSeparator(QChar c)
{
    // Besides ";", "," and CR/LF, the Unicode line and paragraph separators, next-line, vertical
    // tab and form feed split values.
    return c == u';' || c == u',' || c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029)
        || c == QChar(0x0085) || c == QChar(0x000B) || c == QChar(0x000C);
}

// Adds the value unless a value of the same upper-case form is there already.
void keepFirstSpelling(QStringList &kept, QSet<QString> &seen, const QString &value)
{
    // The upper-case form is the key, so "Bygg" then "BYGG" keeps only "Bygg".
    if (!seen.contains(value.toUpper())) {
        seen.insert(value.toUpper());
        kept.append(value);
    }
}

QStringList sorted(QStringList values)
{
    // QString's operator< compares UTF-16 code units, so "Z" sorts before "a".
    std::sort(values.begin(), values.end()); // character codes
    return values;
}

bool isAll(const QString &filter)
{
    return filter.isEmpty() || filter == allFilter();
}

} // namespace

const QString &allFilter()
{
    static const QString all = QStringLiteral("Alle");
    return all;
}

QStringList splitAbraMetaValues(const QString &text)
{
    QStringList kept;
    QSet<QString> seen;
    QString part;
    const auto flush = [&] {
        // Each part is collapsed before the empty check, so "a;;  ;b" yields just "a" and "b";
        // "Fase 2; fase 2,Fase 1" gives ["Fase 1", "Fase 2"].
        const QString value = text::collapseSpaces(part);
        if (!value.isEmpty())
            keepFirstSpelling(kept, seen, value);
        part.clear();
    };
    for (const QChar c : text) {
        if (isSeparator(c))
            flush();
        else
            part.append(c);
    }
    flush();
    return sorted(kept);
}

bool abraMatchesMetaFilter(const QString &filter, const QString &text)
{
    if (isAll(filter))
        return true;
    const QString wanted = filter.toUpper();
    const QStringList values = splitAbraMetaValues(text);
    return std::any_of(values.begin(), values.end(), [&](const QString &v) { return v.toUpper() == wanted; });
}

QStringList collectAbraLbuOptions(const QList<AbraSummary> &abras)
{
    QStringList kept;
    QSet<QString> seen;
    for (const AbraSummary &abra : abras) {
        for (const QString &value : splitAbraMetaValues(abra.lbu)) {
            // Codes are looked up in upper case, but the ABRA's own first spelling is what is
            // kept.
            if (org::isLbuCode(value.toUpper()))
                keepFirstSpelling(kept, seen, value);
        }
    }
    return sorted(kept);
}

QStringList collectAbraLpgOptions(const QList<AbraSummary> &abras, const QString &lbu)
{
    const bool all = isAll(lbu);
    // An LBU the table does not know yields an empty allowed list, so no LPG options come from it.
    const QStringList allowed = all ? org::allLpgCodes() : org::lookupLbuIgnoringCase(lbu).value_or(QStringList());
    QStringList kept;
    for (const AbraSummary &abra : abras) {
        if (!all && !abraMatchesMetaFilter(lbu, abra.lbu))
            continue;
        for (const QString &value : splitAbraMetaValues(abra.lpg)) {
            // QStringList::contains is case-sensitive here, so an ABRA's LPG value must match the
            // table's spelling exactly to be offered.
            if (allowed.contains(value) && !kept.contains(value))
                kept.append(value);
        }
    }
    // With a chosen LBU whose ABRAs carry none of its codes, the table's whole list for that LBU
    // is offered instead.
    if (!all && kept.isEmpty())
        kept = allowed;
    return sorted(kept);
}

QStringList collectAbraPhaseOptions(const QList<AbraSummary> &abras, const QString &lbu, const QString &lpg)
{
    QStringList kept;
    QSet<QString> seen;
    for (const AbraSummary &abra : abras) {
        if (!abraMatchesMetaFilter(lbu, abra.lbu) || !abraMatchesMetaFilter(lpg, abra.lpg))
            continue;
        for (const QString &value : splitAbraMetaValues(abra.phase))
            keepFirstSpelling(kept, seen, value);
    }
    return sorted(kept);
}

QString resolveAbraFilterValue(const QString &stored, const QStringList &options)
{
    // "Alle" is matched exactly before the blank check; any other value is trimmed and compared in
    // upper case, so " bygg " resolves to an option "Bygg".
    if (stored == allFilter() || text::isBlank(stored))
        return allFilter();
    const QString wanted = text::trim(stored).toUpper();
    for (const QString &option : options) {
        if (option.toUpper() == wanted)
            return option;
    }
    return allFilter();
}

AbraPickerFilters resolveAbraPickerFilters(const QList<AbraSummary> &abras, const QString &storedLbu,
                                           const QString &storedLpg, const QString &storedPhase)
{
    AbraPickerFilters f;
    f.lbuOptions = collectAbraLbuOptions(abras);
    f.lbu = resolveAbraFilterValue(storedLbu, f.lbuOptions);
    f.lpgOptions = collectAbraLpgOptions(abras, f.lbu);
    f.lpg = resolveAbraFilterValue(storedLpg, f.lpgOptions);
    f.phaseOptions = collectAbraPhaseOptions(abras, f.lbu, f.lpg);
    f.phase = resolveAbraFilterValue(storedPhase, f.phaseOptions);
    return f;
}

QList<AbraSummary> abrasOnOffer(const QList<AbraSummary> &abras, const QSet<std::int64_t> &added,
                                const AbraPickerFilters &filters)
{
    QList<AbraSummary> offered;
    for (const AbraSummary &abra : abras) {
        // Already added ABRAs are left out before the three filters are tried.
        if (!added.contains(abra.id) && abraMatchesMetaFilter(filters.lbu, abra.lbu)
            && abraMatchesMetaFilter(filters.lpg, abra.lpg) && abraMatchesMetaFilter(filters.phase, abra.phase))
            offered.append(abra);
    }
    return offered;
}

QString pointsChosenText(qsizetype chosen, qsizetype total)
{
    return QStringLiteral("%1 av %2 punkter valgt").arg(chosen).arg(total);
}

QString restoredAbraTitle(const AbraDetail &detail)
{
    return detail.title.isEmpty() ? QStringLiteral("ABRA %1").arg(detail.id) : detail.title;
}

QString restoredAbraStatusText(bool loading)
{
    return loading ? QStringLiteral("Henter ABRA ...") : QStringLiteral("Kunne ikke hente denne ABRA-en. Fjern den eller åpne siden på nytt.");
}

QString pointsAddedText(qsizetype chosen, qsizetype total)
{
    return QStringLiteral("%1 av %2 punkter legges inn").arg(chosen).arg(total);
}

} // namespace vek::generator
