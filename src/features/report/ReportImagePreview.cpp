#include "ReportImagePreview.h"

#include "PhotoCompression.h"
#include "PickedPhotos.h"
#include "images/BoundedImage.h"
#include "platform/ReaderPool.h"
#include "text/Text.h"

#include <QCache>
#include <QDateTime>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

#include <functional>

namespace vek {

namespace {

// Large photos are decoded no larger than a preview can use.
constexpr int kFileDecodeWidth = 1280;
constexpr int kMemoryDecodeWidth = 640;

// The cards are drawn again after every change of the activities; decoded previews are kept, so
// that a page with many photos does not decode them all again each time. Cost in kilobytes.
// Previews decode on the reader pool, so the cache is shared between threads.
QCache<QString, QImage> &previewCache()
{
    static QCache<QString, QImage> cache(96 * 1024);
    return cache;
}

QMutex &previewCacheMutex()
{
    static QMutex mutex;
    return mutex;
}

QImage cached(const QString &key, const std::function<QImage()> &decode)
{
    {
        const QMutexLocker lock(&previewCacheMutex());
        if (const QImage *hit = previewCache().object(key))
            return *hit;
    }
    QImage image = decode();
    if (!image.isNull()) {
        const QMutexLocker lock(&previewCacheMutex());
        previewCache().insert(key, new QImage(image), int(std::max<qsizetype>(1, image.sizeInBytes() / 1024)));
    }
    return image;
}

// Decoded to cover a square of that side (a slot crops it), and never more than four times its
// pixels: a picture of 640 x 52,000 comes out as a narrow strip, not 133 MB.
QImage readScaled(const QByteArray &bytes, int side)
{
    const QSize box(side, side);
    return images::decodeBounded(bytes, box, Qt::KeepAspectRatioByExpanding, 4 * qint64(side) * side);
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

void ReportImagePreview::setJobId(qint64 jobId)
{
    if (m_jobId == jobId)
        return;
    m_jobId = jobId;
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

QImage ReportImagePreview::decode(const pickedphotos::Scope &picks, const QString &path, const QString &base64)
{
    // Held text stands: it is what the report is saved with, whatever file is at the path now.
    const QString text = text::trim(base64);
    if (!text.isEmpty()) {
        const QString key = QStringLiteral("b64:%1:%2").arg(text.size()).arg(qHash(text));
        const QImage image = cached(key, [&text] {
            const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return QImage();
            return readScaled(*decoded, kMemoryDecodeWidth);
        });
        if (!image.isNull())
            return image;
    }
    // A file only when the user picked it here (pickedphotos); no other path is ever opened.
    const QString file = text::trim(path);
    if (file.isEmpty() || !pickedphotos::wasPicked(picks, file))
        return {};
    const QFileInfo info(file);
    if (!info.isFile())
        return {};
    // A new picture under the same name has another time or size.
    const QString key = QStringLiteral("file:%1:%2:%3")
                            .arg(info.absoluteFilePath())
                            .arg(info.lastModified().toMSecsSinceEpoch())
                            .arg(info.size());
    return cached(key, [&picks, &file] {
        pickedphotos::PhotoFile photo = pickedphotos::read(picks, file, photos::kMaxPhotoBytes);
        if (photo.status != pickedphotos::PhotoFile::Status::Read)
            return QImage();
        return readScaled(photo.bytes, kFileDecodeWidth);
    });
}

void ReportImagePreview::reload()
{
    // Decoded on the reader pool: a photo, even a bounded one, takes long enough to stall the
    // window. Only the newest request's picture is shown; the last one stays until it arrives.
    const quint64 generation = ++m_generation;
    // The watcher is the item's child: an item destroyed meanwhile hears nothing of the result.
    // (QFuture::then with a context asserts in Qt 6.4 when that context is gone first.)
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_generation || watcher->future().resultCount() == 0)
            return;
        const bool had = hasImage();
        m_image = watcher->result();
        if (had != hasImage())
            emit hasImageChanged();
        update();
    });
    watcher->setFuture(runOnReaderPool([picks = pickedphotos::scopeFor(m_jobId), path = m_path, base64 = m_base64] {
        return decode(picks, path, base64);
    }));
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
