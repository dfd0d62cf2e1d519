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
// centred. A text that does not decode to a picture shows nothing (shown is then false).
class LiftSketchPicture : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY sourceChanged)

public:
    explicit LiftSketchPicture(QQuickItem *parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString &source);
    bool shown() const { return !m_picture.isNull(); }

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();

private:
    QString m_source;
    QImage m_picture;
};

} // namespace vek
