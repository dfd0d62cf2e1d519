import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.RiskAnalysis

// "Legg til signatur": a name and a signature drawn on the pad. "Legg til" hands both on
// (submitted) once the name is not blank and the pad holds a point; "Avbryt" and a dismissal give
// nothing.
Popup {
    id: dialog
    objectName: "signatureDialog"
    // The page's state: the size rule and the message that refuses the input.
    property RiskAnalysisScreenState screenState
    signal submitted(string name, string drawing)

    readonly property color boxColor: "#0F1D28"
    readonly property color padBorder: "#4DD0E1"
    readonly property color hintColor: "#7C8B96"
    readonly property size wanted: screenState ? screenState.signatureDialogSize(parent ? parent.width : 0,
                                                                                 parent ? parent.height : 0)
                                               : Qt.size(320, 420)

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    margins: 8
    padding: 20
    // Asks for its size and gets no more than the window offers.
    width: Math.min(wanted.width, parent ? parent.width - 16 : wanted.width)
    height: Math.min(wanted.height, parent ? parent.height - 16 : wanted.height)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    background: Rectangle {
        radius: 20
        color: dialog.boxColor
        border.width: 1
        border.color: "#1E3A4C"
    }

    function start() {
        nameField.text = ""
        pad.clear()
        open()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        PlainLabel {
            text: "Legg til signatur"
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.weight: Font.Bold
            color: "#FFFFFF"
        }
        PlainLabel {
            text: "Signatur / navn"
            textFormat: Text.PlainText
            color: "#B8CBD6"
            font.pixelSize: 13
        }
        TextField {
            id: nameField
            objectName: "signatureNameField"
            Layout.fillWidth: true
            color: "#FFFFFF"
            Accessible.name: "Signatur / navn"
        }
        PlainLabel {
            text: "Signaturfelt"
            textFormat: Text.PlainText
            color: "#B8CBD6"
            font.pixelSize: 13
        }
        Rectangle {
            id: padFrame
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 80
            radius: 12
            color: "#08131B"
            border.width: 2
            border.color: dialog.padBorder
            clip: true
            SignaturePainter {
                id: pad
                objectName: "signaturePad"
                anchors.fill: parent
                fit: false
            }
            PlainLabel {
                objectName: "signatureHint"
                anchors.centerIn: parent
                visible: !pad.hasPoint
                text: "Signer her"
                textFormat: Text.PlainText
                color: dialog.hintColor
                font.pixelSize: 18
            }
            // A drag draws (the stroke starts where the press was), the release lifts the pen;
            // a tap draws nothing.
            MouseArea {
                objectName: "signaturePadInput"
                anchors.fill: parent
                preventStealing: true
                onPressed: (mouse) => pad.startStroke(mouse.x, mouse.y)
                onPositionChanged: (mouse) => { if (pressed) pad.extendStroke(mouse.x, mouse.y) }
                onReleased: pad.endStroke()
                onCanceled: pad.endStroke()
            }
        }
        Flow {
            Layout.fillWidth: true
            layoutDirection: Qt.RightToLeft
            spacing: 8
            Button {
                objectName: "signatureAdd"
                text: "Legg til"
                highlighted: true
                Accessible.name: text
                onClicked: {
                    const problem = dialog.screenState.signatureProblem(nameField.text, pad.drawing)
                    if (problem !== "") {
                        Navigator.showSnackBar(problem, 4000)
                        return
                    }
                    const name = nameField.text
                    const drawing = pad.drawing
                    dialog.close()
                    dialog.submitted(name, drawing)
                }
            }
            Button {
                objectName: "signatureClear"
                text: "Slett aktiv signatur"
                flat: true
                Accessible.name: text
                onClicked: pad.clear()
            }
            Button {
                objectName: "signatureCancel"
                text: "Avbryt"
                flat: true
                Accessible.name: text
                onClicked: dialog.close()
            }
        }
    }
}
