import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Tools

// A text field in the utility pages' look (HistoryInputDecoration): label and optional prefix icon.
TextField {
    id: field
    property string label: ""
    property string prefixIcon: ""

    Accessible.name: label
    leftPadding: decoration.contentLeft
    rightPadding: 12
    topPadding: decoration.contentTop
    bottomPadding: 8
    color: "#F4FCFF"
    background: HistoryInputDecoration {
        id: decoration
        label: field.label
        prefixIcon: field.prefixIcon
        focused: field.activeFocus
    }
}
