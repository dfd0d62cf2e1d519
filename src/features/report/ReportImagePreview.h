#pragma once

#include "PickedPhotos.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vek {

// Shows a report photo from its Base64 text decoded to cover 640 x 640 pixels (at most four times
// that many pixels, so a very tall or wide picture comes out narrow), or, while it holds none,
// from the file the user picked on this computer for this job (never from any other path), decoded off the UI
// thread. hasImage is false when neither gives a picture, so that the page shows its placeholder
// instead.
class ReportImagePreview : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY sourceChanged)
    Q_PROPERTY(QString base64 READ base64 WRITE setBase64 NOTIFY sourceChanged)
    // The job whose report shows the photo: only a file the signed-in account picked for it is read.
    Q_PROPERTY(qint64 jobId READ jobId WRITE setJobId NOTIFY sourceChanged)
    // Crop to fill the item (slots) or fit the whole picture into it (sign photo).
    Q_PROPERTY(bool crop READ crop WRITE setCrop NOTIFY cropChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY hasImageChanged)

public:
    explicit ReportImagePreview(QQuickItem *parent = nullptr);

    const QString &path() const { return m_path; }
    void setPath(const QString &path);
    const QString &base64() const { return m_base64; }
    void setBase64(const QString &base64);
    qint64 jobId() const { return m_jobId; }
    void setJobId(qint64 jobId);
    bool crop() const { return m_crop; }
    void setCrop(bool crop);
    bool hasImage() const { return !m_image.isNull(); }

    // The picture a preview shows for a path and a Base64 text (null for none).
    static QImage decode(const pickedphotos::Scope &picks, const QString &path, const QString &base64);

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void cropChanged();
    void hasImageChanged();

private:
    void reload();

    QString m_path;
    QString m_base64;
    qint64 m_jobId = 0;
    bool m_crop = true;
    QImage m_image;
    quint64 m_generation = 0;
};

} // namespace vek
