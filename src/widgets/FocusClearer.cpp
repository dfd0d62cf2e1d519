/*
 * Watches a window's presses and releases and, for a tap that lands on no control while no popup
 * is shown, moves active focus to a given focus target. A TapWatcher filter on the window keeps
 * each press position; a release within 10 pixels (Manhattan length) of it is passed to tapped.
 * tapped checks popupShown and then controlAt, which climbs from the content item to the scene's
 * top item and searches the item tree depth first with controlUnder and takesTaps. The filter
 * never consumes an event, so controls still get every press and release.
 */
#include "FocusClearer.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QPointer>
#include <QPointerEvent>

#include <algorithm>

namespace vek {

namespace {

// An item counts when it inherits one of the listed classes, or when one of its direct QObject
// children is an enabled tap handler; handlers deeper down are found when the walk reaches their
// own item.
bool takesTaps(const QQuickItem *item)
{
    static const char *const controls[] = {
        "QQuickTextInput", "QQuickTextEdit", "QQuickAbstractButton", "QQuickMouseArea", "QQuickComboBox",
        "QQuickSlider", "QQuickRangeSlider", "QQuickSpinBox", "QQuickDial", "QQuickScrollBar", "QQuickTumbler",
    };
    for (const char *name : controls) {
        if (item->inherits(name))
            return true;
    }
    for (const QObject *child : item->children()) {
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            return true;
    }
    return false;
}

// Whether a popup (dialog, menu, drop-down list, tool tip) is shown in the window. A dialog keeps
// the focus among its own controls, and while one is open the page frame below is not the place
// for it; a popup that is still fading in has opacity 0 yet takes taps.
bool popupShown(const QQuickItem *root)
{
    // Only direct children of root are searched for overlays, and only popup items directly in a
    // visible overlay count, whatever their opacity.
    for (const QQuickItem *layer : root->childItems()) {
        if (!layer->inherits("QQuickOverlay") || !layer->isVisible())
            continue;
        const auto children = layer->childItems();
        if (std::any_of(children.begin(), children.end(),
                        [](const QQuickItem *child) { return child->inherits("QQuickPopupItem") && child->isVisible(); }))
            return true;
    }
    return false;
}

// Whether any visible, enabled item under scenePos below root (root included) takes taps.
bool controlUnder(QQuickItem *root, QPointF scenePos, QQuickItem *ignore)
{
    for (QQuickItem *child : root->childItems()) {
        // A skipped item takes its whole subtree with it, so children of the ignored, hidden,
        // disabled or fully transparent item are never searched.
        if (child == ignore || !child->isVisible() || !child->isEnabled() || child->opacity() <= 0.0)
            continue;
        const bool inside = child->contains(child->mapFromScene(scenePos));
        // Outside a clipping item its children cannot be hit, but an unclipped item's children may
        // stick out past it and are still searched.
        if (!inside && child->clip())
            continue;
        // The first control found anywhere under the point ends the search, so it need not be the
        // topmost item there.
        if (inside && takesTaps(child))
            return true;
        if (controlUnder(child, scenePos, ignore))
            return true;
    }
    return false;
}

class TapWatcher : public QObject
{
public:
    // Parented to the window, so the watcher is deleted with it; the QPointer turns null if the
    // target is destroyed first, and taps are then skipped.
    TapWatcher(QQuickWindow *window, QQuickItem *focusTarget)
        : QObject(window), m_window(window), m_focusTarget(focusTarget)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the window's own events are used.
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin: {
            const auto *pointer = static_cast<QPointerEvent *>(event);
            if (!pointer->points().isEmpty()) {
                // Only the first touch point is kept, so a multi-touch press is judged by its
                // first finger.
                m_pressPos = pointer->points().first().scenePosition();
                m_pressed = true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::TouchEnd: {
            const auto *pointer = static_cast<QPointerEvent *>(event);
            if (m_pressed && !pointer->points().isEmpty()) {
                const QPointF pos = pointer->points().first().scenePosition();
                m_pressed = false;
                // For a press at (100, 100), a release at (103, 105) gives 3 + 5 = 8 and counts as
                // a tap; one at (104, 107) gives 11 and does not.
                if ((pos - m_pressPos).manhattanLength() <= 10 && m_focusTarget)
                    FocusClearer::tapped(m_window, pos, m_focusTarget);
            }
            break;
        }
        default:
            break;
        }
        // Returning false passes every event on unchanged.
        return false;
    }

private:
    QQuickWindow *m_window;
    QPointer<QQuickItem> m_focusTarget;
    QPointF m_pressPos;
    bool m_pressed = false;
};

} // namespace

void FocusClearer::attach(QQuickWindow *window, QQuickItem *focusTarget)
{
    if (!window)
        return;
    window->installEventFilter(new TapWatcher(window, focusTarget));
}

bool FocusClearer::controlAt(QQuickWindow *window, QPointF scenePos, QQuickItem *ignore)
{
    if (!window)
        return false;
    QQuickItem *root = window->contentItem();
    // The climb reaches the top item above the content item, so items that are not under the
    // content item are searched too.
    while (root->parentItem())
        root = root->parentItem();
    return controlUnder(root, scenePos, ignore);
}

void FocusClearer::tapped(QQuickWindow *window, QPointF scenePos, QQuickItem *focusTarget, QQuickItem *ignore)
{
    // Unlike controlAt, popupShown is given the content item itself, so only the content item's
    // own children are searched for overlays.
    if (!window || !focusTarget || popupShown(window->contentItem()) || controlAt(window, scenePos, ignore))
        return;
    QQuickItem *focused = window->activeFocusItem();
    // With no active focus item, or with the target already holding it, the focus is left as it
    // is.
    if (focused && focused != focusTarget)
        focusTarget->forceActiveFocus(Qt::MouseFocusReason);
}

} // namespace vek
