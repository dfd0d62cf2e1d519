/*
 * Backs a QML PDF page. setArgument reads the document bytes once, loads them in the background,
 * registers the loaded source under a key for page images and records the widest page. The zoom is
 * kept in two places: m_zoomLevel for the title bar's buttons, and the PdfViewerController that
 * the viewer follows. A change from the buttons is given to the controller and marked as applying
 * until the window swaps a frame, when it is given again; reports from the viewer are ignored
 * while applying. Each controller change also starts a 150 ms single-shot timer that settles
 * renderZoom, and links are read per page in the background and cached.
 */
#include "PdfPreviewScreenState.h"

#include "DocumentPreview.h"
#include "DocumentPreviewImages.h"
#include "Navigator.h"
#include "config/Durations.h"

#include <QQmlEngine>
#include <QQuickWindow>

#include <cmath>

namespace vek {

void PdfViewerController::setZoomLevel(double level)
{
    // The viewer reports every level it is given, also one it already shows.
    m_zoomLevel = level;
    emit zoomLevelChanged(level);
}

PdfPreviewScreenState::PdfPreviewScreenState(QObject *parent)
    : QObject(parent), m_controller(new PdfViewerController(this))
{
    connect(m_controller, &PdfViewerController::zoomLevelChanged, this, &PdfPreviewScreenState::handleZoomChanged);
    m_renderZoomTimer.setSingleShot(true);
    // Each zoom report starts the single-shot timer; when it fires, renderZoom takes the
    // controller's level, clamped.
    connect(m_controller, &PdfViewerController::zoomLevelChanged, this,
            [this] { durations::start(m_renderZoomTimer, std::chrono::milliseconds(150)); });
    connect(&m_renderZoomTimer, &QTimer::timeout, this, [this] {
        const double level = documents::clampPdfZoom(m_controller->zoomLevel());
        // No signal when the clamped level is the one already rendered, for example after a pinch
        // that returns to its start.
        if (level == m_renderZoom)
            return;
        m_renderZoom = level;
        emit renderZoomChanged();
    });
}

PdfPreviewScreenState::~PdfPreviewScreenState()
{
    // The key is set only after a successful load, so a failed load has nothing to unregister.
    if (!m_sourceKey.isEmpty())
        documents::unregisterPreviewSource(m_sourceKey);
}

void PdfPreviewScreenState::setArgument(const QVariant &argument)
{
    // The route's argument is read once; the document never changes under a shown page.
    if (m_argumentRead || !argument.isValid())
        return;
    m_argumentRead = true;
    m_argument = argument;
    // A wrong type shows the error text and leaves loading false.
    if (!argument.canConvert<DocumentPreviewArgs>()) {
        m_errorText = QStringLiteral("Kunne ikke vise PDF-filen.");
        emit documentChanged();
        return;
    }
    const DocumentPreviewArgs args = argument.value<DocumentPreviewArgs>();
    m_title = args.title;
    m_loading = true;
    emit documentChanged();
    // The image provider is installed before any page image URL can be made.
    documents::ensurePreviewImageProvider(qmlEngine(this));
    // The bytes are captured by value for the background load; the second function receives its
    // result, which is a null pointer on failure.
    documents::runInBackground(
        this, [bytes = args.bytes] { return documents::PdfSource::load(bytes); },
        [this](std::shared_ptr<documents::PdfSource> source) {
            m_loading = false;
            if (!source) {
                m_errorText = QStringLiteral("Kunne ikke vise PDF-filen.");
                emit documentChanged();
                return;
            }
            m_source = source;
            // The widest page in points; for example, pages 595 and 842 wide give 842.
            for (int page = 0; page < source->pageCount(); ++page)
                m_maxPageWidth = std::max(m_maxPageWidth, source->pageSize(page).width());
            // This key is what pageImageUrl and the destructor use.
            m_sourceKey = documents::registerPreviewSource(source);
            emit documentChanged();
            // A level chosen before the document finished loading takes effect now.
            applyPdfZoom(m_zoomLevel);
        });
}

void PdfPreviewScreenState::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    // Drops every connection from the old window to this object before the new window is
    // connected.
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    // Queued: the threaded render loop reports frames from its own thread.
    if (window)
        connect(window, &QQuickWindow::frameSwapped, this, &PdfPreviewScreenState::frameDrawn, Qt::QueuedConnection);
    emit windowChanged();
}

int PdfPreviewScreenState::pageCount() const
{
    return m_source ? m_source->pageCount() : 0;
}

double PdfPreviewScreenState::maxPageWidth() const
{
    return m_maxPageWidth;
}

bool PdfPreviewScreenState::canZoomOut() const
{
    return m_zoomLevel > documents::pdfZoomMin;
}

bool PdfPreviewScreenState::canZoomIn() const
{
    return m_zoomLevel < documents::pdfZoomMax;
}

