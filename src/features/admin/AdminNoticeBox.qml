import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// A bordered box with one grey line of text: an empty list, a search without hits.
Rectangle {
    id: box
    property string text: ""
    Layout.fillWidth: true
    implicitHeight: label.implicitHeight + 28
    radius: 12
    color: Qt.rgba(1, 1, 1, 0.03)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.14)
    PlainLabel {
        id: label
        x: 14
        width: parent.width - 28
        anchors.verticalCenter: parent.verticalCenter
        text: box.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
    }
}
