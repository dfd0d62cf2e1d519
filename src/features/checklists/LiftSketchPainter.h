#pragma once

#include "LiftSketch.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace vek {

// Draws the strokes of a lift sketch: at their own coordinates (the editor's pad) or fitted into
// the item (the checklist page's preview). samples carries a sketch::SketchList.
class LiftSketchPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant samples READ samples WRITE setSamples NOTIFY samplesChanged)
    Q_PROPERTY(bool fitted READ fitted WRITE setFitted NOTIFY fittedChanged)

public:
    explicit LiftSketchPainter(QQuickItem *parent = nullptr);

    QVariant samples() const { return QVariant::fromValue(m_items); }
    void setSamples(const QVariant &samples);
    bool fitted() const { return m_fitted; }
    void setFitted(bool fitted);

    void paint(QPainter *painter) override;

signals:
    void samplesChanged();
    void fittedChanged();

private:
    sketch::SketchList m_items;
    bool m_fitted = false;
};

// The background picture of a lift sketch, from its data URL, scaled to fit inside the item and
// centred. The stored text comes from outside: it is decoded on the reader pool at the size the
// item shows it (images::decodeBounded), again only when the item grows past that; an item gone
// meanwhile hears nothing of it. A text that does not decode to a picture shows nothing (shown is
// then false).
class LiftSketchPicture : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    explicit LiftSketchPicture(QQuickItem *parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString &source);
    bool shown() const { return !m_picture.isNull(); }
    // The picture as decoded for the item's present size (for tests).
    QImage picture() const { return m_picture; }

    // The picture a data URL gives, decoded to fit box (at most images::kMaxDecodedPixels).
    static QImage decode(const QString &dataUrl, QSize box);

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void shownChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QSize wantedBox() const;
    void reload();

    QString m_source;
    QImage m_picture;
    QSize m_box; // what the last decode was asked to fit
    quint64 m_generation = 0;
};

} // namespace vek
