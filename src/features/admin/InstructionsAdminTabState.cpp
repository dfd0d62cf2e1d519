/*
 * Builds the Instrukser admin tab from two server lists, instruction links and module access
 * rules, fetched together for the chosen LBU filter and turned into searched, sorted card rows on
 * each read. Editor methods fill an AdminCodeEditorState from defaults or from a row; the save
 * coroutines check the editor's fields, write through a PendingSaves hold, close the editor and
 * force a reload. Every load takes a new serial, and only the answer carrying the latest serial
 * may change the lists or clear m_loading. A delete marks its row while it runs and clears the
 * mark only after the reload or the failure message.
 */
#include "InstructionsAdminTabState.h"

#include "AdminCodeEditorState.h"
#include "AdminTabRules.h"
#include "services/net/ApiException.h"
#include "services/net/DetachedTask.h"
#include "services/admin/InstructionsApi.h"
#include "text/Text.h"
#include "services/saves/PendingSaves.h"

#include <QVariantMap>

namespace vek {

namespace {

// Passed to the BU display helpers as the text for the all-LBU case, both in the card chips and in
// filterLabels.
const QString kAllLbu = QStringLiteral("Alle LBU");

QVariantMap chip(const QString &text, const QString &color)
{
    return QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("color"), color}};
}

// Builds the one row shape both visible lists return: four chips in fixed order (LBU, LPG, sort
// order, active state). An empty product group CSV shows as "LPG: Alle".
QVariantMap cardRow(const AccessRule &record, const QString &title, const QString &subtitle, bool deleting)
{
    const QString teal = QStringLiteral("#44D0C6");
    const QStringList groups = admin::splitCsv(record.productGroup);
    return QVariantMap{
        {QStringLiteral("id"), qint64(record.id)},
        {QStringLiteral("title"), title},
        {QStringLiteral("subtitle"), subtitle},
        {QStringLiteral("chips"),
         QVariantList{
             chip(QStringLiteral("LBU: ") + admin::displayBuCodesCsv(record.buCode, kAllLbu), teal),
             chip(QStringLiteral("LPG: ") + (groups.isEmpty() ? QStringLiteral("Alle") : groups.join(QStringLiteral(", "))),
                  teal),
             chip(QStringLiteral("Sortering: ") + QString::number(record.sortOrder), teal),
             record.isActive ? chip(QStringLiteral("Aktiv"), QStringLiteral("#50D66C"))
                             : chip(QStringLiteral("Inaktiv"), QStringLiteral("#F06D6D")),
         }},
        {QStringLiteral("deleting"), deleting},
    };
}

// An instruction link read as the card's record (the same code and order fields).
AccessRule recordOf(const InstructionLink &link)
{
    // Copies only the fields cardRow reads, so links can share cardRow with rules; title and url
    // go to cardRow separately.
    AccessRule record;
    record.id = link.id;
    record.buCode = link.buCode;
    record.productGroup = link.productGroup;
    record.sortOrder = link.sortOrder;
    record.isActive = link.isActive;
    return record;
}

} // namespace

InstructionsAdminTabState::InstructionsAdminTabState(QObject *parent)
    : AdminTabState(parent),
      m_api(std::make_shared<InstructionsApi>())
{
    // Not forced: the lists are still empty here, so the guard in loadData lets this first load
    // through.
    detached(loadData(false));
}

InstructionsAdminTabState::~InstructionsAdminTabState() = default;

QStringList InstructionsAdminTabState::filterCodes() const
{
    return admin::filterBuCodes();
}

// Built from the same admin::filterBuCodes() call as filterCodes, so label i belongs to code i.
QStringList InstructionsAdminTabState::filterLabels() const
{
    QStringList labels;
    for (const QString &code : admin::filterBuCodes())
        labels.append(admin::displayBuCode(code, kAllLbu));
    return labels;
}

// Search and sort run on every read, so changing m_search only needs a listsChanged emission, with
// no new fetch.
QVariantList InstructionsAdminTabState::visibleInstructions() const
{
    QList<InstructionLink> links;
    for (const InstructionLink &link : m_links) {
        if (admin::instructionMatches(link, m_search))
            links.append(link);
    }
    admin::sortInstructionLinks(links);
    QVariantList rows;
    for (const InstructionLink &link : links)
        rows.append(cardRow(recordOf(link), link.title, link.url, m_deleting && m_deletingLinkId == link.id));
    return rows;
}

QVariantList InstructionsAdminTabState::visibleRules() const
{
    QList<InstructionModuleAccessRule> rules;
    for (const InstructionModuleAccessRule &rule : m_rules) {
        if (admin::accessRuleMatches(rule, m_search))
            rules.append(rule);
    }
    admin::sortAccessRules(rules);
    QVariantList rows;
    for (const InstructionModuleAccessRule &rule : rules)
        rows.append(cardRow(rule, QStringLiteral("Instrukser-modul"), QStringLiteral("Synlig for valgt LBU/LPG"),
                            m_deleting && m_deletingRuleId == rule.id));
    return rows;
}

