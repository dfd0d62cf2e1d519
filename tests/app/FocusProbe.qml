import QtQuick
import QtQuick.Controls
import VekRezed.Widgets

// A page with a field, a button and a question dialog, for the focus-clearing tap of the frame
// and for messages raised while a dialog is open.
Page {
    objectName: "FocusProbe"
    property var route
    property int presses: 0
    // The dialog's answers, in order ("ja" / "nei").
    property var answers: []
    Column {
        x: 20; y: 20
        spacing: 12
        TextField { objectName: "field"; width: 240 }
        Button { objectName: "button"; text: "Trykk"; onClicked: presses++ }
        Button { objectName: "askButton"; text: "Spør"; onClicked: question.open() }
    }
    ConfirmDialog {
        id: question
        objectName: "probeDialog"
        title: "Slette?"
        message: "Dette kan ikke angres."
        onAnswered: (confirmed) => answers = answers.concat([confirmed ? "ja" : "nei"])
    }
}
