import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// One ABRA filter: its label over a choice whose first item ("Alle ...") has the value "Alle".
ColumnLayout {
    id: root
    property string label: ""
    property string allText: ""
    property var options: []
    property string value: "Alle"
    property bool locked: false
    signal picked(string value)
    readonly property var entries: [root.allText].concat(root.options)
    spacing: 6

    PlainLabel {
        text: root.label
        textFormat: Text.PlainText
        color: "#C9D6DE"
        font.pixelSize: 13
    }
    PlainComboBox {
        id: box
        objectName: root.objectName + "Box"
        Layout.fillWidth: true
        enabled: !root.locked
        model: root.entries
        Accessible.name: root.label
        Accessible.description: displayText
        onActivated: function(index) {
            root.picked(index <= 0 ? "Alle" : root.options[index - 1])
        }
    }
    // The page's filter decides what shows, also after the user has picked (a pick may reset it).
    Binding {
        target: box
        property: "currentIndex"
        value: root.value === "Alle" ? 0 : Math.max(0, root.options.indexOf(root.value) + 1)
    }
}
