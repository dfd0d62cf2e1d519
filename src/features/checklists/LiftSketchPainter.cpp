#include "LiftSketchPainter.h"

#include <QPainter>

namespace vek {

LiftSketchPainter::LiftSketchPainter(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void LiftSketchPainter::setSamples(const QVariant &samples)
{
    // Every new list repaints; the pad hands over a new one after each change.
    m_items = samples.value<sketch::SketchList>();
    emit samplesChanged();
    update();
}

void LiftSketchPainter::setFitted(bool fitted)
{
    if (m_fitted == fitted)
        return;
    m_fitted = fitted;
    emit fittedChanged();
    update();
}

void LiftSketchPainter::paint(QPainter *painter)
{
    sketch::paintSketch(*painter, m_items, size(), m_fitted);
}

LiftSketchPicture::LiftSketchPicture(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

void LiftSketchPicture::setSource(const QString &source)
{
    if (m_source == source)
        return;
    m_source = source;
    m_picture = QImage();
    if (const std::optional<QByteArray> bytes = sketch::decodeDataImage(source.isEmpty() ? std::nullopt : std::optional(source)))
        m_picture = QImage::fromData(*bytes);
    emit sourceChanged();
    update();
}

void LiftSketchPicture::paint(QPainter *painter)
{
    sketch::paintPictureFitted(*painter, m_picture, size());
}

} // namespace vek
