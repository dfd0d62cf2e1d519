/*
 * Keeps the editable texts of the document defaults table for one chosen LBU and LPG scope, loads
 * them from the admin API when the scope changes, and saves them back. The texts sit in a nested
 * hash that holds every known field from construction on, and every change goes through write(),
 * which bumps a revision and emits fieldsChanged. The two LFS fields are mirrored so they hold one
 * value. The loaded and failed scopes recorded by the load decide whether the not-loaded notice
 * shows.
 */
#include "AdminDocumentDefaultsArea.h"

#include "AdminAreaRules.h"
#include "AdminRules.h"
#include "AdminScreenState.h"
#include "org/SharedLfsValue.h"
#include "services/admin/AdminApi.h"
#include "services/net/ApiException.h"
#include "services/net/DetachedTask.h"
#include "services/saves/PendingSaves.h"

#include <QPointer>
#include <QVariantMap>

namespace vek {

namespace {

// QString forms of the shared LFS keys, compared with the document and field keys passed to
// setFieldText.
const QString kOrgDocument = QString::fromLatin1(admin::kLfsOrganizationDocument);
const QString kOrgField = QString::fromLatin1(admin::kLfsOrganizationField);
const QString kNotifyDocument = QString::fromLatin1(admin::kLfsNotificationDocument);
const QString kNotifyField = QString::fromLatin1(admin::kLfsNotificationField);

} // namespace

AdminDocumentDefaultsArea::AdminDocumentDefaultsArea(AdminScreenState *screen) : AdminArea(screen)
{
    // Every field of the table, empty, for the page's whole life.
    for (const admin::DocumentDefaultDocument &document : admin::documentDefaultDocuments()) {
        // operator[] creates each document entry here; write() later ignores any document or field
        // not created in this loop.
        QHash<QString, QString> &fields = m_texts[document.key];
        for (const admin::DocumentDefaultField &field : document.fields)
            fields.insert(field.key, QString());
    }
}

QStringList AdminDocumentDefaultsArea::lbuChoices() const
{
    return admin::scopeLbuChoices();
}

QStringList AdminDocumentDefaultsArea::lpgChoices() const
{
    return admin::scopeLpgChoices(m_lbu);
}

QString AdminDocumentDefaultsArea::lpg() const
{
    // A stored LPG that the current LBU does not offer reads as all LPGs, so lpg() always names a
    // choice the dropdown shows.
    return lpgChoices().contains(m_lpg) ? m_lpg : allLpg();
}

QVariantList AdminDocumentDefaultsArea::documents() const
{
    QVariantList out;
    for (const admin::DocumentDefaultDocument &document : admin::documentDefaultDocuments()) {
        QVariantList fields;
        for (const admin::DocumentDefaultField &field : document.fields) {
            fields.append(QVariantMap{{QStringLiteral("key"), field.key},
                                      {QStringLiteral("label"), field.label},
                                      {QStringLiteral("multiLine"), field.multiLine}});
        }
        out.append(QVariantMap{{QStringLiteral("key"), document.key},
                               {QStringLiteral("title"), document.title},
                               {QStringLiteral("fields"), fields}});
    }
    return out;
}

QString AdminDocumentDefaultsArea::fieldText(const QString &document, const QString &field) const
{
    return m_texts.value(document).value(field);
}

void AdminDocumentDefaultsArea::write(const QString &document, const QString &field, const QString &text)
{
    auto it = m_texts.find(document);
    // Unknown documents or fields are ignored, and an unchanged text returns before the revision
    // bump or signal, so writing the same value again emits nothing.
    if (it == m_texts.end() || !it->contains(field) || it->value(field) == text)
        return;
    it->insert(field, text);
    ++m_revision;
    emit fieldsChanged();
}

void AdminDocumentDefaultsArea::setFieldText(const QString &document, const QString &field, const QString &text)
{
    write(document, field, text);
    const bool shared = (document == kOrgDocument && field == kOrgField)
                        || (document == kNotifyDocument && field == kNotifyField);
    // An edit of either LFS field is written to both; no copy is made while m_syncingLfs is set.
    if (shared && !m_syncingLfs)
        setSharedLfs(text);
}

void AdminDocumentDefaultsArea::setSharedLfs(const QString &text)
{
    m_syncingLfs = true;
    write(kOrgDocument, kOrgField, text);
    write(kNotifyDocument, kNotifyField, text);
    m_syncingLfs = false;
}

void AdminDocumentDefaultsArea::reconcileLfs()
{
    // When reconciledLfsValue gives a value, both LFS fields are set to it; when it gives none,
    // both stay as they are.
    if (const std::optional<QString> value = org::reconciledLfsValue(fieldText(kOrgDocument, kOrgField),
                                                                     fieldText(kNotifyDocument, kNotifyField)))
        setSharedLfs(*value);
}

void AdminDocumentDefaultsArea::apply(const Json &documentFields)
{
    for (const admin::DocumentDefaultDocument &document : admin::documentDefaultDocuments()) {
        // Every known field is written, so a field missing from the answer becomes empty instead
        // of keeping the previous scope's text.
        for (const admin::DocumentDefaultField &field : document.fields)
            write(document.key, field.key, admin::defaultFieldText(documentFields, document.key, field.key));
    }
    reconcileLfs();
}

Json AdminDocumentDefaultsArea::payload()
{
    // Reconciled first, so the two LFS fields go out with the reconciled value when there is one;
    // every field is sent as a string.
    reconcileLfs();
    Json out = Json::object();
    for (const admin::DocumentDefaultDocument &document : admin::documentDefaultDocuments()) {
        Json fields = Json::object();
        for (const admin::DocumentDefaultField &field : document.fields)
            fields[json::toStd(field.key)] = json::toStd(fieldText(document.key, field.key));
        out[json::toStd(document.key)] = std::move(fields);
    }
    return out;
}

bool AdminDocumentDefaultsArea::scopeLoaded() const
{
    // Both sides use the adminScopeValue form, the same form that loadDefaults records.
    return m_loadedScope == std::pair(admin::adminScopeValue(m_lbu), admin::adminScopeValue(lpg()));
}

QString AdminDocumentDefaultsArea::notLoadedText() const
{
    // Said only once a load of the shown scope has failed, not before the first load.
    if (m_loading || scopeLoaded() || m_failedScope != std::pair(admin::adminScopeValue(m_lbu), admin::adminScopeValue(lpg())))
        return {};
    return QStringLiteral("Tekstene for dette valget er ikke hentet, så feltene viser ikke det som er lagret for det. "
                          "\"Lagre\" er av til de er hentet: oppdater for å prøve igjen.");
}

void AdminDocumentDefaultsArea::chooseLbu(const QString &lbu)
{
    if (lbu.isEmpty())
        return;
    m_lbu = lbu;
    // The LPG is reset to all, because the previous one may not belong to the new LBU.
    m_lpg = allLpg();
    emit scopeChanged();
    emit busyChanged();
    load();
}

void AdminDocumentDefaultsArea::chooseLpg(const QString &lpg)
{
    if (lpg.isEmpty())
        return;
    m_lpg = lpg;
    emit scopeChanged();
    emit busyChanged();
    load();
}

void AdminDocumentDefaultsArea::load()
{
    // The task runs detached and is not awaited; failures are reported through message().
    detached(loadDefaults());
}

void AdminDocumentDefaultsArea::save()
{
    detached(saveDefaults());
}

QCoro::Task<> AdminDocumentDefaultsArea::loadDefaults()
{
    // self becomes null if the area is destroyed during an await, and it is checked after the
    // fetch before any member is touched.
    QPointer self(this);
    // A second load while one runs returns at once; the running load sees the new scope when its
    // answer arrives and fetches again.
    if (m_loading)
        co_return;
    m_loading = true;
    emit busyChanged();
    const std::shared_ptr<AdminApi> api = screen()->adminApi();
    // A scope chosen while the answer was on its way is loaded anew, so the fields always hold the
    // scope the dropdowns show (and "Lagre" stays off until they do).
    for (;;) {
        const QString lbu = admin::adminScopeValue(m_lbu);
        const QString lpg = admin::adminScopeValue(this->lpg());
        std::optional<Json> fields;
        try {
            // Any exception leaves fields empty, which counts as a failed load.
            fields = co_await api->fetchVekDocumentDefaults(lbu, lpg);
        } catch (...) {
        }
        if (!self)
            co_return;
        // The answer belongs to a scope no longer shown, so it is dropped and the loop fetches the
        // current scope with m_loading still set.
        if (admin::adminScopeValue(m_lbu) != lbu || admin::adminScopeValue(this->lpg()) != lpg)
            continue;
        if (fields) {
            apply(*fields);
            m_loadedScope = std::pair(lbu, lpg);
        } else {
            // A failure only records the scope; the fields keep whatever texts they held before.
            m_failedScope = std::pair(lbu, lpg);
        }
        m_loading = false;
        emit busyChanged();
        if (!fields)
            emit message(QStringLiteral("Kunne ikke hente VEK-dokument defaults."));
        co_return;
    }
}

QCoro::Task<> AdminDocumentDefaultsArea::saveDefaults()
{
    QPointer self(this);
    // After a failed load the fields may hold another scope's texts: never store those.
    if (!canSave())
        co_return;
    m_saving = true;
    emit busyChanged();
    // The scope is read before the await, so the save targets the scope shown when it started.
    const QString lbu = admin::adminScopeValue(m_lbu);
    const QString lpg = admin::adminScopeValue(this->lpg());
    const std::shared_ptr<AdminApi> api = screen()->adminApi();
    Json fields = payload();
    std::optional<QString> failure;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        // fields is moved into the request; payload() has already reconciled the LFS fields.
        auto writing = action.start([&] { return api->updateVekDocumentDefaults(std::move(fields), lbu, lpg); });
        co_await std::move(writing);
    } catch (const ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("Kunne ikke lagre VEK-dokument defaults.");
    }
    // If the area was destroyed during the save, nothing more is touched, including m_saving.
    if (!self)
        co_return;
    // Exactly one message is emitted per finished save: the failure text or the success text.
    emit message(failure.value_or(QStringLiteral("VEK-dokument defaults er lagret.")));
    m_saving = false;
    emit busyChanged();
}

} // namespace vek
