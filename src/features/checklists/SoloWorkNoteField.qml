import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// The note under a check point of the solo-work checklist: a labelled field of two to four lines
// whose text goes to the page state on every change; read-only while the checklist is locked.
ColumnLayout {
    id: root
    property string label: ""
    property bool locked: false
    property alias text: area.text
    signal edited(string text)

    Layout.fillWidth: true
    Layout.leftMargin: 8
    spacing: 6

    readonly property real lineHeight: area.font.pixelSize * 1.5

    PlainLabel {
        text: root.label
        textFormat: Text.PlainText
        color: Theme.onSurfaceVariant
        font.pixelSize: 13
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    ScrollView {
        Layout.fillWidth: true
        Layout.minimumHeight: 2 * root.lineHeight + area.topPadding + area.bottomPadding
        Layout.maximumHeight: 4 * root.lineHeight + area.topPadding + area.bottomPadding
        Layout.preferredHeight: area.contentHeight + area.topPadding + area.bottomPadding
        TextArea {
            id: area
            objectName: root.objectName + "Input"
            readOnly: root.locked
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            color: root.locked ? "#B8C4CC" : "#FFFFFF"
            leftPadding: 12
            rightPadding: 12
            Accessible.name: root.label
            background: Rectangle {
                radius: 12
                color: "#0A1822"
                border.width: area.activeFocus ? 2 : 1
                border.color: area.activeFocus ? Theme.primary : "#35566B"
            }
            onTextChanged: root.edited(text)
        }
    }
}
