import QtQuick
import QtQuick.Layouts
import VekRezed.Widgets

// A titled card of a checklist page; its children are laid out in a column.
SectionCard {
    Layout.fillWidth: true
    spacing: 10
}
