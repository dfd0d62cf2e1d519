import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A picker whose entries and shown choice are plain text (Qt's own entries read their text as
// markup when it looks like markup). Its entries are PickerDelegates unless a page gives its own
// delegate (then a PlainItemDelegate or PickerDelegate). A screen reader hears the shown choice as
// the description; the name is the label the picker stands under.
ComboBox {
    id: control
    Accessible.description: displayText
    delegate: PickerDelegate {
        combo: control
        text: control.textAt(index)
    }
    contentItem: PlainText {
        leftPadding: control.mirrored ? 0 : 12
        rightPadding: control.mirrored ? 12 : 0
        text: control.displayText
        font: control.font
        color: control.enabled ? control.Material.foreground : control.Material.hintTextColor
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
}
