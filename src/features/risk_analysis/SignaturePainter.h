#pragma once

#include "SignatureDrawing.h"

#include <QQuickPaintedItem>

#include <optional>
#include <QtQml/qqmlregistration.h>

namespace vek {

// Draws a signature: one straight line between every two neighbouring points, broken at pen lifts.
// As a preview it takes a stored "draw:" text and fits it to its area; as the pad of the signature
// dialog it collects the strokes drawn on it (startStroke, extendStroke, endStroke) and draws them
// as they are.
class SignaturePainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString drawing READ drawing WRITE setDrawing NOTIFY drawingChanged)
    Q_PROPERTY(bool fit READ fit WRITE setFit NOTIFY fitChanged)
    Q_PROPERTY(bool hasPoint READ hasPoint NOTIFY drawingChanged)

public:
    explicit SignaturePainter(QQuickItem *parent = nullptr);

    QString drawing() const { return signature::serialize(m_points); }
    void setDrawing(const QString &text);
    bool fit() const { return m_fit; }
    void setFit(bool fit);
    bool hasPoint() const { return signature::hasPoint(m_points); }
    const signature::PointList &points() const { return m_points; }

    // A drag past this many pixels from the press starts a stroke; a tap draws nothing (a lone
    // point draws nothing either, yet would pass as a signature).
    static constexpr qreal kDragSlop = 2.0;

    // Pad input in the painter's own coordinates (press, move, release); ignored while the painter
    // has no size yet. The stroke begins at the press once the pointer has moved past the slop.
    Q_INVOKABLE void startStroke(qreal x, qreal y);
    Q_INVOKABLE void extendStroke(qreal x, qreal y);
    // Ends a stroke with a pen lift, unless there is nothing or a lift already.
    Q_INVOKABLE void endStroke();
    Q_INVOKABLE void clear();

    void paint(QPainter *painter) override;

signals:
    void drawingChanged();
    void fitChanged();

private:
    void append(signature::Item item);

    signature::PointList m_points;
    std::optional<QPointF> m_pressedAt;
    bool m_drawing = false;
    bool m_fit = false;
};

} // namespace vek
