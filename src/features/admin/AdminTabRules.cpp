/*
 * Helpers for the admin tabs that edit links, instructions and their access rules. They split and
 * show comma-separated BU codes and audiences, parse sort fields, toggle chip selections, match
 * and sort lists for search, and check link addresses. Every comma-separated text goes through
 * splitParts, which trims, cases and de-duplicates each part. BU codes come from the organisation
 * code tables: the code ALL is shown under a label the caller gives, and chipBuCodes leaves it
 * out.
 */
#include "AdminTabRules.h"

#include "AdminRules.h"
#include "org/CodeTables.h"
#include "platform/Links.h"
#include "text/Text.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace vek::admin {

namespace {

const QString kAll = QStringLiteral("ALL");

// Each part trimmed and through the case rule, empty parts dropped, each once in first order.
template<typename CaseRule>
QStringList splitParts(const QString &text, CaseRule caseOf)
{
    QStringList out;
    QSet<QString> taken;
    // Only commas split. With upper-casing, "A, b,,a" gives ["A", "B"].
    for (const QString &part : text.split(u',')) {
        const QString code = caseOf(text::trim(part));
        if (code.isEmpty() || taken.contains(code))
            continue;
        taken.insert(code);
        out.append(code);
    }
    return out;
}

bool containsSearch(const QStringList &parts, const QString &search)
{
    // An empty search matches everything. The joined parts are lower-cased but the search is not,
    // so callers pass it lower-cased.
    return search.isEmpty() || parts.join(u' ').toLower().contains(search);
}

int digitValue(QChar c, int base)
{
    // Decimal digits and hex letters of either case are read, and then any digit not below the
    // base is refused, so 'a' in base 10 gives -1.
    int value = -1;
    if (c >= u'0' && c <= u'9')
        value = c.unicode() - u'0';
    else if (c >= u'a' && c <= u'f')
        value = 10 + c.unicode() - u'a';
    else if (c >= u'A' && c <= u'F')
        value = 10 + c.unicode() - u'A';
    return value < base ? value : -1;
}

} // namespace

const QStringList &filterBuCodes()
{
    return org::buCodeList();
}

QStringList chipBuCodes()
{
    QStringList codes = org::buCodeList();
    codes.removeAll(kAll);
    return codes;
}

QStringList splitCsv(const QString &text)
{
    return splitParts(text, [](const QString &part) { return part.toUpper(); });
}

QString displayBuCode(const QString &code, const QString &allLabel)
{
    return code == kAll ? allLabel : code;
}

QString displayBuCodesCsv(const QString &text, const QString &allLabel)
{
    const QStringList codes = splitCsv(text);
    // A text with no codes at all reads as all.
    if (codes.isEmpty())
        return allLabel;
    QStringList shown;
    for (const QString &code : codes)
        shown.append(displayBuCode(code, allLabel));
    return shown.join(QStringLiteral(", "));
}

std::int64_t parseSortField(const QString &text)
{
    const QString trimmed = text::trim(text);
    QStringView rest(trimmed);
    bool negative = false;
    // One leading sign is allowed.
    if (!rest.isEmpty() && (rest.front() == u'+' || rest.front() == u'-')) {
        negative = rest.front() == u'-';
        rest = rest.mid(1);
    }
    int base = 10;
    // The 0x prefix switches to hex only when at least one character follows it. "0x" alone stays
    // base 10 and fails on the x, giving 0.
    if (rest.size() > 2 && rest.front() == u'0' && (rest.at(1) == u'x' || rest.at(1) == u'X')) {
        base = 16;
        rest = rest.mid(2);
    }
    // An empty field or a bare sign gives 0.
    if (rest.isEmpty())
        return 0;
    // Gathered as a negative number, which reaches the smallest value too.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    for (QChar c : rest) {
        const int digit = digitValue(c, base);
        // Any character that is not a digit of the base makes the whole field 0.
        if (digit < 0)
            return 0;
        // This check comes before the step. With base 10 and digit 8, value must be at least
        // (min+8)/10 for value*10-8 to stay at or above the minimum, and a larger magnitude gives
        // 0.
        if (value < (kMin + digit) / base)
            return 0;
        value = value * base - digit;
    }
    if (negative)
        return value;
    // Negating the minimum would overflow, so the positive form of that magnitude gives 0, while
    // the negative form keeps it.
    return value == kMin ? 0 : -value;
}

QStringList toggledCode(QStringList chosen, const QString &code, bool on)
{
    // Unlike toggledKeepingOne, this may leave the list empty.
    if (on) {
        if (!chosen.contains(code))
            chosen.append(code);
    } else {
        chosen.removeAll(code);
    }
    return chosen;
}

QStringList toggledKeepingOne(const QStringList &chosen, const QString &code, bool on)
{
    return toggledProductGroup(chosen, code, on);
}

