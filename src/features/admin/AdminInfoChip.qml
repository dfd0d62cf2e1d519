import QtQuick
import QtQuick.Controls
import VekRezed.Widgets

// A pill with a small grey icon and one line of white text, cut with an ellipsis when it is too
// long for the room it has.
Rectangle {
    id: chip
    property string icon: ""
    property string text: ""
    property real maxWidth: 360
    implicitWidth: Math.min(maxWidth, label.implicitWidth + 48)
    implicitHeight: 32
    radius: height / 2
    color: "#10243A"
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.10)
    Icon {
        id: glyph
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        name: chip.icon
        size: 16
        color: "#9FB3C3"
        oddEvenFill: true
    }
    PlainLabel {
        id: label
        anchors.left: glyph.right
        anchors.leftMargin: 6
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: chip.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: "#FFFFFF"
        font.weight: Font.DemiBold
        font.pixelSize: 13
    }
}