double PdfPreviewScreenState::pageWidth(int page) const
{
    return m_source ? m_source->pageSize(page).width() : 0;
}

double PdfPreviewScreenState::pageHeight(int page) const
{
    return m_source ? m_source->pageSize(page).height() : 0;
}

QUrl PdfPreviewScreenState::pageImageUrl(int page, int widthPx) const
{
    // Gives an empty URL until the source is registered, and for a page out of range or a width
    // that is not positive.
    if (m_sourceKey.isEmpty() || page < 0 || page >= pageCount() || widthPx <= 0)
        return QUrl();
    return documents::previewImageUrl(m_sourceKey, page, widthPx);
}

QVariantList PdfPreviewScreenState::linksOf(int page)
{
    if (!m_source || page < 0 || page >= pageCount())
        return {};
    if (const auto found = m_links.constFind(page); found != m_links.constEnd())
        return *found;
    // Marking the page as requested keeps repeat calls from starting a second read. This call
    // returns empty, and the later linksChanged tells QML to ask again.
    if (!m_linksRequested.contains(page)) {
        m_linksRequested.insert(page);
        // Reading links loads the page, which waits for any page being rendered: off the UI thread.
        documents::runInBackground(
            this, [source = m_source, page] { return source->links(page); },
            [this, page](QList<documents::PdfSource::Link> links) {
                QVariantList list;
                for (const documents::PdfSource::Link &link : links)
                    list.append(QVariantMap{{QStringLiteral("x"), link.rect.x()},
                                            {QStringLiteral("y"), link.rect.y()},
                                            {QStringLiteral("width"), link.rect.width()},
                                            {QStringLiteral("height"), link.rect.height()},
                                            {QStringLiteral("url"), link.url},
                                            {QStringLiteral("page"), link.page}});
                m_links.insert(page, list);
                // The raised revision gives bindings a changed value, so they call linksOf again
                // and find the cached list.
                ++m_linksRevision;
                emit linksChanged();
            });
    }
    return {};
}

void PdfPreviewScreenState::zoomIn()
{
    // Goes through setZoom, so a step past pdfZoomMax or pdfZoomMin is clamped back to that bound.
    setZoom(m_zoomLevel + documents::pdfZoomStep);
}

void PdfPreviewScreenState::zoomOut()
{
    setZoom(m_zoomLevel - documents::pdfZoomStep);
}

void PdfPreviewScreenState::setZoom(double level)
{
    const double clamped = documents::clampPdfZoom(level);
    // zoomChanged goes out before the controller is told, so canZoomIn and canZoomOut update for
    // the new level.
    m_zoomLevel = clamped;
    emit zoomChanged();
    applyPdfZoom(clamped);
}

void PdfPreviewScreenState::applyPdfZoom(double level)
{
    const double clamped = documents::clampPdfZoom(level);
    // Applying is set before the controller emits; its signal reaches handleZoomChanged directly
    // on this thread, which then ignores the level it sent itself.
    setApplying(true);
    m_applyingLevel = clamped;
    m_controller->setZoomLevel(clamped);
    // Make sure a frame follows, also when nothing on screen changes.
    if (m_window)
        m_window->update();
}

void PdfPreviewScreenState::frameDrawn()
{
    if (!m_applying)
        return;
    // Once a frame is drawn, the level is given once more while applying is still true, so this
    // report is also ignored; only then does applying end.
    m_controller->setZoomLevel(m_applyingLevel);
    setApplying(false);
}

void PdfPreviewScreenState::setApplying(bool applying)
{
    if (m_applying == applying)
        return;
    m_applying = applying;
    emit applyingChanged();
}

void PdfPreviewScreenState::handleZoomChanged(double level)
{
    if (m_applying)
        return;
    const double clamped = documents::clampPdfZoom(level);
    // Differences under 0.01 are dropped; for example, a report of 1.504 against 1.5 emits
    // nothing.
    if (std::abs(clamped - m_zoomLevel) < 0.01)
        return;
    m_zoomLevel = clamped;
    emit zoomChanged();
}

void PdfPreviewScreenState::openLink(const QString &url, int page)
{
    if (url.isEmpty()) {
        // An empty URL is a jump inside the document, and a page out of range is ignored.
        if (page >= 0 && page < pageCount())
            emit pageRequested(page);
        return;
    }
    const QString message = documents::launchDocumentLink(url);
    // Only a non-empty message from launching the link is shown.
    if (!message.isEmpty())
        showSnack(message);
}

void PdfPreviewScreenState::showSnack(const QString &text)
{
    // Without a navigator, which is the case outside a QML engine, the message is dropped.
    if (Navigator *navigator = Navigator::of(this))
        navigator->showSnackBar(text, 4000);
}

} // namespace vek
