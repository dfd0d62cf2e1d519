import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets

// "Rediger kurs": the course name, focused; Enter or "Lagre" gives back the trimmed text,
// "Avbryt" nothing.
PlainDialog {
    id: dialog
    objectName: "adminCourseRename"
    property var courseId
    property string startName: ""
    signal renamed(var courseId, string name)

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: "Rediger kurs"
    width: Math.min(460, parent ? parent.width - 32 : 460)
    padding: 24
    topPadding: 8
    onOpened: nameField.forceActiveFocus()

    function save() {
        const name = nameField.text.trim()
        close()
        renamed(courseId, name)
    }

    background: Rectangle {
        color: "#162233"
        radius: 22
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
    header: PlainLabel {
        text: dialog.title
        textFormat: Text.PlainText
        padding: 24
        bottomPadding: 8
        color: "#F4FCFF"
        font.pixelSize: 22
        font.weight: Font.Bold
    }
    contentItem: ColumnLayout {
        spacing: 4
        PlainLabel {
            text: "Kursnavn"
            textFormat: Text.PlainText
            color: Theme.onSurfaceVariant
            font.pixelSize: 13
        }
        TextField {
            id: nameField
            objectName: "courseRenameField"
            Layout.fillWidth: true
            text: dialog.startName
            color: "#FFFFFF"
            selectByMouse: true
            Accessible.name: "Kursnavn"
            onAccepted: dialog.save()
        }
    }
    footer: DialogButtonBox {
        background: null
        Button {
            objectName: "courseRenameCancel"
            text: "Avbryt"
            flat: true
            Accessible.name: text
            onClicked: dialog.close()
        }
        Button {
            objectName: "courseRenameSave"
            text: "Lagre"
            highlighted: true
            Accessible.name: text
            onClicked: dialog.save()
        }
    }
}
