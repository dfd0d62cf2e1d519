import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl

// A dialog whose title is plain text (Qt's own title reads it as markup when it looks like markup);
// its texts are PlainLabels. A long title elides.
Dialog {
    id: control
    header: PlainLabel {
        text: control.title
        visible: control.title
        padding: 24
        bottomPadding: 0
        font.bold: true
        font.pixelSize: 16
        background: PaddedRectangle {
            radius: 2
            color: control.Material.dialogColor
            bottomPadding: -2
            clip: true
        }
    }
}
