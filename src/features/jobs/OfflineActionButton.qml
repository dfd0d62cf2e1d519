import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// A button of the offline section: its action (a function; null draws it dimmed and takes no
// clicks), an icon, a label and a look. The primary look is brighter than the secondary one.
AbstractButton {
    id: button
    enum OfflineActionVariant { Primary, Secondary }

    property var handler: null
    property string iconName: ""
    property string label: ""
    property int variant: OfflineActionButton.Primary

    readonly property bool primary: variant === OfflineActionButton.Primary
    readonly property color accent: "#4DB6AC"

    text: label
    enabled: handler !== null
    opacity: enabled ? 1.0 : 0.45
    hoverEnabled: true
    implicitWidth: Math.max(200, row.implicitWidth + 40)
    implicitHeight: 48
    Accessible.role: Accessible.Button
    Accessible.name: text
    onClicked: if (handler) handler()

    background: Rectangle {
        radius: 14
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: button.primary ? "#2E9D92" : Qt.rgba(1, 1, 1, 0.05) }
            GradientStop { position: 1.0; color: button.primary ? "#1F7A8C" : Qt.rgba(1, 1, 1, 0.08) }
        }
        border.width: 1
        border.color: button.primary ? Qt.rgba(0.5, 0.9, 0.85, 0.55) : Qt.rgba(0.3, 0.71, 0.67, 0.45)
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "white"
            opacity: button.pressed ? 0.14 : (button.hovered && button.enabled ? 0.06 : 0)
        }
    }
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 8
            Icon {
                name: button.iconName
                size: 20
                color: button.primary ? "white" : button.accent
            }
            PlainLabel {
                text: button.label
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: button.primary ? "white" : Theme.onSurface
            }
        }
    }
}
