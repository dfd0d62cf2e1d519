import QtQuick
import QtQuick.Controls
import VekRezed.Widgets

// One text of a site-report rule's card in a rounded pill with a thin border.
Rectangle {
    id: pill
    property string text: ""

    implicitWidth: label.implicitWidth + 24
    implicitHeight: 30
    radius: height / 2
    color: Qt.rgba(1, 1, 1, 0.05)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.22)
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    PlainLabel {
        id: label
        anchors.centerIn: parent
        text: pill.text
        textFormat: Text.PlainText
        color: "#E3EDF4"
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
}
