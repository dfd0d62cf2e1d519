import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// A statistics tile: the caption in grey above the value in large figures in the colour.
Rectangle {
    id: tile
    property string caption: ""
    property string value: ""
    property color tone: "#44D0C6"
    Layout.fillWidth: true
    implicitHeight: tileColumn.implicitHeight + 24
    radius: 14
    color: "#0E2230"
    border.width: 1
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.55)
    ColumnLayout {
        id: tileColumn
        x: 14
        y: 12
        width: parent.width - 28
        spacing: 4
        PlainLabel {
            Layout.fillWidth: true
            text: tile.caption
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.onSurfaceVariant
            font.pixelSize: 13
        }
        PlainLabel {
            objectName: "statValue"
            text: tile.value
            textFormat: Text.PlainText
            color: tile.tone
            font.pixelSize: 28
            font.weight: Font.Black
        }
    }
}
