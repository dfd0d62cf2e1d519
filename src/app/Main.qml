import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import VekRezed.Widgets

ApplicationWindow {
    id: window
    objectName: "appWindow"
    visible: true
    width: 1200
    height: 800
    title: "VEK Rezed App"

    Material.theme: Material.Dark
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.background
    Material.foreground: Theme.onSurface
    color: Theme.background
    // Labels read exactly as written: the style would put every button in capitals.
    font.capitalization: Font.MixedCase

    // Ease-out cubic and ease-out, and their mirror images for the way back (a curve run backwards).
    readonly property var slideInCurve: [0.33, 1.0, 0.68, 1.0, 1.0, 1.0]
    readonly property var slideOutCurve: [0.32, 0.0, 0.67, 0.0, 1.0, 1.0]
    readonly property var fadeInCurve: [0.0, 0.0, 0.58, 1.0, 1.0, 1.0]
    readonly property var fadeOutCurve: [0.42, 0.0, 1.0, 1.0, 1.0, 1.0]

    Item {
        id: frame
        anchors.fill: parent

        StackView {
            id: stack
            objectName: "routeStack"
            anchors.fill: parent

            pushEnter: Transition {
                ParallelAnimation {
                    NumberAnimation { property: "x"; from: stack.width; to: 0; duration: 260 * Theme.motionScale; easing.type: Easing.Bezier; easing.bezierCurve: window.slideInCurve }
                    NumberAnimation { property: "opacity"; from: 0.9; to: 1.0; duration: 260 * Theme.motionScale; easing.type: Easing.Bezier; easing.bezierCurve: window.fadeInCurve }
                }
            }
            pushExit: Transition {}
            popEnter: Transition {}
            popExit: Transition {
                ParallelAnimation {
                    NumberAnimation { property: "x"; from: 0; to: stack.width; duration: 220 * Theme.motionScale; easing.type: Easing.Bezier; easing.bezierCurve: window.slideOutCurve }
                    NumberAnimation { property: "opacity"; from: 1.0; to: 0.9; duration: 220 * Theme.motionScale; easing.type: Easing.Bezier; easing.bezierCurve: window.fadeOutCurve }
                }
            }
            replaceEnter: pushEnter
            replaceExit: Transition {
                PauseAnimation { duration: 260 * Theme.motionScale }
            }
        }

        Connections {
            target: Navigator
            function onPushRequested(entry, animated) {
                stack.push(entry.pageUrl, { route: entry }, animated ? StackView.PushTransition : StackView.Immediate)
            }
            function onReplaceRequested(fromIndex, entry, animated) {
                const target = stack.get(fromIndex, StackView.DontLoad)
                stack.replace(target, entry.pageUrl, { route: entry },
                              animated ? StackView.ReplaceTransition : StackView.Immediate)
            }
            function onPopRequested(animated) {
                stack.pop(animated ? StackView.PopTransition : StackView.Immediate)
            }
        }

        SnackBarHost {
            objectName: "snackBarHost"
        }
    }

    Component.onCompleted: {
        // A tap that no control takes for itself ends the editing of the focused field.
        FocusClearer.attach(window, frame)
        Navigator.openInitial("/login")
    }
}
