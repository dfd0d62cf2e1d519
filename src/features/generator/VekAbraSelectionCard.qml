import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// One ABRA added to a document: its title, how many of its points go in, "Åpne" for the point
// dialog and a close button that removes it. A saved ABRA whose detail is still coming (or could
// not be fetched) says so in place of its points and cannot be opened.
Rectangle {
    id: card
    property string title: ""
    property string countText: ""
    property bool locked: false
    property bool ready: true
    property bool failed: false
    signal openRequested()
    signal removeRequested()

    implicitHeight: row.implicitHeight + 24
    radius: 14
    color: Qt.rgba(1, 1, 1, 0.04)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.12)

    RowLayout {
        id: row
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 10
        Icon { name: "checklist"; color: "#2ED3C6"; size: 22 }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            PlainLabel {
                objectName: "abraCardTitle"
                Layout.fillWidth: true
                text: card.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "#FFFFFF"
                font.weight: Font.Bold
            }
            PlainLabel {
                objectName: "abraCardCount"
                Layout.fillWidth: true
                text: card.countText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: card.failed ? "#FF8A8A" : "#B8C8D2"
            }
        }
        Button {
            id: openButton
            objectName: "abraCardOpen"
            text: "Åpne"
            enabled: !card.locked && card.ready
            flat: true
            Accessible.name: text
            contentItem: RowLayout {
                spacing: 6
                Icon { name: "tune"; color: "#2ED3C6"; size: 18 }
                PlainLabel { text: openButton.text; textFormat: Text.PlainText; color: "#2ED3C6"; font.weight: Font.DemiBold }
            }
            background: Rectangle {
                implicitHeight: 38
                radius: 10
                color: "transparent"
                border.width: 1
                border.color: "#2ED3C6"
            }
            onClicked: card.openRequested()
        }
        ToolButton {
            objectName: "abraCardRemove"
            enabled: !card.locked
            Accessible.name: "Fjern ABRA"
            ToolTip.visible: hovered
            ToolTip.text: "Fjern ABRA" // fixed text
            contentItem: Icon { name: "close"; color: "#FF8A8A"; size: 20 }
            onClicked: card.removeRequested()
        }
    }
}
