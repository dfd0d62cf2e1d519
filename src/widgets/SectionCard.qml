import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets

// A rounded card with an optional title line; children are laid out in a column below it.
Rectangle {
    id: card
    property string title: ""
    property string subtitle: ""
    property real padding: 16
    default property alias content: column.data
    property alias spacing: column.spacing

    implicitWidth: column.implicitWidth + 2 * padding
    implicitHeight: column.implicitHeight + 2 * padding
    radius: 16
    color: Theme.surfaceContainer
    border.color: Qt.rgba(1, 1, 1, 0.08)
    border.width: 1

    ColumnLayout {
        id: column
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        spacing: 12
        PlainLabel {
            visible: card.title !== ""
            text: card.title
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: Theme.onSurface
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        PlainLabel {
            visible: card.subtitle !== ""
            text: card.subtitle
            textFormat: Text.PlainText
            color: Theme.onSurfaceVariant
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
