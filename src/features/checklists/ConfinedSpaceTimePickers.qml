import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// An hour and a minute drop-down side by side, with no separator between them. The shown values
// follow the page's state; a stored value that is none of the choices is shown as it is until the
// user picks another.
RowLayout {
    id: root
    // The accessible name of both drop-downs.
    property string label: ""
    property string hour: "00"
    property string minute: "00"
    property var hours: []
    property var minutes: []
    signal hourChosen(string value)
    signal minuteChosen(string value)

    spacing: 8

    component Part: PlainComboBox {
        id: box
        property string value: ""
        signal chosen(string value)
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        currentIndex: model ? model.indexOf(value) : -1
        displayText: value
        Accessible.description: displayText
        onActivated: (index) => {
            const text = index >= 0 && index < model.length ? model[index] : ""
            currentIndex = Qt.binding(() => box.model ? box.model.indexOf(box.value) : -1)
            if (text !== "")
                box.chosen(text)
        }
    }

    Part {
        objectName: root.objectName + "Hour"
        model: root.hours
        value: root.hour
        enabled: root.enabled
        Accessible.name: root.label
        onChosen: (value) => root.hourChosen(value)
    }
    Part {
        objectName: root.objectName + "Minute"
        model: root.minutes
        value: root.minute
        enabled: root.enabled
        Accessible.name: root.label
        onChosen: (value) => root.minuteChosen(value)
    }
}
