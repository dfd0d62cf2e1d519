/*
 * Builds the ABRA picker options and the automatic LBU/LPG filters from ABRA summaries.
 * splitAbraMetaValues turns each raw lbu, lpg or phase text into its values, and both the option
 * builders and matchesAbraFilter use it, so a filter matches only what that split yields. Picker
 * options go through OptionTable, which merges forms by upper case, and then through
 * sortedWithoutSales. Automatic resolution instead tries the candidate forms of a user value
 * against the options by normalized token. resolveAutoFilters resolves the LBU first, and the LPG
 * is then sought only among ABRAs matching that LBU.
 */
#include "AbraFilters.h"

#include "text/Text.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace vek::abrafilter {

namespace {

// An ordered table from upper-case key to the first written form entered under it.
class OptionTable
{
public:
    // The first written form under a key wins and later ones are ignored: adding "Grni" and then
    // "GRNI" under the key "GRNI" keeps "Grni".
    void add(const QString &key, const QString &option)
    {
        if (m_keys.contains(key))
            return;
        m_keys.insert(key);
        m_options.append(option);
    }
    bool hasKey(const QString &key) const { return m_keys.contains(key); }
    // Options come back in insertion order; the caller sorts them.
    QStringList options() const { return m_options; }

private:
    QSet<QString> m_keys;
    QStringList m_options;
};

QStringList sortedWithoutSales(QStringList options)
{
    options.erase(std::remove_if(options.begin(), options.end(),
                                 [](const QString &option) {
                                     // Trimming and lower-casing before the compare means that
                                     // "Salg", " SALG " and "salg" are all removed.
                                     return text::trim(option).toLower() == QLatin1String("salg");
                                 }),
                  options.end());
    // QString ordering is by UTF-16 code unit, so "Z" sorts before "a".
    std::sort(options.begin(), options.end());
    return options;
}

const QString kGrmo = QStringLiteral("GRMO");
const QString kGrni = QStringLiteral("GRNI");

} // namespace

// Returns a reference into abra, so the result is valid only while abra lives.
const QString &fieldText(const AbraSummary &abra, Field field)
{
    switch (field) {
    case Field::Lbu:
        return abra.lbu;
    case Field::Lpg:
        return abra.lpg;
    case Field::Phase:
        // Phase breaks out to the return after the switch, so every enum value yields a reference.
        break;
    }
    return abra.phase;
}

QStringList splitAbraMetaValues(const QString &text)
{
    QStringList values;
    QString part;
    // Trims the pending part and appends it only if it is non-empty and not already present
    // (case-sensitive), then resets it. Example: "A; B,A\n" gives ["A", "B"].
    auto flush = [&] {
        const QString trimmed = text::trim(part);
        if (!trimmed.isEmpty() && !values.contains(trimmed))
            values.append(trimmed);
        part.clear();
    };
    for (const QChar c : text) {
        if (c == QLatin1Char(';') || c == QLatin1Char(',') || c == QLatin1Char('\n'))
            flush();
        else
            part.append(c);
    }
    // Picks up the text after the last separator, or the whole text when it has none.
    flush();
    return values;
}

QStringList collectAbraFilterOptions(const QList<AbraSummary> &source, Field field, bool includeGrni)
{
    OptionTable table;
    for (const AbraSummary &abra : source) {
        for (const QString &value : splitAbraMetaValues(fieldText(abra, field))) {
            // The key is the collapsed form in upper case, so forms that differ only in case merge
            // into the first one seen.
            const QString option = text::collapseSpaces(value);
            if (!option.isEmpty())
                table.add(option.toUpper(), option);
        }
    }
    // The constants go in after the ABRA values, so an ABRA's own spelling such as "Grni" is kept
    // and the constant is not added a second time.
    if (includeGrni) {
        table.add(kGrmo, kGrmo);
        table.add(kGrni, kGrni);
    }
    return sortedWithoutSales(table.options());
}

QStringList collectLpgOptionsForLbu(const Filter &lbu, const QList<AbraSummary> &abras)
{
    QStringList options = collectAbraFilterOptions(abras, Field::Lpg);
    // The compare is exact and case-sensitive, so "grni" gets no extra codes. The codes are
    // appended at the end, which is why the list is sorted again.
    if (lbu && *lbu == kGrni) {
        QSet<QString> keys;
        for (const QString &option : options)
            keys.insert(option.toUpper());
        for (const char *code : {"4101", "4102", "4103", "4104"}) {
            const QString value = QString::fromLatin1(code);
            if (!keys.contains(value))
                options.append(value);
        }
        std::sort(options.begin(), options.end());
    }
    return options;
}

