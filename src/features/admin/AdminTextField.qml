import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// The admin page's labelled one-line field: the label above, white text, an optional icon in
// front and an optional control behind. Disabled, it takes no taps.
ColumnLayout {
    id: field
    property string label: ""
    property alias text: input.text
    property alias fieldName: input.objectName
    property bool readOnly: false
    property string prefixIcon: ""
    property alias suffix: suffixSlot.data
    property alias echoMode: input.echoMode
    property alias inputMethodHints: input.inputMethodHints
    // The text as the user typed it (not when the state sets it).
    signal edited(string text)
    signal tapped()

    Layout.fillWidth: true
    spacing: 4

    PlainLabel {
        text: field.label
        textFormat: Text.PlainText
        color: Theme.onSurfaceVariant
        font.pixelSize: 13
    }
    TextField {
        id: input
        Layout.fillWidth: true
        readOnly: field.readOnly
        selectByMouse: true
        color: "#FFFFFF"
        Accessible.name: field.label
        // Its name reaches a screen reader also while it hides a password.
        AccessibleField { field: input; name: field.label }
        leftPadding: field.prefixIcon !== "" ? 44 : 14
        rightPadding: suffixSlot.children.length > 0 ? suffixSlot.width + 12 : 14
        onTextEdited: field.edited(text)
        onPressed: field.tapped()
        background: Rectangle {
            implicitHeight: 48
            radius: 12
            color: Qt.rgba(1, 1, 1, input.enabled ? 0.06 : 0.03)
            border.width: input.activeFocus ? 2 : 1
            border.color: input.activeFocus ? Theme.primary : Qt.rgba(1, 1, 1, 0.18)
        }
        Icon {
            visible: field.prefixIcon !== ""
            name: field.prefixIcon
            size: 20
            color: Qt.rgba(1, 1, 1, 0.7)
            x: 14
            anchors.verticalCenter: parent.verticalCenter
        }
        Row {
            id: suffixSlot
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
