import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// One line of a job card: a small icon and one line of text cut with an ellipsis.
RowLayout {
    id: line
    property string icon: ""
    property string text: ""
    spacing: 6

    Icon {
        name: line.icon
        size: 16
        color: Qt.rgba(0.51, 0.95, 0.82, 0.85)
    }
    PlainLabel {
        objectName: line.objectName + "Text"
        Layout.fillWidth: true
        text: line.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: Qt.rgba(1, 1, 1, 0.78)
        font.pixelSize: 14
    }
}
