import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// A full-width card that is one button: a coloured circle with the icon, the bold title and the
// dimmed subtitle, and a soft glow around it. clicked() runs the card's action.
AbstractButton {
    id: card
    property string title: ""
    property string subtitle: ""
    property string iconName: ""
    property color iconColor: "#7EE0C3"
    property color circleColor: Qt.rgba(0.49, 0.88, 0.76, 0.16)
    property color glowColor: Qt.rgba(0.49, 0.88, 0.76, 0.14)

    Layout.fillWidth: true
    implicitHeight: Math.max(88, row.implicitHeight + 36)
    text: title
    Accessible.role: Accessible.Button
    Accessible.name: title

    background: Item {
        // The glow: a slightly larger, faint card of the glow colour behind the card.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -4
            anchors.topMargin: 2
            anchors.bottomMargin: -8
            radius: 26
            color: card.glowColor
        }
        Rectangle {
            anchors.fill: parent
            radius: 22
            color: card.down ? Qt.rgba(0.12, 0.22, 0.30, 0.96)
                             : card.hovered ? Qt.rgba(0.09, 0.18, 0.25, 0.96) : Qt.rgba(0.07, 0.14, 0.20, 0.94)
            border.color: card.visualFocus ? card.iconColor : Qt.rgba(1, 1, 1, 0.10)
        }
    }
    contentItem: RowLayout {
        id: row
        spacing: 16
        Rectangle {
            Layout.leftMargin: 18
            implicitWidth: 52
            implicitHeight: 52
            radius: 26
            color: card.circleColor
            Icon { anchors.centerIn: parent; name: card.iconName; color: card.iconColor; size: 28 }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.rightMargin: 18
            spacing: 4
            PlainLabel {
                Layout.fillWidth: true
                text: card.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: "#F4FCFF"
                font.pixelSize: 20
                font.bold: true
            }
            PlainLabel {
                Layout.fillWidth: true
                visible: card.subtitle !== ""
                text: card.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 1, 1, 0.66)
                font.pixelSize: 15
            }
        }
    }
}
