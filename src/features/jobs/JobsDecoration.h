#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vek {

// A soft glowing circle: a radial gradient from the colour at the given opacity in the middle to
// nothing at the edge. Decoration only; takes no input.
class GlowOrb : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal strength READ strength WRITE setStrength NOTIFY strengthChanged)
public:
    explicit GlowOrb(QQuickItem *parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal strength() const { return m_strength; }
    void setStrength(qreal strength);
    void paint(QPainter *painter) override;

signals:
    void colorChanged();
    void strengthChanged();

private:
    QColor m_color = QColor(0x4D, 0xB6, 0xAC);
    qreal m_strength = 0.1;
};

// The faint dots over the job list's background: rows every 16 units from 210 units below the top,
// a dot every 14 units from (row position modulo 20) + 18, larger where (x + y) modulo 3 is 0.
class StarDust : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit StarDust(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
};

} // namespace vek
