import QtQuick
import QtQuick.Controls

// A page with a field and a button, for the focus-clearing tap of the frame.
Page {
    objectName: "FocusProbe"
    property var route
    property int presses: 0
    Column {
        x: 20; y: 20
        spacing: 12
        TextField { objectName: "field"; width: 240 }
        Button { objectName: "button"; text: "Trykk"; onClicked: presses++ }
    }
}