void InstructionsAdminTabState::setSearchText(const QString &text)
{
    // Stored trimmed and lowercased once, so the match helpers get an already normalized text.
    m_search = text::trim(text).toLower();
    emit listsChanged();
}

void InstructionsAdminTabState::chooseFilter(const QString &code)
{
    // A code outside the known filter codes is ignored: filter, lists and server state stay as
    // they were.
    if (!admin::filterBuCodes().contains(code))
        return;
    m_filter = code;
    // Emitted before the load so the filter property updates at once; loadData emits again when it
    // starts and when its answer lands.
    emit listsChanged();
    detached(loadData(true));
}

void InstructionsAdminTabState::reload()
{
    detached(loadData(true));
}

void InstructionsAdminTabState::prepareNewInstruction(AdminCodeEditorState *editor) const
{
    // A new instruction starts with the current filter as its only LBU, or GRLU while the filter
    // is ALL, with no product groups, sort 0 and active.
    if (editor)
        editor->prepare(std::nullopt, {m_filter == QLatin1String("ALL") ? QStringLiteral("GRLU") : m_filter}, {}, 0,
                        true);
}

void InstructionsAdminTabState::prepareInstruction(AdminCodeEditorState *editor, qint64 linkId) const
{
    if (!editor)
        return;
    // An unknown id leaves the editor untouched.
    for (const InstructionLink &link : m_links) {
        if (link.id == linkId) {
            editor->prepare(link.id, admin::splitCsv(link.buCode), admin::splitCsv(link.productGroup), link.sortOrder,
                            link.isActive);
            editor->setTitleText(link.title);
            editor->setUrlText(link.url);
            return;
        }
    }
}

void InstructionsAdminTabState::prepareNewAccess(AdminCodeEditorState *editor) const
{
    if (editor)
        editor->prepare(std::nullopt, {QStringLiteral("GRLU")}, {}, 0, true);
}

void InstructionsAdminTabState::prepareAccess(AdminCodeEditorState *editor, qint64 ruleId) const
{
    if (!editor)
        return;
    for (const InstructionModuleAccessRule &rule : m_rules) {
        if (rule.id == ruleId) {
            editor->prepare(rule.id, admin::splitCsv(rule.buCode), admin::splitCsv(rule.productGroup), rule.sortOrder,
                            rule.isActive);
            return;
        }
    }
}

void InstructionsAdminTabState::saveInstruction(AdminCodeEditorState *editor)
{
    detached(runSaveInstruction(editor));
}

void InstructionsAdminTabState::saveAccess(AdminCodeEditorState *editor)
{
    detached(runSaveAccess(editor));
}

void InstructionsAdminTabState::deleteInstruction(qint64 linkId)
{
    detached(runDelete(false, linkId));
}

void InstructionsAdminTabState::deleteAccessRule(qint64 ruleId)
{
    detached(runDelete(true, ruleId));
}

QString InstructionsAdminTabState::instructionDeleteQuestion(qint64 linkId) const
{
    for (const InstructionLink &link : m_links) {
        if (link.id == linkId)
            return QStringLiteral("Vil du slette \"%1\"?").arg(link.title);
    }
    // An unknown id gives an empty question.
    return QString();
}

QCoro::Task<> InstructionsAdminTabState::loadData(bool force)
{
    // A call that is not forced is skipped only while a load is running and some data is already
    // shown; a forced call always starts over, and its new serial makes the running load's answer
    // be dropped.
    if (m_loading && (!m_links.isEmpty() || !m_rules.isEmpty()) && !force)
        co_return;
    QPointer self(this);
    const int serial = ++m_loadSerial;
    m_loading = true;
    emit listsChanged();
    const std::shared_ptr<InstructionsApi> api = m_api;
    // The ALL filter sends no code at all to either request.
    const std::optional<QString> code = m_filter == QLatin1String("ALL") ? std::nullopt : std::optional(m_filter);
    // Both requests run at once; both are awaited whatever the first one gives.
    QCoro::Task<QList<InstructionLink>> linksRequest = api->fetchInstructionLinks(code);
    QCoro::Task<QList<InstructionModuleAccessRule>> rulesRequest = api->fetchModuleAccessRules(code);
    std::optional<QList<InstructionLink>> links;
    std::optional<QList<InstructionModuleAccessRule>> rules;
    // Each request's failure is caught on its own, so a failed links request still lets the rules
    // request be awaited.
    try {
        links = co_await std::move(linksRequest);
    } catch (...) {
    }
    try {
        rules = co_await std::move(rulesRequest);
    } catch (...) {
    }
    // The tab may have been destroyed during the awaits; a different serial means a newer load has
    // started and now owns m_loading and the lists.
    if (!self || serial != m_loadSerial)
        co_return;
    m_loading = false;
    // Both lists are replaced only if both requests succeeded; after any failure the previous pair
    // stays, so one list is never newer than the other.
    const bool ok = links && rules;
    if (ok) {
        m_links = std::move(*links);
        m_rules = std::move(*rules);
    }
    emit listsChanged();
    if (!ok)
        say(QStringLiteral("Kunne ikke hente instrukser akkurat nå."));
}

