#pragma once

// Decoding pictures from outside (photos, pictures in documents) at the size they are used, not
// whole first: a JPEG scales while it is decoded, so a 100-megapixel camera photo never needs
// its full 400 MB. The toolkit's reader also refuses to allocate more than its limit (128 MB);
// every size asked here stays below kMaxDecodedPixels.

#include <QImage>
#include <QSize>

class QByteArray;
class QIODevice;

namespace vek::images {

// Pixels of one decoded picture (4 bytes each): 24 megapixels, 96 MB.
inline constexpr qint64 kMaxDecodedPixels = 24'000'000;

// The size a picture of `stored` size is decoded at: scaled down (never up), keeping its
// proportions, so that it fits `box` (Qt::KeepAspectRatio) or covers it
// (Qt::KeepAspectRatioByExpanding), and holds at most maxPixels. An invalid box means no bound
// but the pixels.
QSize boundedSize(QSize stored, QSize box, Qt::AspectRatioMode mode = Qt::KeepAspectRatio,
                  qint64 maxPixels = kMaxDecodedPixels);

// Decodes upright (the orientation tag applied) at boundedSize of its stored size. Null when the
// bytes are no picture this program can read, or the picture cannot be brought under the bound.
// Once the program ends (readersStopping) a decode stops at its next read of the bytes.
QImage decodeBounded(QIODevice *device, QSize box, Qt::AspectRatioMode mode = Qt::KeepAspectRatio,
                     qint64 maxPixels = kMaxDecodedPixels);
QImage decodeBounded(const QByteArray &bytes, QSize box, Qt::AspectRatioMode mode = Qt::KeepAspectRatio,
                     qint64 maxPixels = kMaxDecodedPixels);

} // namespace vek::images
