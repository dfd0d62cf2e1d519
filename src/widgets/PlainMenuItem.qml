import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A menu entry whose text is plain; one line, elided.
MenuItem {
    id: control
    Accessible.name: text
    contentItem: PlainLabel {
        readonly property real indicatorPadding: control.checkable && control.indicator ? control.indicator.width + control.spacing : 0
        leftPadding: control.mirrored ? 0 : indicatorPadding
        rightPadding: control.mirrored ? indicatorPadding : 0
        text: control.text
        font: control.font
        color: control.enabled ? control.Material.foreground : control.Material.hintTextColor
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
    }
}
