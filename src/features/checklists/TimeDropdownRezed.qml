import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// A time of day in two drop-downs, hour ":" minute, under its label. A choice is handed to the
// page (hourChosen / minuteChosen); the shown values follow the page's state.
ColumnLayout {
    id: root
    property string label: ""
    property string hour: "00"
    property string minute: "00"
    property var hours: []
    property var minutes: []
    signal hourChosen(string value)
    signal minuteChosen(string value)

    Layout.fillWidth: true
    spacing: 6

    component TimePartDropdown: PlainComboBox {
        id: box
        property string value: ""
        signal chosen(string value)
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        currentIndex: model ? model.indexOf(value) : -1
        displayText: value
        Accessible.name: root.label
        Accessible.description: displayText
        onActivated: (index) => {
            const text = index >= 0 && index < model.length ? model[index] : ""
            // The shown value stays tied to the state, which decides what is stored.
            currentIndex = Qt.binding(() => box.model ? box.model.indexOf(box.value) : -1)
            if (text !== "")
                box.chosen(text)
        }
    }

    PlainLabel {
        text: root.label
        textFormat: Text.PlainText
        color: Theme.onSurfaceVariant
        font.pixelSize: 13
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        TimePartDropdown {
            objectName: root.objectName + "Hour"
            model: root.hours
            value: root.hour
            enabled: root.enabled
            onChosen: (value) => root.hourChosen(value)
        }
        PlainLabel {
            text: ":"
            color: "#F4FCFF"
            font.pixelSize: 18
            font.weight: Font.Bold
        }
        TimePartDropdown {
            objectName: root.objectName + "Minute"
            model: root.minutes
            value: root.minute
            enabled: root.enabled
            onChosen: (value) => root.minuteChosen(value)
        }
    }
}
