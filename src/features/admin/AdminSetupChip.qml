import QtQuick
import QtQuick.Controls
import VekRezed.Widgets

// A rounded pill with one grey text.
Rectangle {
    id: chip
    property string text: ""
    implicitWidth: label.implicitWidth + 24
    implicitHeight: label.implicitHeight + 12
    radius: height / 2
    color: "#12283A"
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.12)
    PlainLabel {
        id: label
        anchors.centerIn: parent
        text: chip.text
        textFormat: Text.PlainText
        color: Theme.onSurfaceVariant
        font.pixelSize: 13
    }
}
