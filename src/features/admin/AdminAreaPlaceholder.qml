import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// Stands in for an area that is not built yet.
AdminSectionCard {
    id: card
    objectName: "adminAreaPlaceholder"
    PlainLabel {
        Layout.fillWidth: true
        text: "Dette området er ikke tilgjengelig ennå."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
    }
}
