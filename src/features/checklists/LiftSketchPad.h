#pragma once

#include "LiftSketch.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vek {

// The drawing surface of the sketch editor. While editable, a drag (a press that has moved past
// the platform's drag distance) draws a stroke from the point where it was recognised, or erases
// with the eraser on; a tap draws nothing. The pad keeps its own list and hands a copy on (edited)
// at the end of each gesture. A list set from outside replaces its own only when the two differ
// sample by sample.
class LiftSketchPad : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant samples READ samples WRITE setSamples NOTIFY samplesChanged)
    Q_PROPERTY(bool editable READ editable WRITE setEditable NOTIFY editableChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY toolChanged)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY toolChanged)
    Q_PROPERTY(bool eraser READ eraser WRITE setEraser NOTIFY toolChanged)
    Q_PROPERTY(bool drawing READ drawing NOTIFY drawingChanged)

public:
    explicit LiftSketchPad(QQuickItem *parent = nullptr);

    QVariant samples() const { return QVariant::fromValue(m_model.items); }
    void setSamples(const QVariant &samples);
    bool editable() const { return m_editable; }
    void setEditable(bool editable);
    QColor color() const { return QColor::fromRgba(m_model.color); }
    void setColor(const QColor &color);
    qreal strokeWidth() const { return m_model.strokeWidth; }
    void setStrokeWidth(qreal width);
    bool eraser() const { return m_model.eraser; }
    void setEraser(bool eraser);
    bool drawing() const { return m_model.drawing(); }
    const sketch::SketchPadModel &model() const { return m_model; }

    void paint(QPainter *painter) override;

signals:
    void samplesChanged();
    void editableChanged();
    void toolChanged();
    void drawingChanged();
    // The pad's list at the end of a gesture.
    void edited(const QVariant &samples);

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    void finishGesture();
    void redraw();

    sketch::SketchPadModel m_model;
    // The finished strokes, painted once; the stroke under way starts at m_liveFrom.
    sketch::StrokeCache m_cache;
    quint64 m_cachedRewrites = 0;
    qsizetype m_liveFrom = -1;
    bool m_editable = false;
    std::optional<QPointF> m_pressedAt;
};

} // namespace vek
