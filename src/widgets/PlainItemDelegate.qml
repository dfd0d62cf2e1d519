import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A list entry whose text is plain (Qt's own entry reads its text as markup when it looks like
// markup). One line, elided.
ItemDelegate {
    id: control
    Accessible.name: text
    contentItem: PlainLabel {
        text: control.text
        font: control.font
        color: control.enabled ? control.Material.foreground : control.Material.hintTextColor
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
    }
}
