import QtQuick
import QtQuick.Controls
import VekRezed.Widgets

// A pill "label: value" in near-white bold text with a border in the colour; with a background it
// is a count badge in its own text colour.
Rectangle {
    id: pill
    property string label: ""
    property string value: ""
    property color tone: "#44D0C6"
    property color textColor: "#F2F7FA"
    // A count badge: filled, no border.
    property bool badge: false
    property color fill: "transparent"
    implicitWidth: pillText.implicitWidth + 20
    implicitHeight: pillText.implicitHeight + 10
    radius: height / 2
    color: badge ? fill : "transparent"
    border.width: badge ? 0 : 1
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.45)
    PlainLabel {
        id: pillText
        anchors.centerIn: parent
        text: pill.label + ": " + pill.value
        textFormat: Text.PlainText
        color: pill.textColor
        font.bold: true
        font.pixelSize: 13
    }
}
