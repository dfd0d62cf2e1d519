import QtQuick
import QtQuick.Controls
import VekRezed.Widgets

// The look of the text and choice fields of the utility pages (HistoryTextField,
// HistoryComboBox): a filled box with an outline, faint while the field has no focus and in the
// accent colour while it has; the label dimmed at the top and, when prefixIcon names an icon, that
// icon dimmed at the start. A control that uses it as its background takes contentLeft and
// contentTop as its left and top padding.
Rectangle {
    id: decoration
    property string label: ""
    property string prefixIcon: ""
    property bool focused: false

    readonly property real contentLeft: prefixIcon !== "" ? 44 : 14
    readonly property real contentTop: label !== "" ? 24 : 10

    implicitWidth: 200
    implicitHeight: 58
    radius: 14
    color: Qt.rgba(1, 1, 1, 0.05)
    border.width: focused ? 2 : 1
    border.color: focused ? Theme.primary : Qt.rgba(1, 1, 1, 0.14)

    Icon {
        visible: decoration.prefixIcon !== ""
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        name: decoration.prefixIcon
        size: 20
        color: Qt.rgba(1, 1, 1, 0.55)
    }
    PlainLabel {
        visible: decoration.label !== ""
        x: decoration.contentLeft
        y: 7
        width: Math.max(0, decoration.width - x - 12)
        text: decoration.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: decoration.focused ? Theme.primary : Qt.rgba(1, 1, 1, 0.6)
        font.pixelSize: 12
    }
}
