/*
 * Implements the signature item. The property setters repaint and notify only on a real change.
 * Pad input goes through a press, move and release state: m_pressedAt holds the press until the
 * drag passes the slop, and m_drawing marks a started stroke. paint draws the held points, fitted
 * to the item's size when fit is set.
 */
#include "SignaturePainter.h"

#include <QLineF>
#include <QPainter>
#include <QPen>

#include <utility>

namespace vek {

SignaturePainter::SignaturePainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SignaturePainter::setDrawing(const QString &text)
{
    signature::PointList points = signature::deserialize(text);
    // A text that parses to the points already held changes nothing and emits no signal.
    if (points == m_points)
        return;
    m_points = std::move(points);
    update();
    emit drawingChanged();
}

void SignaturePainter::setFit(bool fit)
{
    if (m_fit == fit)
        return;
    m_fit = fit;
    update();
    emit fitChanged();
}

void SignaturePainter::append(signature::Item item)
{
    m_points.append(item);
    update();
    emit drawingChanged();
}

void SignaturePainter::startStroke(qreal x, qreal y)
{
    // A new press drops any stroke left open without a release. A painter with no size keeps no
    // press, so the moves that follow are ignored.
    m_drawing = false;
    m_pressedAt.reset();
    if (width() <= 0 || height() <= 0)
        return;
    m_pressedAt = QPointF(x, y);
}

void SignaturePainter::extendStroke(qreal x, qreal y)
{
    if (width() <= 0 || height() <= 0 || !m_pressedAt)
        return;
    const QPointF at(x, y);
    if (!m_drawing) {
        // Moves within kDragSlop of the press are ignored. The first move past it appends the
        // press point and then the move, so the stroke starts where the pointer went down.
        if (QLineF(*m_pressedAt, at).length() <= kDragSlop)
            return;
        m_drawing = true;
        append(*m_pressedAt);
    }
    append(at);
}

void SignaturePainter::endStroke()
{
    m_pressedAt.reset();
    // A release after a mere tap appends nothing.
    if (!std::exchange(m_drawing, false))
        return;
    if (width() <= 0 || height() <= 0 || m_points.isEmpty() || !m_points.last())
        return;
    append(std::nullopt);
}

void SignaturePainter::clear()
{
    if (m_points.isEmpty())
        return;
    m_points.clear();
    update();
    emit drawingChanged();
}

void SignaturePainter::paint(QPainter *painter)
{
    // Fitting is done on a copy at each paint, so m_points keeps the pad's own coordinates.
    const signature::PointList points = m_fit ? signature::fitted(m_points, size()) : m_points;
    QPen pen(QColor::fromRgba(0xFFD7FFF7));
    pen.setWidthF(3);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->setRenderHint(QPainter::Antialiasing);
    // A line is drawn only between two neighbouring points, so a lift on either side breaks the
    // line and a lone point draws nothing.
    for (qsizetype i = 1; i < points.size(); ++i) {
        if (points.at(i - 1) && points.at(i))
            painter->drawLine(*points.at(i - 1), *points.at(i));
    }
}

} // namespace vek