QStringList offeredGroupsOnly(const QStringList &groups, const QStringList &buCodes)
{
    // Groups not offered for the chosen BU codes are dropped, and the rest keep their given order.
    const QStringList offered = org::productGroupsForBuCodes(buCodes);
    QStringList kept;
    for (const QString &group : groups) {
        if (offered.contains(group))
            kept.append(group);
    }
    return kept;
}

QStringList splitAudiences(const QString &text)
{
    QStringList kept;
    // Parts are lower-cased and de-duplicated, and then only internal and guest are kept, so "
    // Guest,foo,internal" gives ["guest", "internal"].
    for (const QString &value : splitParts(text, [](const QString &part) { return part.toLower(); })) {
        if (value == QLatin1String("internal") || value == QLatin1String("guest"))
            kept.append(value);
    }
    return kept;
}

const QList<AudienceOption> &audienceOptions()
{
    static const QList<AudienceOption> options{
        {QStringLiteral("internal"), QStringLiteral("Vanlige brukere"), QStringLiteral("Vises bare for interne brukere.")},
        {QStringLiteral("guest"), QStringLiteral("Gjestebrukere"), QStringLiteral("Vises bare for gjestebrukere.")},
    };
    return options;
}

QString displayAudience(const QString &value)
{
    for (const AudienceOption &option : audienceOptions()) {
        if (option.value == value)
            return option.label;
    }
    // An unknown value is shown as it is.
    return value;
}

QString audienceDescription(const QStringList &chosen)
{
    QStringList parts;
    // The descriptions follow the option order, not the order of choosing.
    for (const AudienceOption &option : audienceOptions()) {
        if (chosen.contains(option.value))
            parts.append(option.description);
    }
    return parts.join(u' ');
}

LinkScope linkScopeOf(const QStringList &audiences, const QStringList &buCodes, const QStringList &groups)
{
    const QString audience = audiences.join(u',');
    // An audience of guest alone is stored as ALL BU codes with no product group, whatever codes
    // were chosen. Any other audience, none included, keeps the chosen codes and groups.
    if (audiences == QStringList{QStringLiteral("guest")})
        return {kAll, QString(), audience};
    return {buCodes.join(u','), groups.join(u','), audience};
}

bool isAcceptedLinkAddress(const QString &text)
{
    const std::optional<QUrl> url = normalizeLink(text);
    // The address is accepted only when normalizeLink yields a URL and mayOpenLink allows it.
    return url && mayOpenLink(*url);
}

QString refusedLinkAddressText()
{
    return QStringLiteral("Lenken må starte med http://, https:// eller mailto:.");
}

bool instructionMatches(const InstructionLink &link, const QString &search)
{
    // The sort order is searched as decimal text too.
    return containsSearch({link.title, link.url, link.buCode, link.productGroup, QString::number(link.sortOrder)},
                          search);
}

bool accessRuleMatches(const AccessRule &rule, const QString &search)
{
    return containsSearch({rule.buCode, rule.productGroup, QString::number(rule.sortOrder)}, search);
}

bool usefulLinkMatches(const UsefulLink &link, const QString &search)
{
    return containsSearch({link.title, link.url, link.buCode, link.productGroup, link.audience,
                           QString::number(link.sortOrder)},
                          search);
}

void sortInstructionLinks(QList<InstructionLink> &links)
{
    // The sort is stable, so links with equal order and equal lowered titles keep their earlier
    // order.
    std::stable_sort(links.begin(), links.end(), [](const InstructionLink &a, const InstructionLink &b) {
        if (a.sortOrder != b.sortOrder)
            return a.sortOrder < b.sortOrder;
        return a.title.toLower() < b.title.toLower();
    });
}

void sortAccessRules(QList<InstructionModuleAccessRule> &rules)
{
    // Rules with the same sort order keep their existing order.
    std::stable_sort(rules.begin(), rules.end(),
                     [](const AccessRule &a, const AccessRule &b) { return a.sortOrder < b.sortOrder; });
}

void sortUsefulLinks(QList<UsefulLink> &links)
{
    std::stable_sort(links.begin(), links.end(), [](const UsefulLink &a, const UsefulLink &b) {
        // BU codes compare exactly and case-sensitively, before the sort order and the title.
        if (a.buCode != b.buCode)
            return a.buCode < b.buCode;
        if (a.sortOrder != b.sortOrder)
            return a.sortOrder < b.sortOrder;
        return a.title.toLower() < b.title.toLower();
    });
}

bool pickerUserMatches(const UserProfile &user, const QString &query)
{
    // Unlike the other matchers, this one trims and lower-cases the query itself.
    const QString search = text::trim(query).toLower();
    return search.isEmpty() || (user.fullName + u' ' + user.email).toLower().contains(search);
}

QStringList courseAttachmentFilters()
{
    return {QStringLiteral("Vedlegg (*.pdf *.doc *.docx *.xls *.xlsx *.jpg *.jpeg *.png *.heic *.heif *.txt)")};
}

} // namespace vek::admin