QCoro::Task<> InstructionsAdminTabState::runSaveInstruction(QPointer<AdminCodeEditorState> editor)
{
    // A second save while one is running is ignored.
    if (!editor || editor->saving())
        co_return;
    const QString title = text::trim(editor->titleText());
    const QString url = text::trim(editor->urlText());
    if (title.isEmpty() || url.isEmpty() || editor->buCodes().isEmpty()) {
        sayIn(editor, QStringLiteral("Fyll ut tittel, lenke og minst én LBU."));
        co_return;
    }
    // Checked after the empty-field check, so the refused-address text only appears once title,
    // link and an LBU are filled in.
    if (!admin::isAcceptedLinkAddress(url)) {
        sayIn(editor, admin::refusedLinkAddressText());
        co_return;
    }
    QPointer self(this);
    editor->setSaving(true);
    const std::shared_ptr<InstructionsApi> api = m_api;
    std::optional<QString> failure;
    // The write is started through this hold; the hold lives until the coroutine ends.
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] {
            return api->saveInstructionLinkAccepted(editor->existingId(), editor->buCodes().join(u','),
                                                    editor->productGroups().join(u','), title, url,
                                                    admin::parseSortField(editor->sortText()), editor->active());
        });
        co_await std::move(writing);
    } catch (const ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("Kunne ikke lagre instruks.");
    }
    // If the tab is gone, or the editor was closed or destroyed during the write, the result is
    // dropped and no reload runs.
    if (!self || !editor || !editor->isOpen())
        co_return;
    if (failure) {
        editor->setSaving(false);
        sayIn(editor, *failure);
        co_return;
    }
    // The editor is finished before the forced reload, so the dialog closes without waiting for
    // the new lists.
    editor->finish(true);
    co_await self->loadData(true);
}

// Unlike an instruction, a module access rule needs only one LBU; every failure shows the same
// fixed text.
QCoro::Task<> InstructionsAdminTabState::runSaveAccess(QPointer<AdminCodeEditorState> editor)
{
    if (!editor || editor->saving())
        co_return;
    if (editor->buCodes().isEmpty()) {
        sayIn(editor, QStringLiteral("Velg minst én LBU."));
        co_return;
    }
    QPointer self(this);
    editor->setSaving(true);
    const std::shared_ptr<InstructionsApi> api = m_api;
    bool ok = true;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] {
            return api->saveModuleAccessRuleAccepted(editor->existingId(), editor->buCodes().join(u','),
                                                     editor->productGroups().join(u','),
                                                     admin::parseSortField(editor->sortText()), editor->active());
        });
        co_await std::move(writing);
    } catch (...) {
        ok = false;
    }
    if (!self || !editor || !editor->isOpen())
        co_return;
    if (!ok) {
        editor->setSaving(false);
        sayIn(editor, QStringLiteral("Kunne ikke lagre modultilgang."));
        co_return;
    }
    editor->finish(true);
    co_await self->loadData(true);
}

QCoro::Task<> InstructionsAdminTabState::runDelete(bool rule, std::int64_t id)
{
    QPointer self(this);
    // The bool picks both the mark and the API call: true deletes a module access rule, false an
    // instruction link.
    std::optional<std::int64_t> &mark = rule ? m_deletingRuleId : m_deletingLinkId;
    m_deleting = true;
    mark = id;
    emit listsChanged();
    const std::shared_ptr<InstructionsApi> api = m_api;
    bool ok = true;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] { return rule ? api->deleteModuleAccessRule(id) : api->deleteInstructionLink(id); });
        co_await std::move(writing);
    } catch (...) {
        ok = false;
    }
    if (!self)
        co_return;
    // On success the forced reload runs before the mark is cleared, so the row stays marked as
    // deleting until the new lists arrive.
    if (ok)
        co_await self->loadData(true);
    else
        say(rule ? QStringLiteral("Kunne ikke slette modultilgang.") : QStringLiteral("Kunne ikke slette instruks."));
    // Checked again because the reload also awaits, during which the tab can be destroyed.
    if (!self)
        co_return;
    // m_deleting is one flag shared by both kinds, so the end of any delete clears it.
    m_deleting = false;
    (rule ? m_deletingRuleId : m_deletingLinkId).reset();
    emit listsChanged();
}

} // namespace vek
