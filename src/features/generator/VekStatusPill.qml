import QtQuick
import QtQuick.Controls
import VekRezed.Widgets

// The state line at the top of the document sheet: text and border in the colour, on the colour
// at 14 % opacity.
Rectangle {
    id: pill
    property string text: ""
    property color tone: "#57D68D"
    implicitWidth: label.implicitWidth + 24
    implicitHeight: label.implicitHeight + 10
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.14)
    border.width: 1
    border.color: tone
    PlainLabel {
        id: label
        objectName: "statusPillText"
        anchors.centerIn: parent
        text: pill.text
        textFormat: Text.PlainText
        color: pill.tone
        font.weight: Font.DemiBold
        font.pixelSize: 13
    }
}
