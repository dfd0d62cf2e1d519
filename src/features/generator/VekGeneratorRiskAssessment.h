#pragma once

// The risk assessment's content, kept per document key like every other per-document state (only
// the risk assessment shows and sends it): the ABRAs chosen with the ids of their selected points,
// the other risks, and a notes text.

#include "VekGeneratorOtherRisk.h"
#include "VekTextController.h"

#include "models/Abra.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <vector>

namespace vek {

// One ABRA added to a document: its detail as fetched when it was added, and the ids of the points
// that go into the document, in the order they were selected (each once). Ids the detail no longer
// has select nothing but are kept.
struct VekGeneratorAbraSelection
{
    // A saved ABRA is shown at once and its detail fetched after: until then (or when the fetch
    // failed) the detail holds only its id.
    enum class Status { Ready, Loading, Failed };

    AbraDetail detail;
    QList<std::int64_t> selectedItemIds;
    Status status = Status::Ready;

    // Every point selected, in row order.
    static VekGeneratorAbraSelection fromDetail(const AbraDetail &detail);
    // The points that go into the document: the detail's items whose ids are selected.
    qsizetype sentPointCount() const;
};

class VekGeneratorRiskAssessment : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the generator's state")

public:
    explicit VekGeneratorRiskAssessment(const QStringList &documentKeys, QObject *parent = nullptr);

    const QStringList &documentKeys() const { return m_keys; }

    // Other risks, in the order added. The list owns them.
    QList<VekGeneratorOtherRisk *> otherRisks(const QString &documentKey) const;
    Q_INVOKABLE QVariantList otherRiskList(const QString &documentKey) const;
    // A new risk with empty texts and both levels "Middels" at the end.
    Q_INVOKABLE void addOtherRisk(const QString &documentKey);
    // Removes the risk at that position (from 0) and releases it; a position outside the list
    // changes nothing.
    Q_INVOKABLE void removeOtherRisk(const QString &documentKey, int position);
    // Puts these risks in place of the document's current ones, which are released.
    void replaceOtherRisks(const QString &documentKey, const QList<VekGeneratorOtherRisk *> &risks);

    Q_INVOKABLE vek::VekTextController *notes(const QString &documentKey) const;

    QList<VekGeneratorAbraSelection> abraSelections(const QString &documentKey) const;
    void setAbraSelections(const QString &documentKey, QList<VekGeneratorAbraSelection> selections);

    // Some ABRA with at least one point that goes in (sentPointCount), or some complete other risk; notes do not count.
    bool hasContent(const QString &documentKey) const;

signals:
    // Any change of a document's risks (added, removed, edited), ABRAs or notes.
    void changed(const QString &documentKey);
    // Risks added, removed or replaced (not edited): lists shown need rebuilding.
    void otherRisksReplaced(const QString &documentKey);

private:
    struct Entry
    {
        QString key;
        QList<VekGeneratorOtherRisk *> otherRisks;
        VekTextController *notes = nullptr;
        QList<VekGeneratorAbraSelection> abraSelections;
    };
    Entry *entry(const QString &documentKey);
    const Entry *entry(const QString &documentKey) const;
    void adopt(const QString &documentKey, VekGeneratorOtherRisk *risk);

    QStringList m_keys;
    std::vector<Entry> m_entries;
};

} // namespace vek
