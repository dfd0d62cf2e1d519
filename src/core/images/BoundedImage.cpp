#include "images/BoundedImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace vek::images {

QSize boundedSize(QSize stored, QSize box, Qt::AspectRatioMode mode, qint64 maxPixels)
{
    if (stored.isEmpty())
        return stored;
    QSize size = stored;
    if (box.isValid() && !box.isEmpty()) {
        const QSize fitted = stored.scaled(box, mode);
        if (qint64(fitted.width()) * fitted.height() < qint64(size.width()) * size.height())
            size = fitted;
    }
    const qint64 pixels = qint64(size.width()) * size.height();
    if (maxPixels > 0 && pixels > maxPixels) {
        const double factor = std::sqrt(double(maxPixels) / double(pixels));
        size = QSize(int(size.width() * factor), int(size.height() * factor));
    }
    return size.expandedTo(QSize(1, 1));
}

QImage decodeBounded(QIODevice *device, QSize box, Qt::AspectRatioMode mode, qint64 maxPixels)
{
    QImageReader reader(device);
    reader.setAutoTransform(true);
    QSize stored = reader.size();
    if (!stored.isValid())
        return {};
    // The orientation tag turns a picture a quarter: the box applies to it upright.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    if (turned)
        stored.transpose();
    QSize target = boundedSize(stored, box, mode, maxPixels);
    if (target != stored) {
        if (turned)
            target.transpose();
        reader.setScaledSize(target);
    }
    return reader.read();
}

QImage decodeBounded(const QByteArray &bytes, QSize box, Qt::AspectRatioMode mode, qint64 maxPixels)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return decodeBounded(&buffer, box, mode, maxPixels);
}

} // namespace vek::images
