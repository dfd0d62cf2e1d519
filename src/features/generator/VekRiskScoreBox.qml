import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Features.Generator
import VekRezed.Widgets

// "Restrisiko" and the level in large bold white text, on the level's colour with a soft shadow of
// the same colour.
Item {
    id: box
    property string level: ""
    property color tone: "#526274"
    implicitWidth: 116
    implicitHeight: Math.max(74, column.implicitHeight + 16)

    Rectangle {
        anchors.fill: parent
        anchors.margins: -4
        radius: 18
        color: box.tone
        opacity: 0.24
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: box.tone
    }
    ColumnLayout {
        id: column
        anchors.centerIn: parent
        spacing: 2
        PlainLabel {
            text: "Restrisiko"
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.pixelSize: 12
            Layout.alignment: Qt.AlignHCenter
        }
        PlainLabel {
            objectName: "riskScoreValue"
            text: box.level
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.weight: Font.Bold
            font.pixelSize: 20
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
