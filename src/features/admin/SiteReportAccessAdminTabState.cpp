/*
 * Drives the tab for site report access rules: one list fetched through SiteReportAccessApi,
 * searched locally into row maps, and edited through an AdminCodeEditorState. Saves and deletes
 * run as detached coroutines through a PendingSaves hold and then force a reload. Each load takes
 * a new serial, and only the latest load may change the list or clear m_loading. A delete marks
 * its row until the reload or the failure message is done.
 */
#include "SiteReportAccessAdminTabState.h"

#include "AdminCodeEditorState.h"
#include "AdminTabRules.h"
#include "services/net/DetachedTask.h"
#include "services/admin/SiteReportAccessApi.h"
#include "text/Text.h"
#include "services/saves/PendingSaves.h"

#include <QVariantMap>

namespace vek {

SiteReportAccessAdminTabState::SiteReportAccessAdminTabState(QObject *parent)
    : AdminTabState(parent),
      m_api(std::make_shared<SiteReportAccessApi>())
{
    detached(loadRules(false));
}

SiteReportAccessAdminTabState::~SiteReportAccessAdminTabState() = default;

// Rows keep the order of m_rules, with no sort. An empty BU CSV shows as "BU: -", and an empty
// group CSV shows as "GR: Alle".
QVariantList SiteReportAccessAdminTabState::visibleRules() const
{
    QVariantList rows;
    for (const SiteReportAccessRule &rule : m_rules) {
        if (!admin::accessRuleMatches(rule, m_search))
            continue;
        const QStringList buCodes = admin::splitCsv(rule.buCode);
        const QStringList groups = admin::splitCsv(rule.productGroup);
        rows.append(QVariantMap{
            {QStringLiteral("id"), qint64(rule.id)},
            {QStringLiteral("buText"),
             QStringLiteral("BU: ") + (buCodes.isEmpty() ? QStringLiteral("-") : buCodes.join(QStringLiteral(", ")))},
            {QStringLiteral("groupText"),
             QStringLiteral("GR: ") + (groups.isEmpty() ? QStringLiteral("Alle") : groups.join(QStringLiteral(", ")))},
            {QStringLiteral("sortText"), QStringLiteral("Sortering: ") + QString::number(rule.sortOrder)},
            {QStringLiteral("active"), rule.isActive},
            {QStringLiteral("deleting"), m_deleting && m_deletingRuleId == rule.id},
        });
    }
    return rows;
}

void SiteReportAccessAdminTabState::setSearchText(const QString &text)
{
    // Stored trimmed and lowercased; the rows are rebuilt on the next read, with no fetch.
    m_search = text::trim(text).toLower();
    emit rulesChanged();
}

void SiteReportAccessAdminTabState::prepareNew(AdminCodeEditorState *editor) const
{
    // A new rule starts with GRLU as its only BU, no groups, sort 0 and active.
    if (editor)
        editor->prepare(std::nullopt, {QStringLiteral("GRLU")}, {}, 0, true);
}

void SiteReportAccessAdminTabState::prepareExisting(AdminCodeEditorState *editor, qint64 ruleId) const
{
    if (!editor)
        return;
    // An unknown id leaves the editor untouched.
    for (const SiteReportAccessRule &rule : m_rules) {
        if (rule.id == ruleId) {
            editor->prepare(rule.id, admin::splitCsv(rule.buCode), admin::splitCsv(rule.productGroup), rule.sortOrder,
                            rule.isActive);
            return;
        }
    }
}

void SiteReportAccessAdminTabState::save(AdminCodeEditorState *editor)
{
    detached(runSave(editor));
}

void SiteReportAccessAdminTabState::deleteRule(qint64 ruleId)
{
    detached(runDelete(ruleId));
}

QCoro::Task<> SiteReportAccessAdminTabState::loadRules(bool force)
{
    // A call that is not forced is skipped only while a load runs and rules are already shown;
    // forced calls always refetch.
    if (m_loading && !m_rules.isEmpty() && !force)
        co_return;
    QPointer self(this);
    // A later load wins whichever answer comes first.
    const int serial = ++m_loadSerial;
    m_loading = true;
    emit rulesChanged();
    const std::shared_ptr<SiteReportAccessApi> api = m_api;
    std::optional<QList<SiteReportAccessRule>> rules;
    try {
        rules = co_await api->fetchRules();
    } catch (...) {
    }
    // An answer for an older serial, or arriving after the tab is destroyed, changes nothing.
    if (!self || serial != m_loadSerial)
        co_return;
    m_loading = false;
    // A failed fetch keeps the previous rules but still clears the loading flag before the message
    // is shown.
    if (rules)
        m_rules = std::move(*rules);
    emit rulesChanged();
    if (!rules)
        say(QStringLiteral("Kunne ikke hente anleggsrapport-oppsett akkurat nå."));
}

QCoro::Task<> SiteReportAccessAdminTabState::runSave(QPointer<AdminCodeEditorState> editor)
{
    if (!editor || editor->saving())
        co_return;
    if (editor->buCodes().isEmpty()) {
        sayIn(editor, QStringLiteral("Velg minst én BU Code."));
        co_return;
    }
    QPointer self(this);
    editor->setSaving(true);
    // Taken before the await, so the choice between the save and the create message doesn't depend
    // on the editor afterwards.
    const std::optional<std::int64_t> id = editor->existingId();
    const std::shared_ptr<SiteReportAccessApi> api = m_api;
    bool ok = true;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] {
            return api->saveRuleAccepted(id, editor->buCodes().join(u','), editor->productGroups().join(u','),
                                         admin::parseSortField(editor->sortText()), editor->active());
        });
        co_await std::move(writing);
    } catch (...) {
        ok = false;
    }
    // The editor is checked before the tab: when the tab is gone but the editor is still open, its
    // saving flag is still cleared or it is still finished.
    if (!editor || !editor->isOpen())
        co_return;
    if (!ok) {
        editor->setSaving(false);
        // The message and the reload both need the tab, so each is guarded by self.
        if (self)
            self->sayIn(editor, id ? QStringLiteral("Kunne ikke lagre anleggsrapport-regel.")
                                   : QStringLiteral("Kunne ikke opprette anleggsrapport-regel."));
        co_return;
    }
    editor->finish(true);
    if (self)
        co_await self->loadRules(true);
}

QCoro::Task<> SiteReportAccessAdminTabState::runDelete(std::int64_t ruleId)
{
    QPointer self(this);
    m_deleting = true;
    m_deletingRuleId = ruleId;
    emit rulesChanged();
    const std::shared_ptr<SiteReportAccessApi> api = m_api;
    bool ok = true;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        // Deletes by the captured id.
        auto writing = action.start([&] { return api->deleteRule(ruleId); });
        co_await std::move(writing);
    } catch (...) {
        ok = false;
    }
    if (!self)
        co_return;
    // On success the mark stays until the forced reload has finished.
    if (ok)
        co_await self->loadRules(true);
    else
        say(QStringLiteral("Kunne ikke slette anleggsrapport-regel."));
    // Checked again because the reload awaits too.
    if (!self)
        co_return;
    m_deleting = false;
    m_deletingRuleId.reset();
    emit rulesChanged();
}

} // namespace vek
