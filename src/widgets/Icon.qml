import QtQuick
import VekRezed.Widgets

// A vector icon from the 24-unit grid, filled in one colour. The name is a file of icons/. It is
// drawn as an image at the size it is shown (device pixels), so it stays sharp and costs one image
// node; the engine caches it per name, colour and size.
Item {
    id: icon
    property string name: ""
    property color color: Theme.onSurface
    property real size: 24
    // Even-odd filling, for paths whose holes are drawn in the same direction as their outline.
    property bool oddEvenFill: false
    implicitWidth: size
    implicitHeight: size

    Image {
        readonly property real side: Math.min(icon.width, icon.height)
        readonly property int pixels: Math.max(1, Math.ceil(side * Screen.devicePixelRatio))
        anchors.centerIn: parent
        width: side
        height: side
        // Not the item's own visible: that turns false with a hidden parent, and the image would
        // be dropped and loaded again each time its page is hidden and shown.
        readonly property bool drawn: icon.name !== "" && side > 0
        visible: drawn
        source: drawn ? Icons.source(icon.name, icon.color, icon.oddEvenFill) : ""
        sourceSize.width: pixels
        sourceSize.height: pixels
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
}
