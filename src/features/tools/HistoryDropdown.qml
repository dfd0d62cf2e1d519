import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Tools

// One choice field of the history filter: shows the selected value when the options hold it, else
// the first option; each option on one line, cut with an ellipsis. A disabled field shows its value
// and does not open. Choosing an option reports it.
HistoryComboBox {
    id: dropdown
    property var options: []
    property string selected: ""
    property bool narrow: false
    signal chosen(string option)

    readonly property int fontSize: narrow ? 13 : 14

    model: options
    currentIndex: Math.max(0, options.indexOf(selected))
    displayText: options.indexOf(selected) >= 0 ? selected : (options.length > 0 ? options[0] : "")
    onActivated: (index) => {
        dropdown.chosen(dropdown.options[index])
        // The selection stays the page's: choosing must not cut the field loose from it.
        dropdown.currentIndex = Qt.binding(() => Math.max(0, dropdown.options.indexOf(dropdown.selected)))
    }

    contentItem: PlainLabel {
        text: dropdown.displayText
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        verticalAlignment: Text.AlignVCenter
        color: dropdown.enabled ? "#FFFFFF" : Qt.rgba(1, 1, 1, 0.6)
        font.pixelSize: dropdown.fontSize
        font.weight: Font.DemiBold
    }
    delegate: PlainItemDelegate {
        required property var modelData
        required property int index
        objectName: dropdown.objectName + "Option_" + index
        width: ListView.view ? ListView.view.width : implicitWidth
        highlighted: dropdown.highlightedIndex === index
        Accessible.name: modelData
        contentItem: PlainLabel {
            text: modelData
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: "#FFFFFF"
            font.pixelSize: dropdown.fontSize
            font.weight: Font.DemiBold
        }
    }
}
