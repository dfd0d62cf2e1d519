import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// A button of the lift sketch: an optional icon before its label, in one of three looks: "accent"
// (filled), "outlined" or "grey" (a grey fill that still works). Disabled, it greys and stops.
AbstractButton {
    id: button
    property string iconName: ""
    property string look: "outlined"

    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: 48
    leftPadding: 18
    rightPadding: 18
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text

    readonly property color greyFill: "#2A3640"
    readonly property color greyText: "#7D8A94"
    readonly property bool accent: enabled && look === "accent"
    readonly property bool grey: !enabled || look === "grey"
    readonly property color labelColor: accent ? Theme.onPrimary : (!enabled ? greyText : "#F4FCFF")

    background: Rectangle {
        radius: height / 2
        color: button.accent ? (button.pressed ? Qt.darker(Theme.primary, 1.2) : Theme.primary)
             : button.grey ? (button.pressed ? Qt.darker(button.greyFill, 1.2) : button.greyFill)
             : (button.pressed ? "#1D3B50" : "transparent")
        border.width: button.look === "outlined" && button.enabled ? 1.5 : 0
        border.color: "#4A7A90"
    }
    contentItem: Item {
        // From the parts' own sizes, so that a button's width never feeds back into it.
        implicitWidth: (button.iconName !== "" ? 20 + row.spacing : 0) + label.implicitWidth
        implicitHeight: 24
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            Icon {
                id: icon
                visible: button.iconName !== ""
                name: button.iconName
                color: button.labelColor
                size: 20
                anchors.verticalCenter: parent.verticalCenter
            }
            PlainLabel {
                id: label
                text: button.text
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: button.labelColor
                elide: Text.ElideRight
                width: Math.min(implicitWidth, button.availableWidth - (icon.visible ? icon.width + row.spacing : 0))
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
