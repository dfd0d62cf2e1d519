import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// A small pill with an icon and a text (a time of the offline pack).
Rectangle {
    id: chip
    property string icon: ""
    property string text: ""
    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 10
    radius: height / 2
    color: Qt.rgba(1, 1, 1, 0.06)
    border.color: Qt.rgba(1, 1, 1, 0.12)
    border.width: 1
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Icon {
            name: chip.icon
            size: 14
            color: Theme.onSurfaceVariant
            visible: chip.icon !== ""
        }
        PlainLabel {
            text: chip.text
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.onSurfaceVariant
        }
    }
}
