import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets

// A filter picker: a label over a combo box whose first item means "no filter" (value ""). A value
// set by the page that the options do not list is still shown as the picker's text.
ColumnLayout {
    id: picker
    property string label: ""
    property string allText: ""
    property var options: []
    property string value: ""
    property alias combo: box
    readonly property int listedIndex: options.indexOf(value)
    signal picked(string value)

    spacing: 4

    PlainLabel {
        visible: picker.label !== ""
        text: picker.label
        textFormat: Text.PlainText
        color: "#FFFFFF"
        font.pixelSize: 13
    }
    PlainComboBox {
        id: box
        objectName: picker.objectName + "Box"
        Layout.fillWidth: true
        model: [picker.allText].concat(picker.options)
        // -1 for a value the options do not list: the box then shows it through displayText.
        currentIndex: picker.value === "" ? 0 : (picker.listedIndex < 0 ? -1 : picker.listedIndex + 1)
        displayText: picker.value === "" ? picker.allText : picker.value
        Accessible.name: picker.label !== "" ? picker.label : displayText
        Accessible.description: picker.label !== "" ? displayText : ""
        delegate: PickerDelegate {
            required property var modelData
            objectName: picker.objectName + "_" + index
            combo: box
            text: modelData
        }
        onActivated: (index) => picker.picked(index <= 0 ? "" : picker.options[index - 1])
    }
}
