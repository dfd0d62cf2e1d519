#include "DocumentThumbnails.h"

namespace vek {

QMutex DocumentThumbnails::s_mutex;
QHash<QString, QImage> DocumentThumbnails::s_images;

QImage DocumentThumbnails::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    QImage image;
    {
        QMutexLocker lock(&s_mutex);
        image = s_images.value(id);
    }
    // An unknown id yields a null image. A known image is scaled to cover the requested size while
    // keeping its aspect ratio, so one side may exceed the request.
    if (!image.isNull() && requestedSize.isValid())
        image = image.scaled(requestedSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    if (size)
        *size = image.size();
    return image;
}

void DocumentThumbnails::put(const QString &pageKey, qint64 documentId, const QImage &image)
{
    QMutexLocker lock(&s_mutex);
    s_images.insert(pageKey + QLatin1Char('/') + QString::number(documentId), image);
}

void DocumentThumbnails::dropPage(const QString &pageKey)
{
    QMutexLocker lock(&s_mutex);
    // The trailing slash keeps dropping page "a" from also removing the entries of page "ab".
    const QString prefix = pageKey + QLatin1Char('/');
    for (auto it = s_images.begin(); it != s_images.end();) {
        if (it.key().startsWith(prefix))
            it = s_images.erase(it);
        else
            ++it;
    }
}

} // namespace vek
