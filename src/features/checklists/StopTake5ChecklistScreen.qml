import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Checklists

// Stop Take 5 (route "/checklists/stop-take-5", argument: StopTake5ChecklistArgs): ten questions
// to tick before work starts. The only way to hand the entry back is "Godkjenn", once all ten are
// ticked; the back button leaves the entry as it was.
ChecklistFrame {
    id: page
    objectName: "StopTake5ChecklistScreen"

    heading: screenState.heading
    displayName: screenState.displayName

    StopTake5ChecklistScreenState {
        id: screenState
        objectName: "checklistState"
        onMessage: (text) => Navigator.showSnackBar(text, 4000)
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

    footer: [
        ChecklistLockedBanner {
            visible: screenState.locked
            text: "Sjekklisten er allerede godkjent."
        },
        ChecklistActionButton {
            objectName: "approveButton"
            visible: !screenState.locked
            text: "Godkjenn"
            primary: true
            enabled: screenState.canApprove
            onClicked: screenState.saveChecklist(true)
        }
    ]
}
