import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// A full-width pill-shaped button of a checklist page: accent-filled (primary) or outlined;
// greyed and inert while disabled.
AbstractButton {
    id: button
    property bool primary: false

    Layout.fillWidth: true
    implicitHeight: 56
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text

    readonly property color greyFill: "#2A3640"
    readonly property color greyText: "#7D8A94"

    background: Rectangle {
        radius: height / 2
        color: !button.enabled ? button.greyFill
             : button.primary ? (button.pressed ? Qt.darker(Theme.primary, 1.2) : Theme.primary)
             : (button.pressed ? "#1D3B50" : "#163044")
        border.width: button.primary || !button.enabled ? 0 : 1
        border.color: "#2A4A5E"
    }
    contentItem: PlainLabel {
        text: button.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 16
        font.weight: Font.Bold
        color: !button.enabled ? button.greyText : (button.primary ? Theme.onPrimary : "#F4FCFF")
    }
}
