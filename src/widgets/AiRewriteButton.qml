import QtQuick
import QtQuick.Controls
import VekRezed.Widgets

// The AI rewrite button at the end of a free-text field. It takes no room and shows nothing unless
// the AI feature is on for the signed-in user. `target` is the field (its text is sent and
// replaced); `changed` runs after the field's text was replaced; a disabled button is inert.
// `record` names what the field shows where it serves several records: an answer that arrives
// after it changed is dropped. A page whose field may be made anew while a rewrite runs (a row
// of a list) keeps the rewrite in its own state and gives it as `rewriteState`: its target is
// the page's text, it reports through the page, and it ends also when the button is gone.
Item {
    id: root
    property Item target
    property string contextLabel
    property var record
    property AiRewriteButtonState rewriteState: null
    signal changed()

    readonly property AiRewriteButtonState buttonState: rewriteState ? rewriteState : ownState
    readonly property bool busy: buttonState ? buttonState.busy : false
    readonly property bool shown: buttonState ? buttonState.featureEnabled : false
    readonly property color tint: root.enabled ? "#7EC8FF" : Qt.rgba(0x7E / 255, 0xC8 / 255, 1, 0.35)
    property AiRewriteButtonState ownState: null

    visible: shown
    implicitWidth: shown ? button.implicitWidth : 0
    implicitHeight: shown ? button.implicitHeight : 0

    // Made only where the page keeps no rewrite of its own.
    Component {
        id: ownStateComponent
        AiRewriteButtonState {
            objectName: "aiRewriteButtonState"
            target: root.target
            contextLabel: root.contextLabel
            record: root.record
            enabled: root.enabled
            onMessage: (text) => Navigator.showSnackBar(text, 4000)
        }
    }
    Component.onCompleted: if (!rewriteState) ownState = ownStateComponent.createObject(root)

    Connections {
        target: root.buttonState
        function onTextReplaced() {
            // The page's rewrite wrote its own text, which the field follows: the caret to its end.
            if (root.rewriteState && root.target)
                root.target.cursorPosition = root.target.length
            root.changed()
        }
    }

    ToolButton {
        id: button
        objectName: "aiRewriteButton"
        anchors.centerIn: parent
        visible: root.shown
        enabled: root.enabled && !root.busy
        ToolTip.text: "Forbedre tekst med AI" // fixed text
        ToolTip.visible: hovered
        ToolTip.delay: 500
        Accessible.name: "Forbedre tekst med AI"
        onClicked: root.buttonState.rewrite()

        contentItem: Item {
            implicitWidth: 24
            implicitHeight: 24

            // Magic wand: a slanted stick with a bright tip and two sparkles.
            Item {
                anchors.fill: parent
                visible: !root.busy
                Rectangle {
                    x: 2; y: 10.5; width: 18; height: 3; radius: 1.5
                    rotation: -45
                    color: root.tint
                }
                Rectangle {
                    x: 14; y: 5; width: 6; height: 3; radius: 1.5
                    rotation: -45
                    color: root.enabled ? "#FFFFFF" : Qt.rgba(1, 1, 1, 0.35)
                }
                Repeater {
                    model: [Qt.point(5, 4), Qt.point(19, 17)]
                    delegate: Item {
                        required property point modelData
                        x: modelData.x - 3; y: modelData.y - 3; width: 6; height: 6
                        Rectangle { anchors.centerIn: parent; width: 6; height: 1.5; color: root.tint }
                        Rectangle { anchors.centerIn: parent; width: 1.5; height: 6; color: root.tint }
                    }
                }
            }

            // Small spinning progress circle while a rewrite runs.
            Canvas {
                id: spinner
                objectName: "aiRewriteProgress"
                anchors.centerIn: parent
                width: 18
                height: 18
                visible: root.busy
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.strokeStyle = root.tint
                    ctx.lineWidth = 2
                    ctx.beginPath()
                    ctx.arc(9, 9, 8, 0, Math.PI * 1.5)
                    ctx.stroke()
                }
                RotationAnimator on rotation {
                    running: spinner.visible
                    from: 0
                    to: 360
                    duration: 900
                    loops: Animation.Infinite
                }
            }
        }
    }
}
