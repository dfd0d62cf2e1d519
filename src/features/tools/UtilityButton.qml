import QtQuick
import QtQuick.Controls
import VekRezed.Widgets

// A button of the utility pages with an icon before its text: filled in `fill`, or outlined in it.
// While busy it shows a small progress indicator in place of the icon and takes no clicks (set
// busyText for the word it reads then). The accessible name follows the visible text.
Button {
    id: button
    property string label: ""
    property string busyText: ""
    property string iconName: ""
    property bool busy: false
    property bool outlined: false
    property color fill: Theme.primary
    readonly property color contentColor: outlined ? fill : "#06141C"

    text: busy && busyText !== "" ? busyText : label
    enabled: !busy
    Accessible.name: text
    leftPadding: 16
    rightPadding: 18

    background: Rectangle {
        implicitHeight: 42
        implicitWidth: 64
        radius: 12
        color: button.outlined ? (button.down ? Qt.rgba(1, 1, 1, 0.08) : "transparent")
                               : (button.enabled || button.busy ? button.fill : Qt.rgba(1, 1, 1, 0.12))
        opacity: !button.outlined && button.down ? 0.85 : 1
        border.width: button.outlined ? 1.5 : 0
        border.color: button.fill
    }
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            BusyIndicator {
                visible: button.busy
                running: visible
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
            }
            Icon {
                visible: !button.busy && button.iconName !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: button.iconName
                size: 18
                color: button.contentColor
            }
            PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                textFormat: Text.PlainText
                color: button.contentColor
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
        }
    }
}
