import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// One user of the list: name, e-mail and the line of BU code, product group and role. The
// selected user's card is green with a shield in front.
AbstractButton {
    id: card
    required property var user
    property bool selected: false

    objectName: "userCard_" + user.id
    text: user.fullName
    Accessible.role: Accessible.Button
    Accessible.name: user.fullName
    implicitHeight: row.implicitHeight + 28
    hoverEnabled: true

    background: Rectangle {
        radius: 14
        color: card.selected ? "#123A2C" : (card.hovered ? "#132B42" : "#0F2236")
        border.width: card.selected ? 2 : 1
        border.color: card.selected ? "#4CC38A" : "#34506A"
    }
    contentItem: RowLayout {
        id: row
        spacing: 12
        Icon {
            visible: card.selected
            name: "shield"
            oddEvenFill: true
            size: 26
            color: "#4CC38A"
            Layout.leftMargin: 14
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: card.selected ? 0 : 14
            Layout.rightMargin: 14
            spacing: 3
            PlainLabel {
                Layout.fillWidth: true
                text: card.user.fullName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: "#FFFFFF"
                font.pixelSize: 16
                font.bold: true
            }
            PlainLabel {
                Layout.fillWidth: true
                text: card.user.email
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: "#9FB3C3"
            }
            PlainLabel {
                objectName: "userCardLine"
                Layout.fillWidth: true
                text: card.user.line
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#C9D6E0"
                font.pixelSize: 13
            }
        }
    }
}
