/*
 * Holds one used flag and one text controller per field for each generator document, built once
 * from the document list and found by document and field key through entry() and controller().
 * Each text edit is re-emitted as fieldEdited with its document's key. The two LFS fields are
 * linked: an edit in either calls syncSharedLfsRezed, which writes the value into both while
 * m_isSyncingLfs is set, so the edits those writes cause are not copied back. The controllers are
 * children of this object and live as long as it does.
 */
#include "VekGeneratorDocumentFields.h"

#include "org/SharedLfsValue.h"
#include "text/Text.h"

#include <QScopeGuard>

namespace vek {

using namespace generator;

VekGeneratorDocumentFields::VekGeneratorDocumentFields(const QList<VekGeneratorDocument> &documents, QObject *parent)
    : QObject(parent)
    , m_documents(documents)
{
    m_entries.reserve(size_t(documents.size()));
    for (const VekGeneratorDocument &document : documents) {
        // Every document starts unused; its fields are appended in the table's field order, which
        // controllersOf hands back unchanged.
        Entry e{document.key, false, {}};
        for (const VekGeneratorRezed &field : document.fields) {
            // Each controller starts from the field's table default and is parented to this
            // object, which deletes it.
            auto *text = new VekTextController(field.defaultValue, this);
            // The key is copied into the lambda because the loop's document reference does not
            // outlive the constructor.
            const QString key = document.key;
            connect(text, &VekTextController::textChanged, this, [this, key] { emit fieldEdited(key); });
            e.fields.append({field.key, text});
        }
        m_entries.push_back(std::move(e));
    }

    // Either LFS field copies every edit into the other; the guard keeps the copy from coming back.
    if (VekTextController *organization = controller(QLatin1String(kOrganizationPlan), QLatin1String(kOrganizationLfs)))
        connect(organization, &VekTextController::textChanged, this, [this] {
            // These links are made only after every entry exists, because controller() searches
            // m_entries. A side whose document or field is missing gets no connection. The current
            // text is read back from the controller, not from the signal.
            syncSharedLfsRezed(QLatin1String(kOrganizationPlan), QLatin1String(kOrganizationLfs));
        });
    if (VekTextController *notification = controller(QLatin1String(kNotificationPlan), QLatin1String(kNotificationLfs)))
        connect(notification, &VekTextController::textChanged, this, [this] {
            syncSharedLfsRezed(QLatin1String(kNotificationPlan), QLatin1String(kNotificationLfs));
        });
}

VekGeneratorDocumentFields::Entry *VekGeneratorDocumentFields::entry(const QString &documentKey)
{
    // Linear search in which the first entry with the key wins; keys are unique only as far as the
    // document table makes them.
    for (Entry &e : m_entries) {
        if (e.key == documentKey)
            return &e;
    }
    return nullptr;
}

const VekGeneratorDocumentFields::Entry *VekGeneratorDocumentFields::entry(const QString &documentKey) const
{
    // The const lookup reuses the non-const one, which only reads, so the cast changes nothing.
    return const_cast<VekGeneratorDocumentFields *>(this)->entry(documentKey);
}

bool VekGeneratorDocumentFields::isUsed(const QString &documentKey) const
{
    const Entry *e = entry(documentKey);
    return e && e->used;
}

void VekGeneratorDocumentFields::setUsed(const QString &documentKey, bool used)
{
    Entry *e = entry(documentKey);
    // Setting the current value again, or naming an unknown key, returns early, so usedChanged
    // fires only on a real change.
    if (!e || e->used == used)
        return;
    e->used = used;
    emit usedChanged(documentKey);
}

QStringList VekGeneratorDocumentFields::usedDocumentKeys() const
{
    QStringList keys;
    for (const Entry &e : m_entries) {
        if (e.used)
            keys.append(e.key);
    }
    return keys;
}

VekTextController *VekGeneratorDocumentFields::controller(const QString &documentKey, const QString &fieldKey) const
{
    const Entry *e = entry(documentKey);
    if (!e)
        return nullptr;
    // Linear scan by field key; the first match is returned.
    for (const auto &[key, text] : e->fields) {
        if (key == fieldKey)
            return text;
    }
    return nullptr;
}

QList<QPair<QString, VekTextController *>> VekGeneratorDocumentFields::controllersOf(const QString &documentKey) const
{
    const Entry *e = entry(documentKey);
    // Returns a copy of the pairs; the controllers they point to stay owned by this object.
    return e ? e->fields : QList<QPair<QString, VekTextController *>>{};
}

bool VekGeneratorDocumentFields::requiredFieldsAreFilled(const QString &documentKey) const
{
    // The required flags come from the stored document list, not from the entries. An unknown
    // document key matches no document and so gives true.
    for (const VekGeneratorDocument &document : m_documents) {
        if (document.key != documentKey)
            continue;
        for (const VekGeneratorRezed &field : document.fields) {
            if (!field.required)
                continue;
            const VekTextController *text = controller(documentKey, field.key);
            // A required field with no controller counts as unfilled, just like one whose text is
            // blank.
            if (!text || text::isBlank(text->text()))
                return false;
        }
    }
    return true;
}

void VekGeneratorDocumentFields::syncNotificationPlanProjectName(const QString &projectName)
{
    // Nothing happens when the notification plan or its project-name field is absent.
    if (VekTextController *text = controller(QLatin1String(kNotificationPlan), QLatin1String(kNotificationProjectName)))
        text->setText(projectName); // only a different text notifies
}

void VekGeneratorDocumentFields::setSharedLfsValue(const QString &value)
{
    VekTextController *organization = controller(QLatin1String(kOrganizationPlan), QLatin1String(kOrganizationLfs));
    VekTextController *notification = controller(QLatin1String(kNotificationPlan), QLatin1String(kNotificationLfs));
    // Both fields must exist; with only one of them there is nothing to mirror.
    if (!organization || !notification)
        return;
    m_isSyncingLfs = true;
    // The guard clears the flag on every exit, so later edits keep mirroring. While it is set, the
    // textChanged raised by the two setText calls reaches syncSharedLfsRezed and returns at once.
    const auto clear = qScopeGuard([this] { m_isSyncingLfs = false; });
    organization->setText(value);
    notification->setText(value);
}

void VekGeneratorDocumentFields::syncSharedLfsRezed(const QString &documentKey, const QString &fieldKey)
{
    // Re-entrant calls come from the setText calls inside setSharedLfsValue; returning here stops
    // the two fields from bouncing the value back and forth.
    if (m_isSyncingLfs)
        return;
    if (const VekTextController *text = controller(documentKey, fieldKey))
        setSharedLfsValue(text->text());
}

void VekGeneratorDocumentFields::reconcileSharedLfsFields()
{
    VekTextController *organization = controller(QLatin1String(kOrganizationPlan), QLatin1String(kOrganizationLfs));
    VekTextController *notification = controller(QLatin1String(kNotificationPlan), QLatin1String(kNotificationLfs));
    if (!organization || !notification)
        return;
    // When org::reconciledLfsValue gives no value both texts are left untouched; otherwise both
    // take the returned value.
    if (const auto value = org::reconciledLfsValue(organization->text(), notification->text()))
        setSharedLfsValue(*value);
}

} // namespace vek
