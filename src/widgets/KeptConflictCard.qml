import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// Shown where a job's state is opened while the signed-in account's kept edit of the job waits for
// the user's choice: the job changed elsewhere after it, so it was not sent (KeptConflictState).
// Another kept copy's choice takes its place through `choice` (the site report's draft): an object
// with shown, busy, text and refused, and sendMine(), dropMine() and retry(); a refused copy is
// offered "Forkast mine" and "Prøv igjen".
SectionCard {
    id: card
    objectName: "keptConflictCard"
    property alias jobId: conflict.jobId
    // Or the page's route argument: a Job, or a checklist's arguments.
    property alias routeArgument: conflict.routeArgument
    property QtObject choice: conflict
    readonly property bool refused: card.choice.refused === true
    visible: card.choice.shown
    border.color: Theme.error

    KeptConflictState { id: conflict }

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
            highlighted: true
            visible: !card.refused
            enabled: !card.choice.busy
            onClicked: card.choice.sendMine()
        }
        PlainButton {
            objectName: "keptConflictDropMine"
            text: "Forkast mine"
            flat: true
            enabled: !card.choice.busy
            onClicked: card.choice.dropMine()
        }
        PlainButton {
            objectName: "keptConflictRetry"
            text: "Prøv igjen"
            visible: card.refused
            enabled: !card.choice.busy
            onClicked: card.choice.retry()
        }
    }
}
