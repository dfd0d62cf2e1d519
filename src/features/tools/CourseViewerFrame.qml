import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets

// The page of an opened course certificate: a top bar with the back button, the certificate's name
// and its file name below it, and the view (every child) on the dark page background. The route's
// argument holds "title", "fileName" and "document" (the file for the PDF and picture views).
FocusScope {
    id: frame
    property var route
    readonly property var argument: route ? route.argument : undefined
    readonly property string courseTitle: argument && argument.title !== undefined ? argument.title : ""
    readonly property string fileName: argument && argument.fileName !== undefined ? argument.fileName : ""
    readonly property var document: argument ? argument.document : undefined
    default property alias view: viewArea.data

    Rectangle {
        anchors.fill: parent
        color: "#07131D"
    }

    Rectangle {
        id: bar
        objectName: "courseViewerBar"
        width: parent.width
        height: 64
        color: "#12233B"

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 16
            spacing: 8

            ToolButton {
                id: backButton
                objectName: "backButton"
                Accessible.name: "Tilbake"
                ToolTip.text: "Tilbake" // fixed text
                ToolTip.visible: hovered
                ToolTip.delay: 600
                onClicked: Navigator.pop()
                contentItem: Icon {
                    name: "arrow_back"
                    color: "#F4FCFF"
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                PlainLabel {
                    objectName: "courseViewerTitle"
                    Layout.fillWidth: true
                    text: frame.courseTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: "#F4FCFF"
                    font.pixelSize: 18
                    font.weight: Font.Bold
                }
                PlainLabel {
                    objectName: "courseViewerFileName"
                    Layout.fillWidth: true
                    text: frame.fileName
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: "#9AA9B8"
                    font.pixelSize: 12
                }
            }
        }
    }

    Item {
        id: viewArea
        objectName: "courseViewerBody"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
