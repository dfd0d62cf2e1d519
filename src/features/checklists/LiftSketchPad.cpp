/*
 * Turns mouse gestures into strokes through a SketchPadModel and paints them through a
 * StrokeCache. A press is only remembered; the first move past the drag distance starts the
 * model's gesture, and later moves extend it. Release or ungrab ends it and emits edited with the
 * whole list. The model's rewrites counter tells paint when erasing has changed earlier items, so
 * the cached picture is rebuilt.
 */
#include "LiftSketchPad.h"

#include <QGuiApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

namespace vek {

LiftSketchPad::LiftSketchPad(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // No button is taken until setEditable(true), matching m_editable starting false.
    setAcceptedMouseButtons(Qt::NoButton);
}

void LiftSketchPad::setSamples(const QVariant &samples)
{
    const sketch::SketchList given = samples.value<sketch::SketchList>();
    // An equal list is ignored and keeps the cache. A different one may not be an append, so the
    // cache is dropped.
    if (sketch::sameSketch(given, m_model.items))
        return;
    m_model.items = given;
    m_cache.invalidate();
    emit samplesChanged();
    update();
}

void LiftSketchPad::setEditable(bool editable)
{
    if (m_editable == editable)
        return;
    m_editable = editable;
    setAcceptedMouseButtons(editable ? Qt::LeftButton : Qt::NoButton);
    // Turning editing off mid-stroke closes the stroke and still hands the list on.
    if (!editable && m_model.drawing())
        finishGesture();
    emit editableChanged();
}

void LiftSketchPad::setColor(const QColor &color)
{
    if (m_model.color == color.rgba())
        return;
    m_model.color = color.rgba();
    emit toolChanged();
}

void LiftSketchPad::setStrokeWidth(qreal width)
{
    if (m_model.strokeWidth == width)
        return;
    m_model.strokeWidth = width;
    emit toolChanged();
}

void LiftSketchPad::setEraser(bool eraser)
{
    if (m_model.eraser == eraser)
        return;
    m_model.eraser = eraser;
    emit toolChanged();
}

void LiftSketchPad::paint(QPainter *painter)
{
    // Erasing changes items other than by appending, which the cache cannot notice by itself. A
    // changed counter is the signal to rebuild.
    if (m_model.rewrites() != m_cachedRewrites) {
        m_cachedRewrites = m_model.rewrites();
        m_cache.invalidate();
    }
    // While a stroke is drawn, everything before it is one cached picture.
    const bool live = m_model.drawing() && !m_model.eraser && m_liveFrom >= 0;
    // With no live stroke, liveFrom is the list's size, so every item counts as finished and goes
    // into the picture.
    m_cache.paint(*painter, m_model.items, live ? m_liveFrom : m_model.items.size(), size());
}

void LiftSketchPad::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Keeps the model's canvas, used for clamping, equal to the item's size.
    m_model.canvas = newGeometry.size();
}

void LiftSketchPad::mousePressEvent(QMouseEvent *event)
{
    if (!m_editable || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressedAt = event->position();
    // Accepting the press is what routes the following moves and the release to this item.
    event->accept();
}

void LiftSketchPad::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_editable || !m_pressedAt) {
        event->ignore();
        return;
    }
    const QPointF p = event->position();
    if (m_model.drawing()) {
        m_model.updateAt(p);
        redraw();
    } else if (QLineF(*m_pressedAt, p).length() >= QGuiApplication::styleHints()->startDragDistance()) {
        // A drag is recognised: the stroke starts where that happened.
        setKeepMouseGrab(true);
        m_model.startAt(p);
        // Items before the last one count as finished for the cache. With the eraser on, -1 means
        // there is no live part.
        m_liveFrom = m_model.eraser ? -1 : m_model.items.size() - 1;
        emit drawingChanged();
        redraw();
    }
    event->accept();
}

void LiftSketchPad::mouseReleaseEvent(QMouseEvent *event)
{
    // A release after no drag is a tap: only the remembered press is cleared.
    m_pressedAt.reset();
    if (m_model.drawing())
        finishGesture();
    event->accept();
}

void LiftSketchPad::mouseUngrabEvent()
{
    m_pressedAt.reset();
    if (m_model.drawing())
        finishGesture();
}

void LiftSketchPad::finishGesture()
{
    // model.end() closes the stroke before edited copies the list, and m_liveFrom is reset first,
    // so the final repaint caches the whole stroke.
    setKeepMouseGrab(false);
    m_model.end();
    m_liveFrom = -1;
    emit drawingChanged();
    redraw();
    emit edited(QVariant::fromValue(m_model.items));
}

void LiftSketchPad::redraw()
{
    // Signals on each step, so anything bound to samples follows the stroke while it is drawn.
    emit samplesChanged();
    update();
}

} // namespace vek
