import QtQuick
import QtQuick.Controls
import VekRezed.Widgets

// An icon and a short text in a small rounded chip.
Rectangle {
    id: chip
    property string icon: ""
    property string text: ""
    property color textColor: "#DCE9F2"

    implicitWidth: row.implicitWidth + 20
    implicitHeight: 30
    radius: 15
    color: Qt.rgba(1, 1, 1, 0.06)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.12)
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Icon {
            visible: chip.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: chip.icon
            color: chip.textColor
            size: 16
        }
        PlainLabel {
            objectName: "chipText"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            color: chip.textColor
            font.pixelSize: 12
        }
    }
}
