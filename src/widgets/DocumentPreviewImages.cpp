#include "DocumentPreviewImages.h"

#include "PdfLinkReader.h"
#include "images/BoundedImage.h"

#include <QAtomicInt>
#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QImageReader>
#include <QPdfDocument>
#include <QPainter>
#include <QPdfDocumentRenderOptions>
#include <QQmlEngine>
#include <QQuickAsyncImageProvider>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace vek::documents {

namespace {

constexpr auto providerName = "vekpreview";

struct Registry
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<PreviewSource>> sources;
    quint64 next = 0;
};

Registry &registry()
{
    // Never destroyed: a render still running while the process exits must find it intact.
    static Registry *instance = new Registry;
    return *instance;
}

QAtomicInt runningRenders;

std::shared_ptr<PreviewSource> findSource(const QString &key)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.sources.value(key);
}

// What a response and the worker drawing its image share: the worker hands its image over only
// while the response still exists (the engine may delete a response it no longer needs).
struct ResponseLink
{
    QMutex mutex;
    class PreviewResponse *response = nullptr;
    QAtomicInt cancelled;
};

class PreviewResponse final : public QQuickImageResponse
{
public:
    explicit PreviewResponse(std::shared_ptr<ResponseLink> link) : m_link(std::move(link))
    {
        m_link->response = this;
    }
    ~PreviewResponse() override
    {
        QMutexLocker lock(&m_link->mutex);
        m_link->response = nullptr;
    }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    void cancel() override { m_link->cancelled.storeRelaxed(1); }

    // Called by the worker with the link's mutex held.
    void deliver(QImage image)
    {
        m_image = std::move(image);
        emit finished();
    }

private:
    std::shared_ptr<ResponseLink> m_link;
    QImage m_image;
};

QImage drawPreview(const QString &id, const QAtomicInt &cancelled)
{
    QImage image;
    // Asked while the program ends (its engine going): nobody will see it.
    if (cancelled.loadRelaxed() || readersStopping())
        return image;
    const QStringList parts = id.split(QLatin1Char('/'));
    bool pageOk = false;
    bool widthOk = false;
    const int page = parts.size() == 3 ? parts.at(1).toInt(&pageOk) : -1;
    const int width = parts.size() == 3 ? parts.at(2).toInt(&widthOk) : 0;
    if (pageOk && widthOk && page >= 0 && width >= 0) {
        if (std::shared_ptr<PreviewSource> source = findSource(parts.at(0)))
            image = source->image(page, std::min(width, maxPreviewPixels));
    }
    return image;
}

// The threads that draw the previews of every engine: a pool of their own, so a page never waits
// behind a read, nor a read behind a page. Never destroyed, so neither an engine's end nor the
// program's waits for a render there; the program's end drops the queued renders and waits for
// the running ones with the readers, within their bound (endWithReaders).
QThreadPool &renderPool()
{
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        threads->setObjectName(QStringLiteral("vek-renders"));
        threads->setMaxThreadCount(std::max(1, std::min(4, QThread::idealThreadCount() - 1)));
        endWithReaders(threads);
        return threads;
    }();
    return *pool;
}

// Whether an engine's provider still starts renders. The engine may keep its image provider (and
// so the provider's last reference) beyond its own life while a request is in flight: the state
// belongs to a guard that the engine owns, and no render starts after the engine's end (one under
// way ends on its own, its picture delivered to nobody).
struct EngineRenders
{
    QMutex mutex;
    bool closed = false;
};

class EngineRendersGuard final : public QObject
{
public:
    EngineRendersGuard(std::shared_ptr<EngineRenders> renders, QObject *engine)
        : QObject(engine), m_renders(std::move(renders))
    {
    }
    ~EngineRendersGuard() override
    {
        QMutexLocker lock(&m_renders->mutex);
        m_renders->closed = true;
    }

private:
    std::shared_ptr<EngineRenders> m_renders;
};

class PreviewImageProvider final : public QQuickAsyncImageProvider
{
public:
    explicit PreviewImageProvider(std::shared_ptr<EngineRenders> renders) : m_renders(std::move(renders)) {}

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &) override
    {
        auto link = std::make_shared<ResponseLink>();
        auto *response = new PreviewResponse(link);
        QMutexLocker lock(&m_renders->mutex);
        // Asked while its engine or the program ends: nobody waits for the picture any more.
        if (m_renders->closed || readersStopping())
            return response;
        runningRenders.ref();
        renderPool().start([link, id] {
            QImage image = drawPreview(id, link->cancelled);
            // A page that cannot be drawn shows blank rather than making the view report an error.
            if (image.isNull()) {
                image = QImage(1, 1, QImage::Format_RGB32);
                image.fill(Qt::white);
            }
            {
                QMutexLocker lock(&link->mutex);
                if (link->response)
                    link->response->deliver(std::move(image));
            }
            runningRenders.deref();
        });
        return response;
    }

