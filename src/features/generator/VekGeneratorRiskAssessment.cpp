/*
 * Holds each document key's risk-assessment state in an Entry of m_entries, made once in the
 * constructor in key order and found by a linear search on the key. Keys not given there are
 * ignored by every setter and read as empty. Other risks and the notes controllers are children of
 * this object, and each edit of them is re-emitted as changed with its document's key. Changes to
 * the risk list emit otherRisksReplaced before the removed risks are scheduled for deletion, so
 * views can rebuild while the old objects still exist.
 */
#include "VekGeneratorRiskAssessment.h"

#include <algorithm>

namespace vek {

VekGeneratorAbraSelection VekGeneratorAbraSelection::fromDetail(const AbraDetail &detail)
{
    // Starts with no ids and appends each item's id the first time it is seen, so a detail listing
    // id 5 twice yields [5] once, in row order.
    VekGeneratorAbraSelection selection{detail, {}};
    for (const AbraItem &item : detail.items) {
        if (!selection.selectedItemIds.contains(item.id))
            selection.selectedItemIds.append(item.id);
    }
    return selection;
}

qsizetype VekGeneratorAbraSelection::sentPointCount() const
{
    // A Loading or Failed selection holds only the ABRA id, so none of its kept ids are counted as
    // sent points.
    if (status != Status::Ready)
        return 0;
    // Counts detail items, not selectedItemIds: a kept id the detail no longer has adds nothing,
    // and an item listed twice in the detail counts twice.
    return std::count_if(detail.items.begin(), detail.items.end(),
                         [this](const AbraItem &item) { return selectedItemIds.contains(item.id); });
}

VekGeneratorRiskAssessment::VekGeneratorRiskAssessment(const QStringList &documentKeys, QObject *parent)
    : QObject(parent)
    , m_keys(documentKeys)
{
    m_entries.reserve(size_t(documentKeys.size()));
    for (const QString &key : documentKeys) {
        auto *notes = new VekTextController({}, this);
        // The key is captured by value for each controller, and the controller is a child of this
        // object, so it lives as long as this object.
        connect(notes, &VekTextController::textChanged, this, [this, key] { emit changed(key); });
        m_entries.push_back(Entry{key, {}, notes, {}});
    }
}

VekGeneratorRiskAssessment::Entry *VekGeneratorRiskAssessment::entry(const QString &documentKey)
{
    for (Entry &e : m_entries) {
        if (e.key == documentKey)
            return &e;
    }
    return nullptr;
}

const VekGeneratorRiskAssessment::Entry *VekGeneratorRiskAssessment::entry(const QString &documentKey) const
{
    // Reuses the non-const lookup; the pointer is handed back as const, so nothing is changed
    // through it.
    return const_cast<VekGeneratorRiskAssessment *>(this)->entry(documentKey);
}

QList<VekGeneratorOtherRisk *> VekGeneratorRiskAssessment::otherRisks(const QString &documentKey) const
{
    const Entry *e = entry(documentKey);
    return e ? e->otherRisks : QList<VekGeneratorOtherRisk *>{};
}

QVariantList VekGeneratorRiskAssessment::otherRiskList(const QString &documentKey) const
{
    QVariantList list;
    for (VekGeneratorOtherRisk *risk : otherRisks(documentKey))
        list.append(QVariant::fromValue(risk));
    return list;
}

void VekGeneratorRiskAssessment::adopt(const QString &documentKey, VekGeneratorOtherRisk *risk)
{
    // Takes ownership, so the risk is deleted with this object if it is not released earlier.
    risk->setParent(this);
    connect(risk, &VekGeneratorOtherRisk::changed, this, [this, documentKey] { emit changed(documentKey); });
}

void VekGeneratorRiskAssessment::addOtherRisk(const QString &documentKey)
{
    Entry *e = entry(documentKey);
    if (!e)
        return;
    auto *risk = new VekGeneratorOtherRisk(this);
    adopt(documentKey, risk);
    e->otherRisks.append(risk);
    emit otherRisksReplaced(documentKey);
    emit changed(documentKey);
}

void VekGeneratorRiskAssessment::removeOtherRisk(const QString &documentKey, int position)
{
    Entry *e = entry(documentKey);
    if (!e || position < 0 || position >= e->otherRisks.size())
        return;
    // otherRisksReplaced is emitted while the removed risk still exists; disconnecting then stops
    // its later signals from reporting changes for this document, and deleteLater defers the
    // deletion to the event loop.
    VekGeneratorOtherRisk *removed = e->otherRisks.takeAt(position);
    emit otherRisksReplaced(documentKey);
    // Released once nothing shown can still be reading it.
    removed->disconnect(this);
    removed->deleteLater();
    emit changed(documentKey);
}

void VekGeneratorRiskAssessment::replaceOtherRisks(const QString &documentKey, const QList<VekGeneratorOtherRisk *> &risks)
{
    Entry *e = entry(documentKey);
    if (!e) {
        // With no entry for the key nothing would own the given risks, so they are deleted at
        // once.
        qDeleteAll(risks);
        return;
    }
    // The old list is taken out before the new risks are added and is released only after views
    // were told to rebuild.
    const QList<VekGeneratorOtherRisk *> old = std::exchange(e->otherRisks, {});
    for (VekGeneratorOtherRisk *risk : risks) {
        adopt(documentKey, risk);
        e->otherRisks.append(risk);
    }
    emit otherRisksReplaced(documentKey);
    for (VekGeneratorOtherRisk *risk : old) {
        risk->disconnect(this);
        risk->deleteLater();
    }
    emit changed(documentKey);
}

VekTextController *VekGeneratorRiskAssessment::notes(const QString &documentKey) const
{
    const Entry *e = entry(documentKey);
    return e ? e->notes : nullptr;
}

QList<VekGeneratorAbraSelection> VekGeneratorRiskAssessment::abraSelections(const QString &documentKey) const
{
    const Entry *e = entry(documentKey);
    return e ? e->abraSelections : QList<VekGeneratorAbraSelection>{};
}

void VekGeneratorRiskAssessment::setAbraSelections(const QString &documentKey, QList<VekGeneratorAbraSelection> selections)
{
    Entry *e = entry(documentKey);
    if (!e)
        return;
    e->abraSelections = std::move(selections);
    emit changed(documentKey);
}

bool VekGeneratorRiskAssessment::hasContent(const QString &documentKey) const
{
    const Entry *e = entry(documentKey);
    if (!e)
        return false;
    const bool anyPoint = std::any_of(e->abraSelections.begin(), e->abraSelections.end(),
                                      [](const VekGeneratorAbraSelection &s) { return s.sentPointCount() > 0; });
    return anyPoint || std::any_of(e->otherRisks.begin(), e->otherRisks.end(),
                                   [](const VekGeneratorOtherRisk *risk) { return risk->isComplete(); });
}

} // namespace vek
