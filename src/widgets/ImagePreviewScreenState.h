#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace vek {

// The picture view's document: the picture decoded off the UI thread and served to the view. Zoom
// and pan live in the view alone (ZoomableImageView), its gestures between minScale and maxScale.
class ImagePreviewScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant argument READ argument WRITE setArgument NOTIFY pictureChanged)
    Q_PROPERTY(QString title READ title NOTIFY pictureChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY pictureChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY pictureChanged)
    Q_PROPERTY(QUrl imageUrl READ imageUrl NOTIFY pictureChanged)
    // The decoded picture's size in pixels.
    Q_PROPERTY(int imageWidth READ imageWidth NOTIFY pictureChanged)
    Q_PROPERTY(int imageHeight READ imageHeight NOTIFY pictureChanged)
    Q_PROPERTY(double minScale READ minScale CONSTANT)
    Q_PROPERTY(double maxScale READ maxScale CONSTANT)

public:
    explicit ImagePreviewScreenState(QObject *parent = nullptr);
    ~ImagePreviewScreenState() override;

    QVariant argument() const { return m_argument; }
    void setArgument(const QVariant &argument);
    QString title() const { return m_title; }
    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText; }
    QUrl imageUrl() const;
    int imageWidth() const { return m_size.width(); }
    int imageHeight() const { return m_size.height(); }
    double minScale() const;
    double maxScale() const;

signals:
    void pictureChanged();

private:
    QVariant m_argument;
    bool m_argumentRead = false;
    QString m_title;
    bool m_loading = false;
    QString m_errorText;
    QString m_sourceKey;
    QSize m_size;
};

} // namespace vek
