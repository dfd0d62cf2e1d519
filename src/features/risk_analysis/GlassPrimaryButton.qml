import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets

// A full-width button of the risk analysis page: a bold centred label with an optional subtitle
// line under it. Without an action (enabled false) it is dark grey with a dimmed label; the
// warning look is red with a red subtitle instead of teal with a green subtitle.
AbstractButton {
    id: button
    property string label: ""
    property string subtitle: ""
    property bool warning: false
    property real minimumHeight: 62

    readonly property color tealColor: "#1F6F68"
    readonly property color tealBorder: "#4DB6AC"
    readonly property color warningColor: "#6B1F24"
    readonly property color warningBorder: "#EF5350"
    readonly property color disabledColor: "#2A2F33"
    readonly property color subtitleGreen: "#A5D6A7"
    readonly property color subtitleRed: "#FFB4AB"

    text: label
    Accessible.role: Accessible.Button
    Accessible.name: subtitle === "" ? label : label + ", " + subtitle
    focusPolicy: Qt.StrongFocus
    implicitHeight: Math.max(minimumHeight, column.implicitHeight + 20)
    implicitWidth: column.implicitWidth + 32

    background: Rectangle {
        radius: 18
        color: !button.enabled ? button.disabledColor
                               : (button.warning ? button.warningColor : button.tealColor)
        opacity: button.pressed ? 0.8 : 1
        border.width: 1
        border.color: !button.enabled ? "#3A4046" : (button.warning ? button.warningBorder : button.tealBorder)
    }

    contentItem: Item {
        ColumnLayout {
            id: column
            anchors.centerIn: parent
            width: parent.width - 24
            spacing: 4
            PlainLabel {
                objectName: "glassButtonLabel"
                text: button.label
                textFormat: Text.PlainText
                font.pixelSize: 17
                font.weight: Font.Bold
                horizontalAlignment: Text.AlignHCenter
                color: button.enabled ? "#FFFFFF" : Qt.rgba(1, 1, 1, 0.38)
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
            PlainLabel {
                objectName: "glassButtonSubtitle"
                visible: button.subtitle !== ""
                text: button.subtitle
                textFormat: Text.PlainText
                font.pixelSize: 13
                horizontalAlignment: Text.AlignHCenter
                color: button.warning ? button.subtitleRed : button.subtitleGreen
                Layout.fillWidth: true
            }
        }
    }
}
