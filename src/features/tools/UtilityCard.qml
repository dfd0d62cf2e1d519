import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// A full-width card with a bold title and a dimmed subtitle below it.
Rectangle {
    id: card
    property string title: ""
    property string subtitle: ""

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 40
    radius: 22
    color: Qt.rgba(0.07, 0.14, 0.20, 0.92)
    border.color: Qt.rgba(1, 1, 1, 0.10)

    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: card.width - 40
        spacing: 8
        PlainLabel {
            objectName: "utilityCardTitle"
            Layout.fillWidth: true
            text: card.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#F4FCFF"
            font.pixelSize: 22
            font.bold: true
        }
        PlainLabel {
            objectName: "utilityCardSubtitle"
            Layout.fillWidth: true
            visible: card.subtitle !== ""
            text: card.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Qt.rgba(1, 1, 1, 0.68)
            font.pixelSize: 16
            font.weight: Font.Medium
        }
    }
}
