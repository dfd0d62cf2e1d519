import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// A section of an admin tab: its title, extra bold, and a grey line under it.
ColumnLayout {
    property string title: ""
    property string subtitle: ""
    Layout.fillWidth: true
    Layout.topMargin: 6
    spacing: 2
    PlainLabel {
        Layout.fillWidth: true
        text: parent.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: "#FFFFFF"
        font.pixelSize: 22
        font.weight: Font.ExtraBold
    }
    PlainLabel {
        Layout.fillWidth: true
        text: parent.subtitle
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
    }
}
