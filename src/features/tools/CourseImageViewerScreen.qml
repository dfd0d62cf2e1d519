import QtQuick
import QtQuick.Controls
import VekRezed.Widgets
import VekRezed.Features.Tools

// An opened picture certificate: fitted inside a margin of 20 and centred; a pinch or the wheel
// zooms between 0.8 and 5 times, dragging pans.
CourseViewerFrame {
    id: page
    objectName: "CourseImageViewerScreen"

    ImagePreviewScreenState {
        id: imageState
        objectName: "courseImageState"
        argument: page.document
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: imageState.loading
        visible: running
    }
    PlainLabel {
        objectName: "courseImageError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        visible: imageState.errorText !== ""
        text: imageState.errorText
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: "#FF8A80"
        font.pixelSize: 16
    }
    ZoomableImageView {
        objectName: "courseImageArea"
        anchors.fill: parent
        source: imageState.imageUrl
        imageWidth: imageState.imageWidth
        imageHeight: imageState.imageHeight
        name: page.courseTitle
        minScale: 0.8
        maxScale: 5
        margin: 20
        wheelZooms: true
    }
}
