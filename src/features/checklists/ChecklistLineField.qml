import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// A labelled one-line text field of a checklist; read-only while locked.
ColumnLayout {
    id: root
    property string label: ""
    // Shown in the empty field.
    property string hint: ""
    property bool locked: false
    property alias text: input.text
    signal edited(string text)

    Layout.fillWidth: true
    spacing: 6

    PlainLabel {
        text: root.label
        textFormat: Text.PlainText
        color: Theme.onSurfaceVariant
        font.pixelSize: 13
    }
    TextField {
        id: input
        objectName: root.objectName + "Input"
        Layout.fillWidth: true
        readOnly: root.locked
        color: root.locked ? "#B8C4CC" : "#FFFFFF"
        leftPadding: 12
        PlainPlaceholder { field: input; text: root.hint }
        Accessible.name: root.label
        Accessible.description: root.hint
        background: Rectangle {
            implicitHeight: 48
            radius: 12
            color: "#0A1822"
            border.width: input.activeFocus ? 2 : 1
            border.color: input.activeFocus ? Theme.primary : "#35566B"
        }
        onTextChanged: root.edited(text)
    }
}
