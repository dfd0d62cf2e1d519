import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// A level picked from "Lav", "Middels" and "Høy" under a small grey label. A stored word outside
// the three shows as "Lav" until one is chosen.
ColumnLayout {
    id: dropdown
    property string label: ""
    property string value: ""
    readonly property var words: ["Lav", "Middels", "Høy"]
    signal chosen(string word)
    spacing: 2
    PlainLabel {
        text: dropdown.label
        textFormat: Text.PlainText
        color: "#9FB3C0"
        font.pixelSize: 12
    }
    PlainComboBox {
        id: box
        objectName: dropdown.objectName + "Box"
        Layout.fillWidth: true
        model: dropdown.words
        currentIndex: Math.max(0, dropdown.words.indexOf(dropdown.value))
        flat: true
        Accessible.name: dropdown.label + ": " + displayText
        delegate: PickerDelegate {
            required property var modelData
            objectName: dropdown.objectName + "_" + index
            combo: box
            text: modelData
        }
        onActivated: (index) => dropdown.chosen(dropdown.words[index])
    }
}
