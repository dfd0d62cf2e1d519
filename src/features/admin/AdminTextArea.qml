import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// The admin page's labelled multi-line field: the label above, white text in the same box as the
// one-line fields, minLines high at first and growing to maxLines before it scrolls.
ColumnLayout {
    id: field
    property string label: ""
    property alias text: input.text
    property alias fieldName: input.objectName
    property int minLines: 3
    property int maxLines: 8
    // The text as the user typed it (not when the state sets it).
    signal edited(string text)

    readonly property real lineHeight: input.font.pixelSize * 1.4

    Layout.fillWidth: true
    spacing: 4

    PlainLabel {
        text: field.label
        textFormat: Text.PlainText
        color: Theme.onSurfaceVariant
        font.pixelSize: 13
    }
    ScrollView {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(Math.max(input.implicitHeight, field.minLines * field.lineHeight + 24),
                                         field.maxLines * field.lineHeight + 24)
        contentWidth: availableWidth
        TextArea {
            textFormat: TextEdit.PlainText
            id: input
            color: "#FFFFFF"
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            leftPadding: 14
            rightPadding: 14
            topPadding: 12
            bottomPadding: 12
            Accessible.name: field.label
            onTextChanged: if (activeFocus) field.edited(text)
            background: Rectangle {
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.06)
                border.width: input.activeFocus ? 2 : 1
                border.color: input.activeFocus ? Theme.primary : Qt.rgba(1, 1, 1, 0.18)
            }
        }
    }
}
