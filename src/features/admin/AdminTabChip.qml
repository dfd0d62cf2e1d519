import QtQuick
import QtQuick.Controls
import VekRezed.Widgets

// A coloured pill of a record's card: fill at 14 %, border at 45 %, the text in the colour itself.
Rectangle {
    id: chip
    property string text: ""
    property color tone: "#44D0C6"

    implicitWidth: label.implicitWidth + 24
    implicitHeight: label.implicitHeight + 16
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.14)
    border.width: 1
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.45)
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    PlainLabel {
        id: label
        anchors.centerIn: parent
        text: chip.text
        textFormat: Text.PlainText
        color: chip.tone
        font.pixelSize: 12
        font.weight: 700
    }
}
