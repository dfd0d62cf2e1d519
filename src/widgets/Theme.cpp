#include "Theme.h"

#include "config/Durations.h"

namespace vek {

QColor Theme::tone(QColor seed, double tone, double chroma)
{
    const float hue = seed.hslHueF();
    return QColor::fromHslF(hue < 0 ? 0 : hue, float(chroma), float(tone / 100.0));
}

Theme::Theme(QObject *parent)
    : QObject(parent)
{
    m_seed = QColor::fromRgba(kSeed);
    m_primary = tone(m_seed, 68, 0.50);
    m_onPrimary = tone(m_seed, 12, 0.60);
    m_primaryContainer = tone(m_seed, 20, 0.60);
    m_onPrimaryContainer = tone(m_seed, 88, 0.55);
    m_background = tone(m_seed, 7, 0.14);
    m_surface = tone(m_seed, 7, 0.14);
    m_surfaceContainer = tone(m_seed, 11, 0.12);
    m_surfaceContainerHigh = tone(m_seed, 15, 0.10);
    m_onSurface = tone(m_seed, 90, 0.08);
    m_onSurfaceVariant = tone(m_seed, 78, 0.10);
    m_outline = tone(m_seed, 55, 0.08);
    m_error = QColor(0xFF, 0xB4, 0xAB);
    m_motionScale = durations::scale();
}

} // namespace vek
