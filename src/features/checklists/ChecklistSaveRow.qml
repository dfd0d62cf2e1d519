import QtQuick
import QtQuick.Layouts

// "Lagre" (always enabled) and "Godkjenn" (enabled while the checklist may be approved), equally wide.
RowLayout {
    id: row
    property bool canApprove: false
    signal saveClicked()
    signal approveClicked()

    Layout.fillWidth: true
    spacing: 12

    ChecklistActionButton {
        objectName: "saveButton"
        text: "Lagre"
        Layout.preferredWidth: 1
        onClicked: row.saveClicked()
    }
    ChecklistActionButton {
        objectName: "approveButton"
        text: "Godkjenn"
        primary: true
        enabled: row.canApprove
        Layout.preferredWidth: 1
        onClicked: row.approveClicked()
    }
}
