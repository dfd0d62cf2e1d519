import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// The grey line of an empty list, with room above and below.
PlainLabel {
    property real room: 18
    Layout.fillWidth: true
    Layout.topMargin: room
    Layout.bottomMargin: room
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: Theme.onSurfaceVariant
}
