import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import VekRezed.Widgets

// A button that shows its progress word ("Lagrer...") while busy, and takes no clicks then. Set
// label and busyLabel, not text. The accessible name follows the visible text.
PlainButton {
    id: button
    property bool busy: false
    property string label: ""
    property string busyLabel: ""

    text: busy && busyLabel !== "" ? busyLabel : label
    enabled: !busy
}
