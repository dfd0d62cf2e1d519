import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// A section of the risk analysis page: a rounded card with an icon and a title in one row and the
// section's content in a column below.
Rectangle {
    id: card
    property string title: ""
    property string icon: ""
    default property alias content: column.data

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 32
    radius: 18
    color: "#0D1E2B"
    border.color: "#1E3A4C"
    border.width: 1

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 12
        RowLayout {
            spacing: 10
            Layout.fillWidth: true
            Icon {
                visible: card.icon !== ""
                name: card.icon
                color: Theme.primary
                size: 22
            }
            PlainLabel {
                text: card.title
                textFormat: Text.PlainText
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: "#F4FCFF"
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
}