QString normalizeAbraFilterToken(const QString &value)
{
    return text::trim(value).toUpper();
}

QStringList abraFilterCandidates(const QString &userValue)
{
    // Examples: "ni" gives ["ni", "NI", "GRNI"]; "GRNI" gives ["GRNI", "NI"]; "GR" gives only
    // ["GR"], because nothing follows the prefix.
    const QString trimmed = text::trim(userValue);
    if (trimmed.isEmpty())
        return {};
    QStringList candidates{trimmed};
    const QString upper = trimmed.toUpper();
    if (upper != trimmed)
        candidates.append(upper);
    if (upper.startsWith(QLatin1String("GR"))) {
        if (upper.size() > 2)
            candidates.append(upper.mid(2));
    } else {
        candidates.append(QStringLiteral("GR") + upper);
    }
    return candidates;
}

Filter resolveAutoAbraFilterValue(const QStringList &options, const Filter &userValue)
{
    if (!userValue || text::isBlank(*userValue))
        return std::nullopt;
    QHash<QString, QString> byToken;
    for (const QString &option : options)
        byToken.insert(normalizeAbraFilterToken(option), option); // a later option of the same form wins
    // Candidates are tried in order and the first hit wins: for "ni", an option "NI" is chosen
    // before "GRNI".
    for (const QString &candidate : abraFilterCandidates(*userValue)) {
        const auto it = byToken.constFind(normalizeAbraFilterToken(candidate));
        if (it != byToken.constEnd())
            return *it;
    }
    return std::nullopt;
}

bool matchesAbraFilter(const Filter &filter, const QString &text)
{
    // A filter that is present but empty also matches every text.
    if (!filter || filter->isEmpty())
        return true;
    // The compare is exact, with case and spacing included; no collapsing or upper-casing is done
    // here.
    return splitAbraMetaValues(text).contains(*filter);
}

QList<AbraSummary> abrasMatchingLbu(const QList<AbraSummary> &abras, const Filter &lbu)
{
    QList<AbraSummary> out;
    for (const AbraSummary &abra : abras) {
        if (matchesAbraFilter(lbu, abra.lbu))
            out.append(abra);
    }
    return out;
}

QList<AbraSummary> filteredAbras(const QList<AbraSummary> &abras, const Filter &lbu, const Filter &lpg,
                                 const Filter &phase)
{
    QList<AbraSummary> out;
    for (const AbraSummary &abra : abras) {
        if (matchesAbraFilter(lbu, abra.lbu) && matchesAbraFilter(lpg, abra.lpg)
            && matchesAbraFilter(phase, abra.phase))
            out.append(abra);
    }
    return out;
}

QStringList autoLbuOptions(const QList<AbraSummary> &abras)
{
    QStringList options;
    for (const AbraSummary &abra : abras) {
        for (const QString &value : splitAbraMetaValues(abra.lbu)) {
            if (!options.contains(value))
                options.append(value);
        }
    }
    // Missing GRMO and GRNI are added by exact compare, so a lower-case spelling from an ABRA does
    // not stop the constant from being added.
    for (const QString &code : {kGrmo, kGrni}) {
        if (!options.contains(code))
            options.append(code);
    }
    std::sort(options.begin(), options.end());
    return options;
}

Filter resolveUserLpgForScope(const Filter &lbu, const QList<AbraSummary> &abras, const Filter &productGroup)
{
    const QStringList options = collectLpgOptionsForLbu(lbu, abras);
    if (Filter lpg = resolveAutoAbraFilterValue(options, productGroup))
        return lpg;
    // When nothing matches the product group, an LBU scope with exactly one LPG option selects it;
    // two or more options give none.
    if (options.size() == 1)
        return options.first();
    return std::nullopt;
}

AutoFilters resolveAutoFilters(const QList<AbraSummary> &abras, const Filter &division, const Filter &productGroup)
{
    AutoFilters filters;
    // With no division, or no match for it, lbu stays none, and the LPG scope below then covers
    // every ABRA.
    filters.lbu = resolveAutoAbraFilterValue(autoLbuOptions(abras), division);
    filters.lpg = resolveUserLpgForScope(filters.lbu, abrasMatchingLbu(abras, filters.lbu), productGroup);
    return filters;
}

} // namespace vek::abrafilter
