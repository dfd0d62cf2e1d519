import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import VekRezed.Widgets

// Stands in for the in-app views of PDF files, pictures and Office files: the document's name and
// a note that the view is coming. Its argument: {title, kind, size}.
AppShell {
    id: page
    objectName: "DocumentPreviewPage"
    property var route
    readonly property var info: route && route.argument ? route.argument : ({})
    title: info.title || ""

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        spacing: 12
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: page.info.kind === "pdf" ? "picture_as_pdf" : page.info.kind === "image" ? "image" : "description"
            color: "#F4FCFF"
            size: 56
        }
        Label {
            objectName: "previewFileName"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.info.title || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.bold: true
            font.pixelSize: 18
            color: "#F4FCFF"
        }
        Label {
            objectName: "previewNote"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Forhåndsvisning kommer"
            color: Theme.onSurfaceVariant
        }
    }
}
