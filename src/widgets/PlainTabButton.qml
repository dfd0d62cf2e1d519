import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A tab whose text is plain; one line, elided.
TabButton {
    id: control
    Accessible.name: text
    contentItem: PlainLabel {
        text: control.text
        font: control.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        color: !control.enabled ? control.Material.hintTextColor
             : control.down || control.checked ? control.Material.accentColor : control.Material.foreground
    }
}
