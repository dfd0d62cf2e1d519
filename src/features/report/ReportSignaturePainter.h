#pragma once

#include "RiskReportRules.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vek {

// Paints a stored "draw:" signature read-only, centred and scaled to the item with 12 px free on
// the tighter side; pen lifts break the line.
class ReportSignaturePainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString signature READ signature WRITE setSignature NOTIFY signatureChanged)
    // The text decodes to at least one entry (a point or a pen lift): the item shows a drawing.
    Q_PROPERTY(bool hasEntries READ hasEntries NOTIFY geometryOrPointsChanged)
    // How many lines the current entries paint at the current size (what the item draws).
    Q_PROPERTY(int lineCount READ lineCount NOTIFY geometryOrPointsChanged)

public:
    explicit ReportSignaturePainter(QQuickItem *parent = nullptr);

    const QString &signature() const { return m_signature; }
    void setSignature(const QString &text);
    bool hasEntries() const { return !m_entries.isEmpty(); }
    int lineCount() const;
    QList<QLineF> lines() const;

    void paint(QPainter *painter) override;

signals:
    void signatureChanged();
    void geometryOrPointsChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QString m_signature;
    QList<riskreport::SignatureEntry> m_entries;
};

} // namespace vek
