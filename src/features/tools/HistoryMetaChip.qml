import QtQuick
import QtQuick.Controls
import VekRezed.Widgets

// A small chip with a dimmed icon and a text, as the history and messages cards list their facts.
// Nothing is shown for a blank text.
Rectangle {
    id: chip
    property string iconName: ""
    property string text: ""
    // A text too long for this width is cut off with "…" (e.g. the width of the Flow around it).
    property real maximumWidth: 100000

    visible: chip.text.trim() !== ""
    implicitWidth: Math.min(row.implicitWidth + 20, maximumWidth)
    implicitHeight: Math.max(28, row.implicitHeight + 8)
    radius: height / 2
    color: Qt.rgba(1, 1, 1, 0.06)
    border.color: Qt.rgba(1, 1, 1, 0.10)

    Row {
        id: row
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: chip.iconName
            size: 16
            color: Qt.rgba(1, 1, 1, 0.62)
        }
        PlainLabel {
            objectName: "metaChipText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, chip.maximumWidth - 20 - 16 - row.spacing)
            elide: Text.ElideRight
            text: chip.text
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.86)
            font.pixelSize: 13
        }
    }
}
