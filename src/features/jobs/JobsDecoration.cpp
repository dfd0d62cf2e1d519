/*
 * Two decorative Quick items painted with QPainter. GlowOrb repaints whenever its colour or
 * strength changes. StarDust draws a fixed pattern that depends only on the item's width and
 * height.
 */
#include "JobsDecoration.h"

#include <QPainter>
#include <QRadialGradient>

namespace vek {

GlowOrb::GlowOrb(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void GlowOrb::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void GlowOrb::setStrength(qreal strength)
{
    if (qFuzzyCompare(m_strength, strength))
        return;
    m_strength = strength;
    emit strengthChanged();
    update();
}

void GlowOrb::paint(QPainter *painter)
{
    const QRectF box = boundingRect();
    // The radius comes from the shorter side, so the orb stays round in a non-square item. With
    // the default strength of 0.1 the alphas run 0.1 at the centre, 0.045 halfway and 0 at the
    // edge. A strength of 3 clamps both the centre and the halfway alpha to 1.
    const qreal radius = qMin(box.width(), box.height()) / 2;
    if (radius <= 0)
        return;
    QRadialGradient gradient(box.center(), radius);
    QColor inner = m_color;
    inner.setAlphaF(float(qBound<qreal>(0, m_strength, 1)));
    QColor middle = m_color;
    middle.setAlphaF(float(qBound<qreal>(0, m_strength * 0.45, 1)));
    QColor outer = m_color;
    outer.setAlphaF(0);
    gradient.setColorAt(0, inner);
    gradient.setColorAt(0.5, middle);
    gradient.setColorAt(1, outer);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawEllipse(box.center(), radius, radius);
}

StarDust::StarDust(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void StarDust::paint(QPainter *painter)
{
    QColor dot(0xE8, 0xFD, 0xFF);
    dot.setAlphaF(0.14f);
    painter->setPen(Qt::NoPen);
    painter->setBrush(dot);
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const qreal h = height();
    // An item 210 units tall or less gets no dots. On the first row, y = 210, dots start at x =
    // 28, and (28 + 210) % 3 = 1 gives the small radius.
    for (int y = 210; y < h; y += 16) {
        for (int x = (y % 20) + 18; x < w; x += 14) {
            const qreal r = (x + y) % 3 == 0 ? 1.1 : 0.6;
            painter->drawEllipse(QPointF(x, y), r, r);
        }
    }
}

} // namespace vek
