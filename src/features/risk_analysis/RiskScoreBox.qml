import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// "Restrisiko" and the residual risk word on the word's colour: lav green, høy red, else amber.
Rectangle {
    id: box
    property string value: ""
    readonly property string lowered: value.trim().toLowerCase()
    implicitHeight: column.implicitHeight + 16
    implicitWidth: Math.max(110, column.implicitWidth + 24)
    radius: 10
    color: lowered === "lav" ? "#2E8B57" : (lowered === "høy" || lowered === "hoy") ? "#C53A3A" : "#D4A00F"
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
            text: box.value
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.weight: Font.Bold
            font.pixelSize: 15
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
