import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// A labelled multi-line text field of a checklist with the AI rewrite button at its end. Its text
// goes to the page state on every change; read-only (and the AI button off) while locked.
ColumnLayout {
    id: root
    property string label: ""
    // Shown in the empty field; with no label it is also the field's accessible name.
    property string hint: ""
    property string contextLabel: ""
    property int minimumLines: 3
    property int maximumLines: 3
    property bool locked: false
    property alias text: area.text
    readonly property alias field: area
    signal edited(string text)

    Layout.fillWidth: true
    spacing: 6

    readonly property real lineHeight: area.font.pixelSize * 1.5

    PlainLabel {
        visible: root.label !== ""
        text: root.label
        textFormat: Text.PlainText
        color: Theme.onSurfaceVariant
        font.pixelSize: 13
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        ScrollView {
            id: areaScroll
            Layout.fillWidth: true
            // The text wraps at the view's width: its own width never follows its content. Its
            // width comes from the row alone: an implicit width of content as wide as the view
            // would follow every width the row gives it and keep the row from ever settling (the
            // AI button then stays unplaced, over the text).
            contentWidth: availableWidth
            implicitWidth: 0
            Layout.minimumHeight: root.minimumLines * root.lineHeight + area.topPadding + area.bottomPadding
            Layout.maximumHeight: root.maximumLines * root.lineHeight + area.topPadding + area.bottomPadding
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
                PlainPlaceholder { field: area; text: root.hint; wrapMode: Text.Wrap }
                Accessible.name: root.label !== "" ? root.label : root.hint
                Accessible.description: root.label !== "" ? root.hint : ""
                background: Rectangle {
                    radius: 12
                    color: "#0A1822"
                    border.width: area.activeFocus ? 2 : 1
                    border.color: area.activeFocus ? Theme.primary : "#35566B"
                }
                onTextChanged: root.edited(text)
            }
        }
        AiRewriteButton {
            objectName: root.objectName + "Ai"
            target: area
            contextLabel: root.contextLabel
            enabled: !root.locked
            Layout.alignment: Qt.AlignTop
            onChanged: root.edited(area.text)
        }
    }
}
