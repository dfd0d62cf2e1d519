/*
 * Two Quick items for lift sketches. LiftSketchPainter stores the list it is given and paints it
 * with paintSketch. LiftSketchPicture turns a data URL into an image on the reader pool, sized to
 * the item in device pixels. A generation counter drops the results of decodes that a newer source
 * or size has overtaken.
 */
#include "LiftSketchPainter.h"

#include "images/BoundedImage.h"
#include "platform/ReaderPool.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QQuickWindow>

#include <cmath>

namespace vek {

LiftSketchPainter::LiftSketchPainter(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void LiftSketchPainter::setSamples(const QVariant &samples)
{
    // Every new list repaints; the pad hands over a new one after each change.
    m_items = samples.value<sketch::SketchList>();
    emit samplesChanged();
    update();
}

void LiftSketchPainter::setFitted(bool fitted)
{
    if (m_fitted == fitted)
        return;
    m_fitted = fitted;
    emit fittedChanged();
    update();
}

void LiftSketchPainter::paint(QPainter *painter)
{
    sketch::paintSketch(*painter, m_items, size(), m_fitted);
}

LiftSketchPicture::LiftSketchPicture(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

void LiftSketchPicture::setSource(const QString &source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
    reload();
}

QImage LiftSketchPicture::decode(const QString &dataUrl, QSize box)
{
    // An empty source is passed as none. A text that does not decode gives a null image, so shown
    // is false.
    const std::optional<QByteArray> bytes =
        sketch::decodeDataImage(dataUrl.isEmpty() ? std::nullopt : std::optional(dataUrl));
    return bytes ? images::decodeBounded(*bytes, box) : QImage();
}

// The item's size in device pixels, rounded up to a step so that small changes of the layout do
// not decode again.
QSize LiftSketchPicture::wantedBox() const
{
    // Before the item is in a window, a ratio of 1 is used.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    constexpr int kStep = 256;
    const auto side = [&](qreal length) {
        // For example, 300 wide at ratio 2 is 600 pixels, 600 / 256 rounds up to 3, giving 768. A
        // zero length still gets 256.
        return std::max(kStep, int(std::ceil(length * ratio / kStep)) * kStep);
    };
    return QSize(side(width()), side(height()));
}

void LiftSketchPicture::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    const QSize box = wantedBox();
    // Only growth decodes again; a shrinking item keeps the larger picture and paint scales it
    // down.
    if (!m_source.isEmpty() && (box.width() > m_box.width() || box.height() > m_box.height()))
        reload();
}

void LiftSketchPicture::reload()
{
    // Incrementing first makes every decode still running stale, including when the source is
    // cleared.
    const quint64 generation = ++m_generation;
    m_box = wantedBox();
    if (m_source.isEmpty()) {
        const bool had = shown();
        m_picture = QImage();
        if (had)
            emit shownChanged();
        update();
        return;
    }
    // The watcher is the item's child: an item destroyed meanwhile hears nothing of the result.
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // A stale generation means a newer reload exists. A future without a result leaves the
        // current picture as it is.
        if (generation != m_generation || watcher->future().resultCount() == 0)
            return;
        const bool had = shown();
        m_picture = watcher->result();
        // shownChanged fires only when the picture goes from null to present or back.
        if (had != shown())
            emit shownChanged();
        update();
    });
    // The task captures copies of the source and box, not the item, so the worker reads no member.
    watcher->setFuture(runOnReaderPool([source = m_source, box = m_box] { return decode(source, box); }));
}

void LiftSketchPicture::paint(QPainter *painter)
{
    sketch::paintPictureFitted(*painter, m_picture, size());
}

} // namespace vek
