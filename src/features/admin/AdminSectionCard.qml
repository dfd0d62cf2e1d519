import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// The card every admin area sits in: a rounded dark box with a thin border and a soft glow, a
// title line (with an optional control at its end) and the card's content below it.
Item {
    id: card
    property string title: ""
    // Shown at the end of the title line.
    property alias trailing: trailingSlot.data
    default property alias content: column.data
    property real padding: 18

    implicitWidth: column.implicitWidth + 2 * padding
    implicitHeight: frame.implicitHeight

    // The glow: a wider, faint box of the theme colour behind the card.
    Rectangle {
        anchors.fill: frame
        anchors.margins: -3
        radius: frame.radius + 3
        color: "transparent"
        border.width: 3
        border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08)
    }
    Rectangle {
        id: frame
        width: parent.width
        implicitHeight: outer.implicitHeight + 2 * card.padding
        radius: 18
        color: "#0D1C28"
        border.width: 1
        border.color: "#1F3A4D"

        ColumnLayout {
            id: outer
            x: card.padding
            y: card.padding
            width: frame.width - 2 * card.padding
            spacing: 14

            RowLayout {
                Layout.fillWidth: true
                visible: card.title !== "" || trailingSlot.children.length > 0
                spacing: 8
                PlainLabel {
                    objectName: "sectionCardTitle"
                    Layout.fillWidth: true
                    text: card.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "#FFFFFF"
                    font.pixelSize: 20
                    font.bold: true
                }
                Row {
                    id: trailingSlot
                    spacing: 8
                }
            }
            ColumnLayout {
                id: column
                Layout.fillWidth: true
                spacing: 12
            }
        }
    }
}
