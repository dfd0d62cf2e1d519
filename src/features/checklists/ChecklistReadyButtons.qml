import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// "Lagre" and "Godkjenn" side by side for the checklists whose "Godkjenn" stays pressable while
// the form is incomplete (the page then tells what is missing): it looks ready (teal, dark text)
// only when `ready`, grey otherwise. Both are disabled while the checklist is locked.
RowLayout {
    id: row
    property bool ready: false
    property bool locked: false
    signal saveClicked()
    signal approveClicked()

    Layout.fillWidth: true
    spacing: 12

    ChecklistActionButton {
        objectName: "saveButton"
        text: "Lagre"
        enabled: !row.locked
        Layout.preferredWidth: 1
        onClicked: row.saveClicked()
    }
    ChecklistActionButton {
        id: approve
        objectName: "approveButton"
        text: "Godkjenn"
        enabled: !row.locked
        primary: row.ready
        Layout.preferredWidth: 1
        onClicked: row.approveClicked()

        readonly property color waitingFill: "#5C6770"
        background: Rectangle {
            radius: height / 2
            color: !approve.enabled ? approve.greyFill
                 : approve.primary ? (approve.pressed ? Qt.darker(Theme.primary, 1.2) : Theme.primary)
                 : (approve.pressed ? Qt.darker(approve.waitingFill, 1.2) : approve.waitingFill)
        }
        contentItem: PlainLabel {
            text: approve.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 16
            font.weight: Font.Bold
            color: !approve.enabled ? approve.greyText : (approve.primary ? Theme.onPrimary : "#FFFFFF")
        }
    }
}
