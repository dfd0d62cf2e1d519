import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A button whose text is plain (Qt's own button draws its text in a text item of automatic
// format, which reads a text that looks like markup as markup). Coloured as Material's own; one
// line, elided; no icon (an icon button sets its own contentItem).
Button {
    id: control
    Accessible.name: text
    contentItem: PlainText {
        text: control.text
        font: control.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        Accessible.ignored: true
        color: !control.enabled ? control.Material.hintTextColor
             : control.flat && control.highlighted ? control.Material.accentColor
             : control.highlighted ? control.Material.primaryHighlightedTextColor : control.Material.foreground
    }
}