private:
    std::shared_ptr<EngineRenders> m_renders;
};

} // namespace

std::shared_ptr<PdfSource> PdfSource::load(const QByteArray &bytes)
{
    std::shared_ptr<PdfSource> source(new PdfSource);
    // The buffer holds the bytes itself: the document reads them until it is deleted, which may be
    // after the source is gone (see the destructor).
    source->m_buffer = std::make_unique<QBuffer>();
    source->m_buffer->setData(bytes);
    if (!source->m_buffer->open(QIODevice::ReadOnly))
        return nullptr;
    source->m_document = std::make_unique<QPdfDocument>();
    source->m_document->load(source->m_buffer.get());
    if (source->m_document->status() != QPdfDocument::Status::Ready
        || source->m_document->error() != QPdfDocument::Error::None || source->m_document->pageCount() <= 0)
        return nullptr;
    // Loaded on a worker; the document belongs to the UI thread like the state that keeps it.
    if (QCoreApplication *app = QCoreApplication::instance(); app && app->thread() != QThread::currentThread()) {
        source->m_document->moveToThread(app->thread());
        source->m_buffer->moveToThread(app->thread());
    }
    const int count = source->m_document->pageCount();
    source->m_pageSizes.reserve(count);
    for (int page = 0; page < count; ++page) {
        QSizeF size = source->m_document->pagePointSize(page);
        if (!(size.width() > 0 && size.height() > 0))
            size = QSizeF(595, 842); // a page without a readable size is drawn as A4
        source->m_pageSizes.append(size);
    }
    return source;
}

PdfSource::~PdfSource()
{
    // The document was made on the UI thread; the last owner may be a worker.
    QPdfDocument *document = m_document.release();
    QBuffer *buffer = m_buffer.release();
    auto drop = [document, buffer] {
        delete document;
        delete buffer;
    };
    if (!document || document->thread() == QThread::currentThread() || !QCoreApplication::instance())
        drop();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(drop), Qt::QueuedConnection);
}

QSizeF PdfSource::pageSize(int page) const
{
    return page >= 0 && page < m_pageSizes.size() ? m_pageSizes.at(page) : QSizeF();
}

QList<PdfSource::Link> PdfSource::links(int page)
{
    if (page < 0 || page >= m_pageSizes.size())
        return {};
    QMutexLocker lock(&m_mutex);
    const QSizeF size = m_pageSizes.at(page);
    QList<Link> links;
    for (const PdfLinkReader::Link &link : PdfLinkReader::read(m_document.get(), page)) {
        const QRectF r = link.rect;
        links.append({QRectF(r.x() / size.width(), r.y() / size.height(), r.width() / size.width(),
                             r.height() / size.height()),
                      link.url, link.page});
    }
    return links;
}

QImage PdfSource::image(int page, int widthPx)
{
    const QSizeF size = pageSize(page);
    if (size.isEmpty())
        return {};
    if (widthPx <= 0)
        widthPx = int(std::ceil(size.width()));
    double height = widthPx * size.height() / size.width();
    if (height > maxPreviewPixels) {
        widthPx = std::max(1, int(widthPx * maxPreviewPixels / height));
        height = maxPreviewPixels;
    }
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    QMutexLocker lock(&m_mutex);
    const QImage drawn = m_document->render(page, QSize(widthPx, std::max(1, int(std::lround(height)))), options);
    lock.unlock();
    if (drawn.isNull())
        return {};
    // QtPdf leaves the paper transparent; a page is drawn on white (and the sharp picture of a
    // zoomed page must hide the fitted one under it).
    QImage paper(drawn.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, drawn);
    painter.end();
    return paper;
}

QImage PictureSource::image(int, int)
{
    return m_picture;
}

QImage decodePicture(const QByteArray &bytes)
{
    return images::decodeBounded(bytes, QSize(maxPreviewPixels, maxPreviewPixels));
}

QString registerPreviewSource(std::shared_ptr<PreviewSource> source)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    const QString key = QStringLiteral("p%1").arg(++r.next);
    r.sources.insert(key, std::move(source));
    return key;
}

void unregisterPreviewSource(const QString &key)
{
    std::shared_ptr<PreviewSource> dropped;
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    dropped = r.sources.take(key);
    lock.unlock();
}

void ensurePreviewImageProvider(QQmlEngine *engine)
{
    if (engine && !engine->imageProvider(QLatin1String(providerName))) {
        auto renders = std::make_shared<EngineRenders>();
        new EngineRendersGuard(renders, engine);
        engine->addImageProvider(QLatin1String(providerName), new PreviewImageProvider(renders));
    }
}

int runningPreviewRenders()
{
    return runningRenders.loadAcquire();
}

QUrl previewImageUrl(const QString &key, int page, int widthPx)
{
    return QUrl(QStringLiteral("image://%1/%2/%3/%4").arg(QLatin1String(providerName), key).arg(page).arg(widthPx));
}

} // namespace vek::documents
