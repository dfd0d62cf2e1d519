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

    Label {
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

    Flickable {
        id: area
        objectName: "imageArea"
        anchors.fill: parent
        visible: screenState.imageWidth > 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        // The user's scale over the fitted picture.
        property real zoom: 1
        readonly property real fitScale: screenState.imageWidth > 0 && screenState.imageHeight > 0
            ? Math.min(width / screenState.imageWidth, height / screenState.imageHeight) : 1
        readonly property real shownWidth: screenState.imageWidth * fitScale * zoom
        readonly property real shownHeight: screenState.imageHeight * fitScale * zoom

        contentWidth: Math.max(width, shownWidth)
        contentHeight: Math.max(height, shownHeight)

        // Sets the scale (kept within the bounds) around the middle of the view.
        function setZoom(level) {
            const next = screenState.scaleBounded(level)
            if (next === zoom)
                return
            const cx = (contentX + width / 2) / contentWidth
            const cy = (contentY + height / 2) / contentHeight
            zoom = next
            contentX = Math.max(0, Math.min(contentWidth - width, cx * contentWidth - width / 2))
            contentY = Math.max(0, Math.min(contentHeight - height, cy * contentHeight - height / 2))
        }

        Image {
            objectName: "picture"
            x: (area.contentWidth - width) / 2
            y: (area.contentHeight - height) / 2
            width: area.shownWidth
            height: area.shownHeight
            source: screenState.imageUrl
            asynchronous: true
            cache: false
            smooth: true
            mipmap: true
            Accessible.role: Accessible.Graphic
            Accessible.name: screenState.title
        }

        PinchHandler {
            target: null
            property real startZoom: 1
            property real startScale: 1
            onActiveChanged: {
                if (active) {
                    startZoom = area.zoom
                    startScale = scale > 0 ? scale : 1
                }
            }
            onScaleChanged: {
                if (active)
                    area.setZoom(startZoom * scale / startScale)
            }
        }
        WheelHandler {
            target: null
            acceptedModifiers: Qt.ControlModifier
            onWheel: function (event) {
                if (event.angleDelta.y !== 0)
                    area.setZoom(area.zoom * (event.angleDelta.y > 0 ? 1.1 : 1 / 1.1))
            }
        }
    }
}
