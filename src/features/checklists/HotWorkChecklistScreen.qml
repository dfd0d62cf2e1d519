import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Checklists

// Hot work (route "/checklists/hot-work", argument: HotWorkChecklistArgs): six check points, a
// description of the work of at least 50 characters, the issuer, the fire watch and the validity
// times. "Lagre" hands the entry back as saved, "Godkjenn" as approved once everything is filled in.
ChecklistFrame {
    id: page
    objectName: "HotWorkChecklistScreen"

    heading: screenState.heading
    displayName: screenState.displayName

    HotWorkChecklistScreenState {
        id: screenState
        objectName: "checklistState"
        onMessage: (text) => Navigator.showSnackBar(text, 4000)
        onLoadedChanged: {
            descriptionField.text = text("work_description")
            issuedByField.text = text("issued_by")
            fireWatchField.text = text("fire_watch")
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
        title: "Beskrivelse av arbeidet"
        ChecklistTextArea {
            id: descriptionField
            objectName: "workDescriptionField"
            label: "Kort beskrivelse av arbeidet"
            contextLabel: "Beskrivelse av varmearbeid"
            minimumLines: 4
            maximumLines: 6
            locked: screenState.locked
            onEdited: (value) => screenState.setText("work_description", value)
        }
        PlainLabel {
            objectName: "descriptionHint"
            text: screenState.descriptionLongEnough ? "Beskrivelse registrert." : "Skriv minst 50 tegn."
            textFormat: Text.PlainText
            color: screenState.descriptionLongEnough ? Theme.primary : Theme.onSurfaceVariant
            font.pixelSize: 13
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
            id: fireWatchField
            objectName: "fireWatchField"
            label: "Brannvakt"
            locked: screenState.locked
            onEdited: (value) => screenState.setText("fire_watch", value)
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
            text: "Sjekklisten er allerede godkjent."
        },
        ChecklistSaveRow {
            visible: !screenState.locked
            canApprove: screenState.canApprove
            onSaveClicked: screenState.saveChecklist(false)
            onApproveClicked: screenState.saveChecklist(true)
        }
    ]
}
