import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// Shown where a job's state is opened while the signed-in account's kept edit of the job waits for
// the user's choice: the job changed elsewhere after it, or the server refused it, so it was not
// sent (KeptConflictState). Another kept copy's choice takes its place through `choice` (the site
// report's draft): an object with shown, busy, text and refused, and sendMine(), dropMine() and
// retry(); a refused copy is offered "Prøv igjen" and "Forkast mine".
SectionCard {
    id: card
    objectName: "keptConflictCard"
    property alias jobId: conflict.jobId
    // Or the page's route argument: a Job, or a checklist's arguments.
    property alias routeArgument: conflict.routeArgument
    property QtObject choice: conflict
    readonly property bool refused: card.choice.refused === true
    // The user's choice of the job's kept state has been made: the page shows the job's state anew.
    signal chosen()
    // That choice dropped the kept state (after chosen).
    signal dropped()
    visible: card.choice.shown
    border.color: Theme.error

    KeptConflictState {
        id: conflict
        onChosen: card.chosen()
        onDropped: card.dropped()
    }

    PlainLabel {
        objectName: "keptConflictText"
        text: card.choice.text
        color: Theme.onSurface
        font.pixelSize: 15
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Flow {
        spacing: 10
        Layout.fillWidth: true
        PlainButton {
            objectName: "keptConflictSendMine"
            text: "Send mine likevel"
            visible: !card.refused
            highlighted: true
            enabled: !card.choice.busy
            onClicked: card.choice.sendMine()
        }
        PlainButton {
            objectName: "keptConflictTryAgain"
            text: "Prøv igjen"
            visible: card.refused
            highlighted: true
            enabled: !card.choice.busy
            // The job's state sends its refused edit once more as its own choice; another copy's
            // choice has a retry of its own.
            onClicked: card.choice === conflict ? conflict.sendMine() : card.choice.retry()
        }
        PlainButton {
            objectName: "keptConflictDropMine"
            text: "Forkast mine"
            flat: true
            enabled: !card.choice.busy
            onClicked: card.choice.dropMine()
        }
    }
}
