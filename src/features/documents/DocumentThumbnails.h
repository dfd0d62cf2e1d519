#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>
#include <QString>

namespace vek {

// The picture thumbnails of the documents pages, decoded once per page and served to QML as
// "image://docthumbs/<page key>/<document id>". Pages put and drop their own entries.
class DocumentThumbnails : public QQuickImageProvider
{
public:
    static constexpr const char *kProviderId = "docthumbs";

    DocumentThumbnails() : QQuickImageProvider(QQuickImageProvider::Image) {}

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    static void put(const QString &pageKey, qint64 documentId, const QImage &image);
    static void dropPage(const QString &pageKey);

private:
    static QMutex s_mutex;
    static QHash<QString, QImage> s_images;
};

} // namespace vek
