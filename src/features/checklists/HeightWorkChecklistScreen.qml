import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Checklists

// Work at height (route "/checklists/height-work", argument: HeightWorkChecklistArgs): three
// checks, the rescue plan, the issuer and the validity times. "Lagre" hands the entry back as
// saved, "Godkjenn" as approved once everything is filled in.
ChecklistFrame {
    id: page
    objectName: "HeightWorkChecklistScreen"

    heading: screenState.heading
    displayName: screenState.displayName

    HeightWorkChecklistScreenState {
        id: screenState
        objectName: "checklistState"
        onMessage: (text) => Navigator.showSnackBar(text, 4000)
        onLoadedChanged: {
            rescueMethodField.text = text("rescue_method")
            rescueEquipmentField.text = text("rescue_equipment")
            issuedByField.text = text("issued_by")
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
        title: "Redningsplan"
        PlainLabel {
            text: "Redningsmetode ved fall fra høyde skal være definert og kjent for involvert personell."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#F4FCFF"
            Layout.fillWidth: true
        }
        ChecklistTextArea {
            id: rescueMethodField
            objectName: "rescueMethodField"
            label: "Beskriv redningsmetode"
            contextLabel: "Redningsmetode ved arbeid i høyden"
            locked: screenState.locked
            onEdited: (value) => screenState.setText("rescue_method", value)
        }
        ChecklistTextArea {
            id: rescueEquipmentField
            objectName: "rescueEquipmentField"
            label: "Beskriv redningsutstyr"
            contextLabel: "Redningsutstyr ved arbeid i høyden"
            locked: screenState.locked
            onEdited: (value) => screenState.setText("rescue_equipment", value)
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
            text: "Sjekklisten er allerede lagret"
        },
        ChecklistSaveRow {
            visible: !screenState.locked
            canApprove: screenState.canApprove
            onSaveClicked: screenState.saveChecklist(false)
            onApproveClicked: screenState.saveChecklist(true)
        }
    ]
}
