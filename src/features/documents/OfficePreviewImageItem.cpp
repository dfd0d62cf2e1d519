/*
 * Keeps one image and paints it as large as fits the item without cropping, keeping its aspect
 * ratio and centring the leftover space on both sides.
 */
#include "OfficePreviewImageItem.h"

#include <QPainter>

namespace vek {

OfficePreviewImageItem::OfficePreviewImageItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void OfficePreviewImageItem::setImage(const QImage &image)
{
    // A copy of the image already held has the same cache key, so setting it again skips the
    // signal and the repaint.
    if (image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    emit imageChanged();
    update();
}

void OfficePreviewImageItem::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    // Example: a 400×200 image in a 300×300 item fits as 300×150, and the next line places it at y
    // = 75.
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(width(), height()), Qt::KeepAspectRatio);
    const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                        fitted.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_image);
}

} // namespace vek
