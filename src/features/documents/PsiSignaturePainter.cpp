/*
 * Two painted Quick items draw signature point lists in one ink colour with round caps and joins.
 * The live pad draws raw segments 3.2 wide in its own coordinates and repaints on every set; the
 * thumbnail draws psi::previewStrokes 2.1 wide, fitted to its current size, and repaints only when
 * the list differs. Both clip to their own bounds.
 */
#include "PsiSignaturePainter.h"

#include "PsiBoardRules.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace vek {

namespace {

const QColor kInk = QColor::fromRgba(0xFF0B1723);

QPen inkPen(qreal width)
{
    QPen pen(kInk);
    pen.setWidthF(width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

} // namespace

PsiSignaturePainter::PsiSignaturePainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setClip(true);
}

void PsiSignaturePainter::setPoints(const QVariant &points)
{
    // The pad follows every change of the dialog, so it repaints on each one.
    m_points = points.value<QList<SignaturePoint>>();
    update();
    emit pointsChanged();
}

void PsiSignaturePainter::paint(QPainter *painter)
{
    painter->setClipRect(QRectF(QPointF(0, 0), size()));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(inkPen(3.2));
    for (qsizetype i = 1; i < m_points.size(); ++i) {
        // A segment needs both neighbours to be points, so a pen lift breaks the line, and a lone
        // point between two lifts draws nothing.
        if (m_points.at(i - 1) && m_points.at(i))
            painter->drawLine(*m_points.at(i - 1), *m_points.at(i));
    }
}

PsiSignaturePreviewPainter::PsiSignaturePreviewPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setClip(true);
}

void PsiSignaturePreviewPainter::setPoints(const QVariant &points)
{
    QList<SignaturePoint> list = points.value<QList<SignaturePoint>>();
    // An equal list returns early, so neither repaint nor pointsChanged happens.
    if (list == m_points)
        return;
    m_points = std::move(list);
    update();
    emit pointsChanged();
}

int PsiSignaturePreviewPainter::strokeCount() const
{
    // Recomputed for the current size on each read, so the value follows resizes even though
    // pointsChanged only fires for new points.
    return int(psi::previewStrokes(m_points, size()).size());
}

void PsiSignaturePreviewPainter::paint(QPainter *painter)
{
    painter->setClipRect(QRectF(QPointF(0, 0), size()));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(inkPen(2.1));
    painter->setBrush(Qt::NoBrush);
    for (const QPolygonF &stroke : psi::previewStrokes(m_points, size())) {
        // stroke.first() always exists here, since previewStrokes keeps only strokes of two or
        // more points.
        QPainterPath path(stroke.first());
        for (qsizetype i = 1; i < stroke.size(); ++i)
            path.lineTo(stroke.at(i));
        painter->drawPath(path);
    }
}

} // namespace vek
