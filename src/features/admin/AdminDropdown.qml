import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// A labelled dropdown over a list of texts. chosen() tells a choice the user made; an empty choice
// is never told.
ColumnLayout {
    id: dropdown
    property string label: ""
    property var options: []
    property var value: ""
    // The texts shown for the options, when they differ from the options themselves.
    property var optionLabels: null
    property alias boxName: box.objectName
    signal chosen(var option)

    Layout.fillWidth: true
    spacing: 4

    PlainLabel {
        text: dropdown.label
        textFormat: Text.PlainText
        color: Theme.onSurfaceVariant
        font.pixelSize: 13
    }
    PlainComboBox {
        id: box
        Layout.fillWidth: true
        model: dropdown.optionLabels ? dropdown.optionLabels : dropdown.options
        currentIndex: Math.max(0, dropdown.options.indexOf(dropdown.value))
        Accessible.name: dropdown.label
        Accessible.description: displayText
        onActivated: index => {
            const option = dropdown.options[index]
            if (option !== undefined && option !== "")
                dropdown.chosen(option)
        }
        delegate: PlainItemDelegate {
            required property var modelData
            required property int index
            objectName: box.objectName + "_" + index
            width: box.width
            text: modelData
            Accessible.name: text
            highlighted: box.highlightedIndex === index
        }
    }
}
