#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vek {

// The dark colour scheme, derived from one seed colour by keeping its hue and choosing tones.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor seed MEMBER m_seed CONSTANT)
    Q_PROPERTY(QColor primary MEMBER m_primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER m_onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer MEMBER m_primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER m_onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor background MEMBER m_background CONSTANT)
    Q_PROPERTY(QColor surface MEMBER m_surface CONSTANT)
    Q_PROPERTY(QColor surfaceContainer MEMBER m_surfaceContainer CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHigh MEMBER m_surfaceContainerHigh CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER m_onSurface CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER m_onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor outline MEMBER m_outline CONSTANT)
    Q_PROPERTY(QColor error MEMBER m_error CONSTANT)
    // The factor for the length of every one-shot animation (page transitions, fades): that of the
    // program's waits, so that tests, which shorten those, do not wait out animations either.
    // Endless animations (busy indicators) keep their pace.
    Q_PROPERTY(double motionScale MEMBER m_motionScale CONSTANT)
public:
    static constexpr QRgb kSeed = 0xFF4DB6AC;
    explicit Theme(QObject *parent = nullptr);

    // A colour of the seed's hue at the given tone (0 black .. 100 white) and chroma (0..1).
    static QColor tone(QColor seed, double tone, double chroma);

private:
    QColor m_seed, m_primary, m_onPrimary, m_primaryContainer, m_onPrimaryContainer, m_background,
        m_surface, m_surfaceContainer, m_surfaceContainerHigh, m_onSurface, m_onSurfaceVariant,
        m_outline, m_error;
    double m_motionScale = 1.0;
};

} // namespace vek
