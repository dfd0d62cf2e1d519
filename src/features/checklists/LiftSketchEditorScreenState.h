#pragma once

#include "LiftSketch.h"

#include <QColor>
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vek {

// What the checklist page gives the sketch editor.
struct LiftSketchEditorArgs
{
    sketch::SketchList samples;
    bool editable = true;
    QRgb color = sketch::defaultColor;
    double strokeWidth = sketch::defaultWidth;
    bool eraser = false;
    std::optional<QString> picture;
};

// The sketch editor: the list being drawn, the tools for the next strokes, and the closing rule.
// "Bruk skisse" (or "Lukk" when read-only) hands the list back; the back arrow hands nothing.
class LiftSketchEditorScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant points READ points NOTIFY pointsChanged)
    Q_PROPERTY(bool editable READ editable NOTIFY loadedChanged)
    Q_PROPERTY(QString picture READ picture NOTIFY loadedChanged)
    Q_PROPERTY(bool hasSketch READ hasSketch NOTIFY pointsChanged)
    Q_PROPERTY(QColor selectedColor READ selectedColor NOTIFY toolsChanged)
    Q_PROPERTY(qreal selectedStrokeWidth READ selectedStrokeWidth NOTIFY toolsChanged)
    Q_PROPERTY(bool eraserEnabled READ eraserEnabled NOTIFY toolsChanged)
    Q_PROPERTY(int selectedColorIndex READ selectedColorIndex NOTIFY toolsChanged)
    Q_PROPERTY(int selectedWidthIndex READ selectedWidthIndex NOTIFY toolsChanged)
    Q_PROPERTY(QVariantList colorOptions READ colorOptions CONSTANT)
    Q_PROPERTY(QVariantList widthOptions READ widthOptions CONSTANT)

public:
    explicit LiftSketchEditorScreenState(QObject *parent = nullptr);

    static const QList<QRgb> &colors();
    static const QList<double> &widths();

    QVariant points() const { return QVariant::fromValue(m_points); }
    const sketch::SketchList &pointList() const { return m_points; }
    bool editable() const { return m_editable; }
    QString picture() const { return m_picture.value_or(QString()); }
    bool hasSketch() const;
    QColor selectedColor() const { return QColor::fromRgba(m_color); }
    qreal selectedStrokeWidth() const { return m_width; }
    bool eraserEnabled() const { return m_eraser; }
    // The offered colour or width that is chosen; -1 when none is (the starting width 3.5).
    int selectedColorIndex() const;
    int selectedWidthIndex() const;
    QVariantList colorOptions() const;
    QVariantList widthOptions() const;

    // Reads the page's argument (a LiftSketchEditorArgs); only the first call counts.
    Q_INVOKABLE void start(const QVariant &argument);
    // The pad's list at the end of a gesture.
    Q_INVOKABLE void setPoints(const QVariant &samples);
    // A colour or width chooses the pen, which turns the eraser off.
    Q_INVOKABLE void selectColor(int index);
    Q_INVOKABLE void selectWidth(int index);
    Q_INVOKABLE void toggleEraser();
    // "Tøm skisse": the strokes go; the background picture is the checklist page's and stays.
    Q_INVOKABLE void clear();
    // "Bruk skisse" / "Lukk".
    Q_INVOKABLE void saveAndClose();

signals:
    void loadedChanged();
    void pointsChanged();
    void toolsChanged();

private:
    bool m_loaded = false;
    bool m_closing = false;
    bool m_editable = true;
    sketch::SketchList m_points;
    std::optional<QString> m_picture;
    QRgb m_color = sketch::defaultColor;
    double m_width = sketch::defaultWidth;
    bool m_eraser = false;
};

} // namespace vek

Q_DECLARE_METATYPE(vek::LiftSketchEditorArgs)
