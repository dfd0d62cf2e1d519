import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// An outlined button with an icon in front of its text; while busy a small progress indicator
// takes the icon's place. A filled one paints its box in the tone and its text dark.
Button {
    id: button
    property string iconName: ""
    property color tone: Theme.primary
    property color textColor: tone
    property bool busy: false
    property bool filled: false

    flat: true
    Accessible.name: text
    implicitHeight: 42
    leftPadding: 14
    rightPadding: 16

    background: Rectangle {
        radius: 10
        color: button.filled ? button.tone : (button.hovered ? Qt.rgba(button.tone.r, button.tone.g, button.tone.b, 0.10) : "transparent")
        border.width: button.filled ? 0 : 1
        border.color: button.tone
        opacity: button.enabled ? 1 : 0.4
    }
    contentItem: RowLayout {
        spacing: 8
        opacity: button.enabled ? 1 : 0.5
        BusyIndicator {
            visible: button.busy
            running: visible
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
        }
        Icon {
            visible: !button.busy && button.iconName !== ""
            name: button.iconName
            size: 18
            color: button.filled ? "#0B1A12" : button.textColor
        }
        PlainLabel {
            text: button.text
            textFormat: Text.PlainText
            color: button.filled ? "#0B1A12" : button.textColor
            font.weight: Font.DemiBold
        }
    }
}
