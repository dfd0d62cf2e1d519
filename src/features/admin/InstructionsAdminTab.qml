import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// Stands in for the tab until it is built: a content of its own, made anew each time its area is
// shown.
ColumnLayout {
    objectName: "InstructionsAdminTab"
    Label {
        Layout.fillWidth: true
        text: "Dette området er ikke tilgjengelig ennå."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
    }
}
