import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// One uploaded course of the courses tab: its name, file name and upload time, with "Åpne" (PDF
// only), "Rediger" and "Slett". A button shows a spinner and takes no clicks while its own action
// runs for this course.
Rectangle {
    id: card
    // {id, courseName, fileName, uploadedText, canOpen, opening, renaming, deleting}
    property var course: ({})
    signal openClicked()
    signal editClicked()
    signal deleteClicked()

    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 28
    radius: 14
    color: "#0E2230"
    border.width: 1
    border.color: "#1F3A4D"

    RowLayout {
        id: row
        x: 14
        y: 14
        width: card.width - 28
        spacing: 12
        Icon {
            Layout.alignment: Qt.AlignTop
            name: "school"
            size: 28
            color: "#26A69A"
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            PlainLabel {
                objectName: "courseCardName"
                Layout.fillWidth: true
                text: card.course.courseName
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#FFFFFF"
                font.pixelSize: 20
                font.weight: Font.ExtraBold
            }
            PlainLabel {
                objectName: "courseCardFile"
                Layout.fillWidth: true
                text: card.course.fileName
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: Qt.rgba(1, 1, 1, 0.74)
            }
            PlainLabel {
                objectName: "courseCardUploaded"
                Layout.fillWidth: true
                text: card.course.uploadedText
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.60)
                font.pixelSize: 13
            }
        }
        Flow {
            Layout.alignment: Qt.AlignTop
            Layout.maximumWidth: 360
            spacing: 8
            AdminOutlinedButton {
                objectName: "openCourse"
                visible: card.course.canOpen === true
                text: "Åpne"
                iconName: "picture_as_pdf"
                busy: card.course.opening === true
                enabled: !busy
                onClicked: card.openClicked()
            }
            AdminOutlinedButton {
                objectName: "editCourse"
                text: "Rediger"
                iconName: "edit"
                busy: card.course.renaming === true
                enabled: !busy
                onClicked: card.editClicked()
            }
            AdminOutlinedButton {
                objectName: "deleteCourse"
                text: "Slett"
                iconName: "delete"
                tone: "#F06D6D"
                busy: card.course.deleting === true
                enabled: !busy
                onClicked: card.deleteClicked()
            }
        }
    }
}
