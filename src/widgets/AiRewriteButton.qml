import QtQuick
import QtQuick.Controls
import VekRezed.Widgets

// The AI rewrite button at the end of a free-text field. It takes no room and shows nothing unless
// the AI feature is on for the signed-in user. `target` is the field (its text is sent and
// replaced); `changed` runs after the field's text was replaced; a disabled button is inert.
// `record` names what the field shows where it serves several records: an answer that arrives
// after it changed is dropped.
Item {
    id: root
    property Item target
    property string contextLabel
    property var record
    signal changed()

    readonly property bool shown: buttonState.featureEnabled
    readonly property color tint: root.enabled ? "#7EC8FF" : Qt.rgba(0x7E / 255, 0xC8 / 255, 1, 0.35)

    visible: shown
    implicitWidth: shown ? button.implicitWidth : 0
    implicitHeight: shown ? button.implicitHeight : 0

    AiRewriteButtonState {
        id: buttonState
        objectName: "aiRewriteButtonState"
        target: root.target
        contextLabel: root.contextLabel
        record: root.record
        enabled: root.enabled
        onTextReplaced: root.changed()
        onMessage: (text) => Navigator.showSnackBar(text, 4000)
    }

    ToolButton {
        id: button
        objectName: "aiRewriteButton"
        anchors.centerIn: parent
        visible: root.shown
        enabled: root.enabled && !buttonState.busy
        ToolTip.text: "Forbedre tekst med AI" // fixed text
        ToolTip.visible: hovered
        ToolTip.delay: 500
        Accessible.name: "Forbedre tekst med AI"
        onClicked: buttonState.rewrite()

        contentItem: Item {
            implicitWidth: 24
            implicitHeight: 24

            // Magic wand: a slanted stick with a bright tip and two sparkles.
            Item {
                anchors.fill: parent
                visible: !buttonState.busy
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
                visible: buttonState.busy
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
