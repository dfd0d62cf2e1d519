#include "ReportImagePreview.h"

#include "text/Text.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace vek {

namespace {

// Large photos are decoded no wider than a preview can use.
constexpr int kFileDecodeWidth = 1280;
constexpr int kMemoryDecodeWidth = 640;

QImage readScaled(QImageReader &reader, int width)
{
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && size.width() > width)
        reader.setScaledSize(QSize(width, std::max(1, int(qint64(size.height()) * width / size.width()))));
    return reader.read();
}

} // namespace

ReportImagePreview::ReportImagePreview(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

void ReportImagePreview::setPath(const QString &path)
{
    if (m_path == path)
        return;
    m_path = path;
    emit sourceChanged();
    reload();
}

void ReportImagePreview::setBase64(const QString &base64)
{
    if (m_base64 == base64)
        return;
    m_base64 = base64;
    emit sourceChanged();
    reload();
}

void ReportImagePreview::setCrop(bool crop)
{
    if (m_crop == crop)
        return;
    m_crop = crop;
    emit cropChanged();
    update();
}

QImage ReportImagePreview::decode(const QString &path, const QString &base64)
{
    const QString file = text::trim(path);
    if (!file.isEmpty()) {
        QImageReader reader(file);
        const QImage image = readScaled(reader, kFileDecodeWidth);
        if (!image.isNull())
            return image;
    }
    const QString text = text::trim(base64);
    if (text.isEmpty())
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    QByteArray bytes = *decoded;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readScaled(reader, kMemoryDecodeWidth);
}

void ReportImagePreview::reload()
{
    const bool had = hasImage();
    m_image = decode(m_path, m_base64);
    if (had != hasImage())
        emit hasImageChanged();
    update();
}

void ReportImagePreview::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF box(width(), height());
    QSizeF size = QSizeF(m_image.size()).scaled(box, m_crop ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target((box.width() - size.width()) / 2, (box.height() - size.height()) / 2, size.width(), size.height());
    painter->setClipRect(QRectF(QPointF(0, 0), box));
    painter->drawImage(target, m_image);
}

} // namespace vek
