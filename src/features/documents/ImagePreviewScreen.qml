import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import VekRezed.Widgets
import VekRezed.Features.Documents

// A picture shown from memory, centred and fitted to the page whole; a pinch or Ctrl + wheel scales
// it between 0.6 and 4.0 times and dragging pans it. No buttons.
AppShell {
    id: page
    objectName: "ImagePreviewScreen"
    property var route

    readonly property color errorRed: "#FF8A80"

    title: screenState.title
    padBody: false

    ImagePreviewScreenState {
        id: screenState
        objectName: "imagePreviewState"
        argument: page.route ? page.route.argument : undefined
    }

    BusyIndicator {
        objectName: "imageLoading"
        anchors.centerIn: parent
        running: screenState.loading
        visible: running
    }

    PlainLabel {
        objectName: "imageError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        visible: screenState.errorText !== ""
        text: screenState.errorText
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: page.errorRed
        font.pixelSize: 16
    }

    ZoomableImageView {
        anchors.fill: parent
        source: screenState.imageUrl
        imageWidth: screenState.imageWidth
        imageHeight: screenState.imageHeight
        name: screenState.title
        minScale: screenState.minScale
        maxScale: screenState.maxScale
    }
}
