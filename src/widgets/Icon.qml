import QtQuick
import QtQuick.Shapes
import VekRezed.Widgets

// A vector icon from the 24-unit grid, filled in one colour. The name is a file of icons/.
Item {
    id: icon
    property string name: ""
    property color color: Theme.onSurface
    property real size: 24
    // Even-odd filling, for paths whose holes are drawn in the same direction as their outline.
    property bool oddEvenFill: false
    implicitWidth: size
    implicitHeight: size

    Shape {
        width: 24
        height: 24
        scale: Math.min(icon.width, icon.height) / 24
        transformOrigin: Item.TopLeft
        x: (icon.width - 24 * scale) / 2
        y: (icon.height - 24 * scale) / 2
        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillColor: icon.color
            fillRule: icon.oddEvenFill ? ShapePath.OddEvenFill : ShapePath.WindingFill
            PathSvg { path: icon.name === "" ? "" : Icons.path(icon.name) }
        }
    }
}
