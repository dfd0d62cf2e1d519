import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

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

    Label {
        text: root.label
        textFormat: Text.PlainText
        color: "#C9D6DE"
        font.pixelSize: 13
    }
    ComboBox {
        objectName: root.objectName + "Box"
        Layout.fillWidth: true
        enabled: !root.locked
        model: root.entries
        currentIndex: root.value === "Alle" ? 0 : Math.max(0, root.options.indexOf(root.value) + 1)
        Accessible.name: root.label
        onActivated: function(index) {
            root.picked(index <= 0 ? "Alle" : root.options[index - 1])
        }
    }
}
