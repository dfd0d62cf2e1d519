import QtQuick
import QtQuick.Controls
import VekRezed.Widgets

// A picture fitted whole into the view (inside the margin) and centred; a pinch or Ctrl + wheel
// (or the wheel alone, with wheelZooms) scales it between minScale and maxScale around the middle
// of the view, dragging pans it.
Flickable {
    id: area
    objectName: "imageArea"
    // The picture's source and size in pixels, and a name for screen readers.
    property url source
    property int imageWidth: 0
    property int imageHeight: 0
    property string name: ""
    // Bounds of the user's scale, and free room around the fitted picture.
    property real minScale: 0.6
    property real maxScale: 4.0
    property real margin: 0
    // The wheel zooms without Ctrl too (and then never scrolls the picture).
    property bool wheelZooms: false
    visible: imageWidth > 0
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    // The user's scale over the fitted picture.
    property real zoom: 1
    readonly property real fitScale: imageWidth > 0 && imageHeight > 0
        ? Math.max(0, Math.min((width - 2 * margin) / imageWidth, (height - 2 * margin) / imageHeight)) : 1
    readonly property real shownWidth: imageWidth * fitScale * zoom
    readonly property real shownHeight: imageHeight * fitScale * zoom

    contentWidth: Math.max(width, shownWidth)
    contentHeight: Math.max(height, shownHeight)

    // Sets the scale (kept within the bounds) around the middle of the view.
    function setZoom(level) {
        const next = Math.max(minScale, Math.min(maxScale, level))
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
        source: area.source
        asynchronous: true
        cache: false
        smooth: true
        mipmap: true
        Accessible.role: Accessible.Graphic
        Accessible.name: area.name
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
        acceptedModifiers: area.wheelZooms ? Qt.KeyboardModifierMask : Qt.ControlModifier
        onWheel: function (event) {
            if (event.angleDelta.y !== 0)
                area.setZoom(area.zoom * (event.angleDelta.y > 0 ? 1.1 : 1 / 1.1))
        }
    }
}
