import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A tooltip whose text is plain; a long word wraps.
ToolTip {
    id: control
    contentItem: PlainText {
        text: control.text
        font: control.font
        wrapMode: Text.Wrap
        color: control.Material.foreground
    }
}
