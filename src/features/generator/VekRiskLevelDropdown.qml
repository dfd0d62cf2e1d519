import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// A labelled choice of "Lav", "Middels" or "Høy".
ColumnLayout {
    id: root
    property string label: ""
    property string value: ""
    property var levels: ["Lav", "Middels", "Høy"]
    signal picked(string level)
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
        model: root.levels
        currentIndex: root.levels.indexOf(root.value)
        Accessible.name: root.label
        Accessible.description: displayText
        onActivated: function(index) {
            if (index >= 0)
                root.picked(root.levels[index])
        }
    }
}
