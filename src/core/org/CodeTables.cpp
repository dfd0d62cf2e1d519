/*
 * Builds the fixed organisation code tables once, as function-local statics, and answers lookups
 * over them by a linear scan in table order. The two tables copy the same GRKE and GRPA lists and
 * build their other lists from one base list. The functions that gather codes across lists keep
 * each code's first occurrence with a QSet, then either keep table order or sort. Keys are
 * compared exactly, so case is ignored only where a caller upper-cases first.
 */
#include "CodeTables.h"

#include "text/Text.h"

#include <QSet>

#include <algorithm>

namespace vek::org {

namespace {
// Converts Latin-1 literals into a QStringList, reserving the full size up front.
QStringList codes(std::initializer_list<const char *> list)
{
    QStringList out;
    out.reserve(qsizetype(list.size()));
    for (const char *code : list)
        out.append(QString::fromLatin1(code));
    return out;
}

// Built on the first call; both tables copy this list as their GRKE entry.
const QStringList &keList()
{
    static const QStringList list = codes({"4102", "4105", "4106", "4107", "4109", "4110", "4111", "4112",
                                           "4113", "4114", "4115", "4116"});
    return list;
}

const QStringList &paList()
{
    static const QStringList list = codes({"4086", "4087", "4088", "4089", "4101", "4108", "4117", "4118",
                                           "4119", "4120", "GRPA"});
    return list;
}

const QStringList &baseList()
{
    static const QStringList list = codes({"4101", "4102", "4103", "4104"});
    return list;
}

// The base list with the key appended: withKey("GRNI") gives 4101, 4102, 4103, 4104, GRNI.
QStringList withKey(const QString &key)
{
    return baseList() + QStringList{key};
}
} // namespace

const CodeTable &lbuLpgTable()
{
    static const CodeTable table = {
        {QStringLiteral("GRKE"), keList()},
        {QStringLiteral("GRPA"), paList()},
        {QStringLiteral("GRNI"), withKey(QStringLiteral("GRNI"))},
        {QStringLiteral("GRLU"), withKey(QStringLiteral("GRLU"))},
    };
    return table;
}

const CodeTable &buCodeProductGroupTable()
{
    static const CodeTable table = {
        {QStringLiteral("GRKE"), keList()},
        {QStringLiteral("GRPA"), paList()},
        {QStringLiteral("GRMO"), withKey(QStringLiteral("GRMO"))},
        {QStringLiteral("GRNI"), baseList()},
        {QStringLiteral("GRLU"), baseList()},
    };
    return table;
}

const QStringList &buCodeList()
{
    static const QStringList list = codes({"ALL", "GRKE", "GRPA", "GRMO", "GRNI", "GRLU"});
    return list;
}

const QStringList &lbuLpgFallback()
{
    static const QStringList list = codes({"4102"});
    return list;
}

QStringList keysOf(const CodeTable &table)
{
    QStringList keys;
    keys.reserve(table.size());
    for (const auto &[key, list] : table)
        keys.append(key);
    return keys;
}

// A linear scan in table order; if a key appeared twice, the first entry would win.
std::optional<QStringList> lookup(const CodeTable &table, const QString &key)
{
    for (const auto &[tableKey, list] : table) {
        if (tableKey == key)
            return list;
    }
    return std::nullopt;
}

QStringList listOf(const CodeTable &table, const QString &key)
{
    return lookup(table, key).value_or(QStringList{});
}

// Only the key is upper-cased: "grni" finds GRNI, but " GRNI" with a space still finds nothing.
std::optional<QStringList> lookupLbuIgnoringCase(const QString &key)
{
    return lookup(lbuLpgTable(), key.toUpper());
}

bool isLbuCode(const QString &code)
{
    return lookup(lbuLpgTable(), code).has_value();
}

// Traced: GRKE and GRPA give their own codes; GRNI then adds only 4103, 4104 and GRNI, because
// 4101 and 4102 were already seen; GRLU adds only GRLU.
QStringList allLpgCodes()
{
    QStringList out;
    QSet<QString> seen;
    for (const auto &[key, list] : lbuLpgTable()) {
        for (const QString &code : list) {
            if (!seen.contains(code)) {
                seen.insert(code);
                out.append(code);
            }
        }
    }
    return out;
}

// Needs its own duplicate check because trimming can make two different raw codes equal.
QStringList sortedLpgOptions()
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &raw : allLpgCodes()) {
        const QString code = text::trim(raw);
        if (code.isEmpty() || seen.contains(code))
            continue;
        seen.insert(code);
        out.append(code);
    }
    std::sort(out.begin(), out.end()); // plain comparison of UTF-16 code units
    return out;
}

// Trimming and upper-casing apply to the listed codes, not to the chosen key, which must already
// match exactly; choosing GRNI and GRLU yields 4101 to 4104 once each.
QStringList productGroupsForBuCodes(const QStringList &chosen)
{
    QStringList out;
    QSet<QString> taken;
    for (const QString &bu : chosen) {
        const auto list = lookup(buCodeProductGroupTable(), bu);
        if (!list)
            continue;
        for (const QString &raw : *list) {
            const QString code = text::trim(raw).toUpper();
            if (code.isEmpty() || taken.contains(code))
                continue;
            taken.insert(code);
            out.append(code);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace vek::org
