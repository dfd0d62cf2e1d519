/*
 * Keeps an editable list of AI scopes, each built from an LBU and an LPG choice. Adding and
 * removing change only the local list; save sends the whole list and replaces it with what the
 * server returns. Loads run once unless forced. Loads and saves report failures as messages: an
 * ApiException's own text, otherwise a fixed one.
 */
#include "AdminAiArea.h"

#include "AdminAreaRules.h"
#include "AdminRules.h"
#include "AdminScreenState.h"
#include "services/admin/AdminApi.h"
#include "services/net/ApiException.h"
#include "services/net/DetachedTask.h"
#include "services/saves/PendingSaves.h"

#include <QPointer>
#include <QVariantMap>

namespace vek {

AdminAiArea::AdminAiArea(AdminScreenState *screen) : AdminArea(screen)
{
}

QStringList AdminAiArea::lbuChoices() const
{
    return admin::scopeLbuChoices();
}

QStringList AdminAiArea::lpgOptions() const
{
    return admin::scopeLpgChoices(m_lbu);
}

QString AdminAiArea::shownLpg() const
{
    // A choice that is not among the current options is shown and added as "Alle LPG", without
    // m_lpg itself changing.
    return lpgOptions().contains(m_lpg) ? m_lpg : allLpg();
}

QVariantList AdminAiArea::scopeRows() const
{
    QVariantList rows;
    for (const AiFeatureScope &scope : m_scopes)
        rows.append(QVariantMap{{QStringLiteral("label"), admin::aiScopeLabel(scope)}});
    return rows;
}

void AdminAiArea::chooseLbu(const QString &choice)
{
    if (choice.isEmpty())
        return;
    m_lbu = choice;
    m_lpg = allLpg();
    emit choiceChanged();
}

void AdminAiArea::chooseLpg(const QString &choice)
{
    if (choice.isEmpty())
        return;
    m_lpg = choice;
    emit choiceChanged();
}

void AdminAiArea::addScope()
{
    // Both choices go through adminScopeValue, and the duplicate check compares the converted
    // pair, so it matches what is stored.
    const AiFeatureScope scope{admin::adminScopeValue(m_lbu), admin::adminScopeValue(shownLpg())};
    if (m_scopes.contains(scope)) {
        emit message(QStringLiteral("Denne AI-tilgangen ligger allerede inne."));
        return;
    }
    m_scopes.append(scope);
    emit scopesChanged();
}

void AdminAiArea::removeScope(int row)
{
    if (row < 0 || row >= m_scopes.size())
        return;
    // Copied first; removeAll then drops this entry and every equal one, so the list may shrink by
    // more than one.
    const AiFeatureScope scope = m_scopes.at(row);
    m_scopes.removeAll(scope);
    emit scopesChanged();
}

void AdminAiArea::load(bool force)
{
    detached(loadAiFeatureSettings(force));
}

void AdminAiArea::save()
{
    detached(saveAiFeatureSettings());
}

QCoro::Task<> AdminAiArea::loadAiFeatureSettings(bool force)
{
    QPointer self(this);
    // m_loaded is set only after a good answer, so a failed read is tried again on the next enter.
    if (m_loading || (m_loaded && !force))
        co_return;
    m_loading = true;
    emit busyChanged();
    const std::shared_ptr<AdminApi> api = screen()->adminApi();
    std::optional<QList<AiFeatureScope>> scopes;
    std::optional<QString> failure;
    try {
        scopes = co_await api->fetchAiFeatureSettings();
    } catch (const ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("Kunne ikke hente AI-innstillinger.");
    }
    if (!self)
        co_return;
    m_loading = false;
    emit busyChanged();
    if (failure) {
        emit message(*failure);
        co_return;
    }
    // Unsaved edits give way to what the server holds.
    m_scopes = std::move(*scopes);
    m_loaded = true;
    emit scopesChanged();
}

QCoro::Task<> AdminAiArea::saveAiFeatureSettings()
{
    QPointer self(this);
    // A save started while one runs is dropped, not queued, and the running save's answer then
    // replaces m_scopes, including edits made meanwhile.
    if (m_saving)
        co_return;
    m_saving = true;
    emit busyChanged();
    const std::shared_ptr<AdminApi> api = screen()->adminApi();
    std::optional<QList<AiFeatureScope>> saved;
    std::optional<QString> failure;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] { return api->updateAiFeatureSettings(m_scopes); });
        saved = co_await std::move(writing);
    } catch (const ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("Kunne ikke lagre AI-tilganger.");
    }
    if (!self)
        co_return;
    if (failure) {
        emit message(*failure);
    } else {
        // The server's answer replaces the local list and counts as loaded, so a later enter does
        // not read again.
        m_scopes = std::move(*saved);
        m_loaded = true;
        emit scopesChanged();
        emit message(QStringLiteral("AI-tilganger er lagret."));
    }
    m_saving = false;
    emit busyChanged();
}

} // namespace vek
