#pragma once

// Pictures for the in-app document views. A view registers a source (a loaded PDF, or a decoded
// picture) under a key and shows its images through the engine's "vekpreview" image provider:
//   image://vekpreview/<key>/<page>/<width in pixels>
// The provider renders on threads of its own (ended with the readers at the program's end, within
// their bound: platform/ReaderPool.h), so a large page never holds up the window; a request that a
// view no longer needs is dropped before it renders.

#include "platform/ReaderPool.h"

#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <memory>

class QPdfDocument;
class QBuffer;
class QQmlEngine;

namespace vek::documents {

class PreviewSource
{
public:
    virtual ~PreviewSource() = default;
    // The image of that page, widthPx wide (0: its natural size). Called on worker threads.
    virtual QImage image(int page, int widthPx) = 0;
};

// A PDF file read from memory.
class PdfSource final : public PreviewSource
{
public:
    struct Link
    {
        QRectF rect;   // on the page, in fractions of its width and height
        QString url;   // the link's target text; empty for a jump inside the document
        int page = -1; // the target page of a jump inside the document
    };

    // Loads the bytes; nullptr when they are not a readable PDF (or hold no page).
    static std::shared_ptr<PdfSource> load(const QByteArray &bytes);
    ~PdfSource() override;

    int pageCount() const { return int(m_pageSizes.size()); }
    // Page size in points.
    QSizeF pageSize(int page) const;
    // The page's links (read on the first call for that page).
    QList<Link> links(int page);
    QImage image(int page, int widthPx) override;

private:
    PdfSource() = default;
    QMutex m_mutex; // one reader of the document at a time
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QPdfDocument> m_document;
    QList<QSizeF> m_pageSizes;
};

// A picture decoded once.
class PictureSource final : public PreviewSource
{
public:
    explicit PictureSource(QImage picture) : m_picture(std::move(picture)) {}
    QImage image(int page, int widthPx) override;

private:
    QImage m_picture;
};

// Longest side a page is rendered at or a picture is decoded to: bounds memory and stays within
// every scene graph's texture limit.
inline constexpr int maxPreviewPixels = 8192;

// Decodes a picture (off the UI thread: it may take long), at most maxPreviewPixels on its longest
// side and images::kMaxDecodedPixels in all (a big photo is decoded scaled, never whole first). A
// null image when the bytes are no picture this program can read.
QImage decodePicture(const QByteArray &bytes);

// The registry the image provider reads from. Keys are unique for the process's life.
QString registerPreviewSource(std::shared_ptr<PreviewSource> source);
void unregisterPreviewSource(const QString &key);

// Adds the "vekpreview" provider to the engine once.
void ensurePreviewImageProvider(QQmlEngine *engine);
QUrl previewImageUrl(const QString &key, int page, int widthPx);
// Renders started and not yet finished, in every engine.
int runningPreviewRenders();

// Runs work on a reader thread and then done(result) on the UI thread, unless receiver is gone by
// then (or the program ends first: then neither runs).
template<typename Work, typename Done>
void runInBackground(QObject *receiver, Work work, Done done)
{
    QPointer<QObject> guard(receiver);
    startOnReaderPool([guard, work = std::move(work), done = std::move(done)]() mutable {
        if (readersStopping())
            return;
        auto result = work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done, result]() mutable {
                if (guard)
                    done(std::move(result));
            },
            Qt::QueuedConnection);
    });
}

} // namespace vek::documents
