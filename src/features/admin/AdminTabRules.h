#pragma once

// The rules of the admin page's embedded tabs (site-report access, instructions, useful links):
// stored code lists, the editors' chips, the sort field, the audiences of a useful link, the order
// and search of the lists, and the addresses a link may carry.

#include "models/AccessRule.h"
#include "models/InstructionLink.h"
#include "models/UsefulLink.h"
#include "models/UserProfile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace vek::admin {

// The filter's codes: "ALL" first, then the five BU codes.
const QStringList &filterBuCodes();
// The editors' BU chips: the filter's codes without "ALL".
QStringList chipBuCodes();

// A stored code list: split at ",", each part trimmed and upper-cased, empty parts dropped, each
// code once in the order of its first occurrence.
QStringList splitCsv(const QString &text);
// "ALL" as allLabel ("Alle LBU", "Alle BU"), any other code unchanged.
QString displayBuCode(const QString &code, const QString &allLabel);
// The codes of a stored BU list through displayBuCode, joined by ", "; allLabel for none.
QString displayBuCodesCsv(const QString &text, const QString &allLabel);

// The sort field as a number: trimmed, an optional sign followed by decimal digits ("010" is ten)
// or by "0x" and hexadecimal digits; anything else, and a number out of range, is 0.
std::int64_t parseSortField(const QString &text);

// A chip of a list that may become empty: on appends the code when missing, off removes it.
QStringList toggledCode(QStringList chosen, const QString &code, bool on);
// A BU or audience chip: as toggledCode, but the last chosen value stays chosen.
QStringList toggledKeepingOne(const QStringList &chosen, const QString &code, bool on);
// The chosen groups that the BU codes still offer (after a change of the BU chips), in their order.
QStringList offeredGroupsOnly(const QStringList &groups, const QStringList &buCodes);

// A useful link's audiences as stored: split at ",", trimmed, lower-cased, each once, only
// "internal" and "guest".
QStringList splitAudiences(const QString &text);
struct AudienceOption
{
    QString value;
    QString label;
    QString description;
};
const QList<AudienceOption> &audienceOptions();
// The label of an audience value, or the value itself.
QString displayAudience(const QString &value);
// The descriptions of the chosen audiences in the order of the options, joined by a blank.
QString audienceDescription(const QStringList &chosen);

// What a useful link is saved with: a link for guests alone belongs to every BU ("ALL") and to no
// product group, whatever the chips show.
struct LinkScope
{
    QString buCode;
    QString productGroup;
    QString audience;
};
LinkScope linkScopeOf(const QStringList &audiences, const QStringList &buCodes, const QStringList &groups);

// Links are kept only when the tools page can open them: http, https or mailto.
bool isAcceptedLinkAddress(const QString &text);
QString refusedLinkAddressText();

// The lists as the tabs show them: searched with a text that is already trimmed and lower-cased
// (empty shows all), then ordered.
bool instructionMatches(const InstructionLink &link, const QString &search);
bool accessRuleMatches(const AccessRule &rule, const QString &search);
bool usefulLinkMatches(const UsefulLink &link, const QString &search);
// By sort order, then by the lower-cased title.
void sortInstructionLinks(QList<InstructionLink> &links);
// By sort order alone (equal orders keep the server's order).
void sortAccessRules(QList<InstructionModuleAccessRule> &rules);
// By the stored BU text (character codes), then sort order, then the lower-cased title.
void sortUsefulLinks(QList<UsefulLink> &links);

// The courses tab's user picker: the search text (trimmed, any case) in the full name, a blank and
// the e-mail; an empty text matches everybody.
bool pickerUserMatches(const UserProfile &user, const QString &query);
// The attachment picker's one group, "Vedlegg", of eleven extensions.
QStringList courseAttachmentFilters();

} // namespace vek::admin
