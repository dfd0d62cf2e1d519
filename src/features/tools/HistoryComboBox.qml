import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Tools

// A choice field in the utility pages' look (HistoryInputDecoration): label and optional prefix
// icon.
PlainComboBox {
    id: box
    property string label: ""
    property string prefixIcon: ""

    Accessible.name: label
    Accessible.description: displayText
    // The style's text field inside adds 12 of its own before the text.
    leftPadding: decoration.contentLeft - 12
    topPadding: decoration.contentTop
    bottomPadding: 8
    topInset: 0
    bottomInset: 0
    implicitHeight: 58
    background: HistoryInputDecoration {
        id: decoration
        label: box.label
        prefixIcon: box.prefixIcon
        focused: box.activeFocus || box.popup.visible
    }
}
