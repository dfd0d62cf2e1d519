#pragma once

#include "models/JobDocuments.h"

#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace vek {

// The PSI dialog's live pad: a straight line between every two neighbouring points of the drawing
// (pen lifts break it), in the pad's own coordinates, clipped to the pad.
class PsiSignaturePainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // The drawing as the dialog state holds it (a point list carried in a QVariant).
    Q_PROPERTY(QVariant points READ pointsVariant WRITE setPoints NOTIFY pointsChanged)

public:
    explicit PsiSignaturePainter(QQuickItem *parent = nullptr);

    QVariant pointsVariant() const { return QVariant::fromValue(m_points); }
    void setPoints(const QVariant &points);
    const QList<SignaturePoint> &points() const { return m_points; }

    void paint(QPainter *painter) override;

signals:
    void pointsChanged();

private:
    QList<SignaturePoint> m_points;
};

// The thumbnail of a stored PSI signature: its strokes scaled and centred into the item. Repaints
// only when it is given a different point list.
class PsiSignaturePreviewPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant points READ pointsVariant WRITE setPoints NOTIFY pointsChanged)
    // Strokes drawn in the current size (tests read what a thumbnail shows).
    Q_PROPERTY(int strokeCount READ strokeCount NOTIFY pointsChanged)

public:
    explicit PsiSignaturePreviewPainter(QQuickItem *parent = nullptr);

    QVariant pointsVariant() const { return QVariant::fromValue(m_points); }
    void setPoints(const QVariant &points);
    int strokeCount() const;

    void paint(QPainter *painter) override;

signals:
    void pointsChanged();

private:
    QList<SignaturePoint> m_points;
};

} // namespace vek
