import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// The full-width green-framed notice that replaces the buttons of an approved checklist.
Rectangle {
    id: banner
    objectName: "lockedBanner"
    property string text: ""
    readonly property color frameGreen: "#2E7D32"

    Layout.fillWidth: true
    implicitHeight: label.implicitHeight + 28
    radius: 14
    color: Qt.rgba(0x2E / 255, 0x7D / 255, 0x32 / 255, 0.18)
    border.width: 1.5
    border.color: frameGreen
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    PlainLabel {
        id: label
        objectName: "lockedBannerText"
        anchors.fill: parent
        anchors.margins: 14
        text: banner.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        color: "#C8F5CF"
        font.pixelSize: 15
        font.weight: Font.DemiBold
    }
}
