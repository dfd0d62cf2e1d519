import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Generator

// A text input of the generator over one of the state's texts: the trimmed label above it, led by
// a red "* " when required; the hint inside the empty input; a dark fill whose thin border turns
// turquoise and thicker while the input has focus. Multi-line inputs grow from minLines to
// maxLines.
ColumnLayout {
    id: root
    property VekTextController controller
    property string label: ""
    property string hint: ""
    property bool required: false
    property bool readOnly: false
    property bool multiline: false
    property int minLines: 4
    property int maxLines: 8
    // Called after every edit the user makes.
    signal edited()

    readonly property string shownLabel: label.trim()
    readonly property var input: multiline ? area : line
    spacing: 6

    RowLayout {
        visible: root.shownLabel !== ""
        Layout.fillWidth: true
        spacing: 0
        PlainLabel {
            visible: root.required
            text: "* "
            textFormat: Text.PlainText
            color: "#FF6B7A"
            font.weight: Font.Bold
            font.pixelSize: 13
        }
        PlainLabel {
            objectName: root.objectName + "Label"
            Layout.fillWidth: true
            text: root.shownLabel
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: "#C9D6DE"
            font.weight: root.required ? Font.Bold : Font.Normal
            font.pixelSize: 13
        }
    }

    TextField {
        id: line
        objectName: root.objectName + "Input"
        visible: !root.multiline
        Layout.fillWidth: true
        readOnly: root.readOnly
        text: root.controller ? root.controller.text : ""
        PlainPlaceholder { field: line; text: root.hint }
        color: root.readOnly ? "#9FB2BE" : "#FFFFFF"
        leftPadding: 12
        Accessible.name: root.shownLabel
        Accessible.description: root.hint
        background: Rectangle {
            implicitHeight: 46
            radius: 12
            color: "#0A1822"
            border.width: line.activeFocus ? 2 : 1
            border.color: line.activeFocus ? "#2ED3C6" : "#35566B"
        }
        onTextEdited: {
            if (root.controller)
                root.controller.text = text
            root.edited()
        }
    }

    ScrollView {
        visible: root.multiline
        Layout.fillWidth: true
        // The text wraps at the view's width: its own width never follows its content.
        contentWidth: availableWidth
        readonly property real lineHeight: area.font.pixelSize * 1.45
        Layout.preferredHeight: Math.min(Math.max(area.implicitHeight,
                                                  root.minLines * lineHeight + area.topPadding + area.bottomPadding),
                                         root.maxLines * lineHeight + area.topPadding + area.bottomPadding)
        TextArea {
            textFormat: TextEdit.PlainText
            id: area
            objectName: root.objectName + "Area"
            readOnly: root.readOnly
            text: root.controller ? root.controller.text : ""
            PlainPlaceholder { field: area; text: root.hint; wrapMode: Text.Wrap }
            wrapMode: TextEdit.Wrap
            color: "#FFFFFF"
            leftPadding: 12
            Accessible.name: root.shownLabel
            Accessible.description: root.hint
            background: Rectangle {
                radius: 12
                color: "#0A1822"
                border.width: area.activeFocus ? 2 : 1
                border.color: area.activeFocus ? "#2ED3C6" : "#35566B"
            }
            onTextChanged: {
                if (root.controller && root.controller.text !== text) {
                    root.controller.text = text
                    root.edited()
                }
            }
        }
    }
}
