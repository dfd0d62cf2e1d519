#pragma once

// The working copy behind the dialog that chooses which points of an added ABRA go into the
// document. Nothing reaches the document until accept(); closing it in any other way changes
// nothing.

#include "models/Abra.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

namespace vek {

class VekAbraPointSelector : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the generator's state")
    Q_PROPERTY(QString title READ title CONSTANT)
    // Each point: id, title (its task, else its step), hazardLine ("Risiko: ..." or empty),
    // mitigationLine ("Tiltak: ..." or empty), in row order.
    Q_PROPERTY(QVariantList points READ points CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY selectionChanged)
    Q_PROPERTY(int revision READ revision NOTIFY selectionChanged)

public:
    VekAbraPointSelector(QString documentKey, const AbraDetail &detail, QList<std::int64_t> selected,
                         QObject *parent = nullptr);

    const QString &documentKey() const { return m_documentKey; }
    std::int64_t abraId() const { return m_abraId; }
    const QString &title() const { return m_title; }
    QVariantList points() const { return m_points; }
    QString countText() const;
    int revision() const { return m_revision; }
    const QList<std::int64_t> &selectedIds() const { return m_selected; }

    Q_INVOKABLE bool isSelected(qint64 id, int revision = 0) const;
    Q_INVOKABLE void setSelected(qint64 id, bool selected);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void clearAll();
    // "Bruk valgte punkter": hands the working copy to the document.
    Q_INVOKABLE void accept();
    // "Lukk", Escape or a tap outside.
    Q_INVOKABLE void reject();

signals:
    void selectionChanged();
    void accepted();
    void finished();

private:
    QString m_documentKey;
    std::int64_t m_abraId = 0;
    QString m_title;
    QList<std::int64_t> m_all;
    QVariantList m_points;
    QList<std::int64_t> m_selected;
    int m_revision = 0;
    bool m_done = false;
};

} // namespace vek
