#pragma once

#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QPointF>
#include <QtQml/qqmlregistration.h>


namespace vek {

// The frame's tap rule: a tap that no control takes for itself (background, labels, card
// surfaces, empty space) ends the editing of the focused field; a tap on a control acts on that
// control only. While a popup is shown (a dialog, say) the rule rests: the focus stays where the
// popup has it.
class FocusClearer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Whether the topmost item at the scene position, or one of its ancestors, is a control that
    // takes taps (fields, buttons, mouse areas, items with tap handlers). `ignore` is skipped.
    Q_INVOKABLE static bool controlAt(QQuickWindow *window, QPointF scenePos, QQuickItem *ignore = nullptr);
    // Ends the editing of the focused field, if the tap at scenePos fell on no control and no popup
    // is shown.
    Q_INVOKABLE static void tapped(QQuickWindow *window, QPointF scenePos, QQuickItem *focusTarget,
                                   QQuickItem *ignore = nullptr);
    // Watches every press and release of the window (without taking them) and applies the rule
    // to taps: a release close to its press.
    Q_INVOKABLE static void attach(QQuickWindow *window, QQuickItem *focusTarget);
};

} // namespace vek
