import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Checklists

// Lift operations (route "/checklists/lift-operations", argument: LiftOperationsChecklistArgs):
// four check points, the lift's description, weight and lifting points, a sketch of the lift
// (drawn in its own full-screen editor, over a picture if one is loaded), issuer, crane operator,
// an optional LFS and the validity times. "Lagre" hands the entry back as saved, "Godkjenn" as
// approved once everything but the LFS is filled in and there is a sketch.
ChecklistFrame {
    id: page
    objectName: "LiftOperationsChecklistScreen"

    heading: screenState.heading
    displayName: screenState.displayName

    readonly property color previewFill: "#08131B"
    readonly property color hintColor: "#7C8B96"

    LiftOperationsChecklistScreenState {
        id: screenState
        objectName: "checklistState"
        onMessage: (text) => Navigator.showSnackBar(text, 4000)
        onLoadedChanged: {
            descriptionField.text = text("lift_description")
            weightField.text = text("weight")
            liftingPointsField.text = text("lifting_points")
            issuedByField.text = text("issued_by")
            craneOperatorField.text = text("crane_operator")
            lfsField.text = text("lfs")
        }
    }
    Component.onCompleted: screenState.start(page.route ? page.route.argument : undefined)

    ChecklistSection {
        title: "Sjekkpunkter"
        Repeater {
            model: screenState.points
            ChecklistCheckRow {
                required property int index
                required property string modelData
                objectName: "checkRow_" + index
                question: modelData
                ticked: screenState.checks[index] === true
                enabled: !screenState.locked
                onTickRequested: (value) => screenState.setCheck(index, value)
            }
        }
    }

    ChecklistSection {
        title: "Beskriv løftet"
        ChecklistTextArea {
            id: descriptionField
            objectName: "liftDescriptionField"
            label: "Beskriv løftet"
            contextLabel: "Beskrivelse av løfteoperasjon"
            minimumLines: 4
            maximumLines: 6
            locked: screenState.locked
            onEdited: (value) => screenState.setText("lift_description", value)
        }
    }

    ChecklistSection {
        title: "Løftedata"
        ChecklistLineField {
            id: weightField
            objectName: "weightField"
            label: "Vekt"
            locked: screenState.locked
            onEdited: (value) => screenState.setText("weight", value)
        }
        ChecklistLineField {
            id: liftingPointsField
            objectName: "liftingPointsField"
            label: "Løftepunkter"
            locked: screenState.locked
            onEdited: (value) => screenState.setText("lifting_points", value)
        }
    }

    ChecklistSection {
        title: "Skisse av løftet"

        // The sketch as it stands: picture and strokes each fitted into the box; not touchable.
        Rectangle {
            objectName: "sketchPreview"
            Accessible.role: Accessible.Graphic
            Accessible.name: "Skisse av løftet"
            Layout.fillWidth: true
            Layout.preferredHeight: 240
            radius: 20
            color: page.previewFill
            border.width: 1
            border.color: "#1E3A4C"
            LiftSketchPicture {
                id: previewPicture
                objectName: "sketchPreviewPicture"
                anchors.fill: parent
                anchors.margins: 6
                source: screenState.sketchImage
            }
            LiftSketchPainter {
                objectName: "sketchPreviewPainter"
                anchors.fill: parent
                fitted: true
                samples: screenState.sketch
            }
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: "black"
                opacity: 0.05
                visible: previewPicture.shown
            }
            PlainLabel {
                objectName: "sketchHint"
                anchors.centerIn: parent
                visible: !screenState.hasSketch
                text: "Åpne skissevindu for å tegne"
                textFormat: Text.PlainText
                color: page.hintColor
                font.pixelSize: 15
            }
        }

        // Editable: "Åpne skisse" across the row and the other two below it when the row is
        // narrower than 560, else all three in one wrapping line.
        Item {
            id: sketchButtons
            objectName: "sketchButtons"
            visible: !screenState.locked
            Layout.fillWidth: true
            readonly property real buttonHeight: 48
            readonly property var rects: screenState.sketchButtonRects(width, loadButton.implicitWidth,
                                                                       clearButton.implicitWidth, buttonHeight)
            implicitHeight: rects.length ? Math.max(rects[1].y, rects[2].y) + buttonHeight : buttonHeight

            LiftSketchButton {
                objectName: "openSketchButton"
                text: "Åpne skisse"
                iconName: "edit"
                look: "accent"
                x: sketchButtons.rects[0].x
                y: sketchButtons.rects[0].y
                width: sketchButtons.rects[0].width
                height: sketchButtons.buttonHeight
                enabled: !screenState.busy
                onClicked: screenState.openSketchEditor()
            }
            LiftSketchButton {
                id: loadButton
                objectName: "loadImageButton"
                text: "Last inn bilde"
                iconName: "image"
                x: sketchButtons.rects[1].x
                y: sketchButtons.rects[1].y
                width: sketchButtons.rects[1].width
                height: sketchButtons.buttonHeight
                enabled: !screenState.busy
                onClicked: screenState.pickSketchImage()
            }
            LiftSketchButton {
                id: clearButton
                objectName: "clearSketchButton"
                text: "Tøm skisse"
                x: sketchButtons.rects[2].x
                y: sketchButtons.rects[2].y
                width: sketchButtons.rects[2].width
                height: sketchButtons.buttonHeight
                enabled: !screenState.busy
                onClicked: screenState.clearSketch()
            }
        }
        LiftSketchButton {
            objectName: "viewSketchButton"
            visible: screenState.locked
            text: "Se skisse"
            iconName: "visibility"
            Layout.fillWidth: true
            enabled: !screenState.busy
            onClicked: screenState.openSketchEditor()
        }
        PlainLabel {
            objectName: "sketchWindowHint"
            visible: !screenState.locked
            text: "Skissen åpnes i eget vindu, så brukeren slipper å scrolle mens det tegnes."
            textFormat: Text.PlainText
            color: Theme.onSurfaceVariant
            font.pixelSize: 13
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    ChecklistSection {
        title: "Gyldighet"
        ChecklistLineField {
            id: issuedByField
            objectName: "issuedByField"
            label: "Utstedt av"
            locked: screenState.locked
            onEdited: (value) => screenState.setText("issued_by", value)
        }
        ChecklistLineField {
            id: craneOperatorField
            objectName: "craneOperatorField"
            label: "Kranfører"
            locked: screenState.locked
            onEdited: (value) => screenState.setText("crane_operator", value)
        }
        ChecklistLineField {
            id: lfsField
            objectName: "lfsField"
            label: "LFS (valgfritt)"
            locked: screenState.locked
            onEdited: (value) => screenState.setText("lfs", value)
        }
        TimeDropdownRezed {
            objectName: "validFrom"
            label: "Gyldig fra"
            hour: screenState.validFromHour
            minute: screenState.validFromMinute
            hours: screenState.hourChoices
            minutes: screenState.minuteChoices
            enabled: !screenState.locked
            onHourChosen: (value) => screenState.setTimePart("valid_from", true, value)
            onMinuteChosen: (value) => screenState.setTimePart("valid_from", false, value)
        }
        TimeDropdownRezed {
            objectName: "validTo"
            label: "Gyldig til"
            hour: screenState.validToHour
            minute: screenState.validToMinute
            hours: screenState.hourChoices
            minutes: screenState.minuteChoices
            enabled: !screenState.locked
            onHourChosen: (value) => screenState.setTimePart("valid_to", true, value)
            onMinuteChosen: (value) => screenState.setTimePart("valid_to", false, value)
        }
    }

    footer: [
        ChecklistLockedBanner {
            visible: screenState.locked
            text: "Sjekklisten er allerede godkjent"
        },
        ChecklistSaveRow {
            visible: !screenState.locked
            canApprove: screenState.canApprove
            onSaveClicked: screenState.saveChecklist(false)
            onApproveClicked: screenState.saveChecklist(true)
        }
    ]
}
