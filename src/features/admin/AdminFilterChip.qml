import QtQuick
import QtQuick.Controls
import VekRezed.Widgets

// A selectable chip with a tick while selected. selectionAsked() asks for the other state; the owner
// decides.
AbstractButton {
    id: chip
    property bool selected: false
    signal selectionAsked(bool on)

    checkable: true
    checked: selected
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    implicitWidth: chipLabel.implicitWidth + (selected ? 44 : 28)
    implicitHeight: 34
    onClicked: chip.selectionAsked(!selected)
    background: Rectangle {
        radius: 10
        color: chip.selected ? "#1C4D45" : "#13263A"
        border.width: 1
        border.color: chip.selected ? "#53D7C7" : Qt.rgba(1, 1, 1, 0.18)
    }
    contentItem: Row {
        spacing: 4
        leftPadding: 14
        Icon {
            visible: chip.selected
            anchors.verticalCenter: parent.verticalCenter
            name: "check"
            size: 16
            color: "#A9F4E8"
        }
        PlainLabel {
            id: chipLabel
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            color: chip.selected ? "#FFFFFF" : "#C9D6E0"
        }
    }
}
