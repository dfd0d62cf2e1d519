import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// A framed box with a grey caption (and an optional hint) above its chips.
Rectangle {
    id: box
    property string caption: ""
    property string hint: ""
    default property alias chips: flow.data
    property alias footer: footerSlot.data

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Qt.rgba(1, 1, 1, 0.03)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.16)

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: box.width - 24
        spacing: 8
        PlainLabel {
            text: box.caption
            textFormat: Text.PlainText
            color: Theme.onSurfaceVariant
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        PlainLabel {
            visible: box.hint !== ""
            text: box.hint
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.55)
            font.pixelSize: 12
        }
        Flow {
            id: flow
            Layout.fillWidth: true
            spacing: 8
        }
        ColumnLayout {
            id: footerSlot
            Layout.fillWidth: true
        }
    }
}
