#include "images/BoundedImage.h"

#include "platform/ReaderPool.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace vek::images {

namespace {

// The picture's device as the decoder sees it: every read goes through to it until the program
// ends (readersStopping), and fails from then on. The decoders read a few kilobytes at a time, so
// a decode under way stops within one piece, as a picture cut short does (a null image, or a
// JPEG's rest left grey).
class StoppableDevice final : public QIODevice
{
public:
    explicit StoppableDevice(QIODevice *source) : m_source(source), m_start(source->pos())
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return m_source->isSequential(); }
    qint64 size() const override { return isSequential() ? 0 : m_source->size() - m_start; }
    bool seek(qint64 pos) override
    {
        return QIODevice::seek(pos) && (isSequential() || m_source->seek(m_start + pos));
    }
    qint64 bytesAvailable() const override
    {
        return isSequential() ? m_source->bytesAvailable() : QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (readersStopping())
            return -1;
        return m_source->read(data, maxSize);
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice *m_source;
    qint64 m_start;
};

} // namespace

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
    if (readersStopping())
        return {};
    StoppableDevice stoppable(device);
    QImageReader reader(&stoppable);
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
