#pragma once

#include <QHash>
#include <QSet>
#include <QTimer>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace vek {

namespace documents {
class PdfSource;
}

// The zoom of the PDF viewer. The page sets it through setZoomLevel; the viewer's own gestures go
// through reportUserZoom. Either way zoomLevelChanged reports the new level.
class PdfViewerController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the PDF view's state")
    Q_PROPERTY(double zoomLevel READ zoomLevel NOTIFY zoomLevelChanged)
public:
    using QObject::QObject;
    double zoomLevel() const { return m_zoomLevel; }
    void setZoomLevel(double level);
    // A zoom the user made with a gesture in the viewer.
    Q_INVOKABLE void reportUserZoom(double level) { setZoomLevel(level); }

signals:
    void zoomLevelChanged(double level);

private:
    double m_zoomLevel = 1.0;
};

// The state of the PDF view: the document read from memory (off the UI thread), its pages' sizes
// and links, and the zoom level (1.0 to 3.0) that the title bar's buttons change.
class PdfPreviewScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant argument READ argument WRITE setArgument NOTIFY documentChanged)
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(QString title READ title NOTIFY documentChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY documentChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY documentChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY documentChanged)
    // Width of the widest page, in points.
    Q_PROPERTY(double maxPageWidth READ maxPageWidth NOTIFY documentChanged)
    Q_PROPERTY(double zoomLevel READ zoomLevel NOTIFY zoomChanged)
    Q_PROPERTY(bool canZoomOut READ canZoomOut NOTIFY zoomChanged)
    Q_PROPERTY(bool canZoomIn READ canZoomIn NOTIFY zoomChanged)
    Q_PROPERTY(bool applying READ applying NOTIFY applyingChanged)
    Q_PROPERTY(vek::PdfViewerController *controller READ controller CONSTANT)
    // The zoom that sharp page pictures are drawn for: the viewer's zoom once it has rested a
    // moment, so that a pinch does not start a render per step.
    Q_PROPERTY(double renderZoom READ renderZoom NOTIFY renderZoomChanged)
    // Changes whenever the links of another page have been read.
    Q_PROPERTY(int linksRevision READ linksRevision NOTIFY linksChanged)

public:
    explicit PdfPreviewScreenState(QObject *parent = nullptr);
    ~PdfPreviewScreenState() override;

    QVariant argument() const { return m_argument; }
    void setArgument(const QVariant &argument);
    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    QString title() const { return m_title; }
    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText; }
    int pageCount() const;
    double maxPageWidth() const;
    double zoomLevel() const { return m_zoomLevel; }
    bool canZoomOut() const;
    bool canZoomIn() const;
    bool applying() const { return m_applying; }
    PdfViewerController *controller() const { return m_controller; }
    double renderZoom() const { return m_renderZoom; }
    int linksRevision() const { return m_linksRevision; }

    // Page size in points.
    Q_INVOKABLE double pageWidth(int page) const;
    Q_INVOKABLE double pageHeight(int page) const;
    // The page's picture widthPx pixels wide, rendered off the UI thread.
    Q_INVOKABLE QUrl pageImageUrl(int page, int widthPx) const;
    // [{x, y, width, height (fractions of the page), url, page}]; empty until read (linksChanged).
    Q_INVOKABLE QVariantList linksOf(int page);

    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    Q_INVOKABLE void setZoom(double level);
    // The viewer's report of its zoom level.
    void handleZoomChanged(double level);
    // The window has drawn a frame.
    Q_INVOKABLE void frameDrawn();
    // A tapped link: a web or mail address opens outside the program; a jump inside the document
    // asks the view to show that page.
    Q_INVOKABLE void openLink(const QString &url, int page);

signals:
    void documentChanged();
    void windowChanged();
    void zoomChanged();
    void applyingChanged();
    void linksChanged();
    void renderZoomChanged();
    void pageRequested(int page);

private:
    void applyPdfZoom(double level);
    void setApplying(bool applying);
    void showSnack(const QString &text);

    QVariant m_argument;
    QString m_title;
    bool m_loading = false;
    bool m_argumentRead = false;
    QString m_errorText;
    std::shared_ptr<documents::PdfSource> m_source;
    QString m_sourceKey;
    double m_maxPageWidth = 0;
    double m_zoomLevel = 1.0;
    bool m_applying = false;
    double m_applyingLevel = 1.0;
    PdfViewerController *m_controller;
    double m_renderZoom = 1.0;
    QTimer m_renderZoomTimer;
    QPointer<QQuickWindow> m_window;
    QHash<int, QVariantList> m_links; // pages whose links have been read
    QSet<int> m_linksRequested;
    int m_linksRevision = 0;
};

} // namespace vek
