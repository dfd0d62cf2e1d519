import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// Shown where a job's document is opened while the signed-in account's kept edit of it waits for
// the user's choice: the job changed elsewhere after it, or the server refused it, so it was not
// sent (KeptConflictState). The job's state by default; a page whose state keeps the choice of
// another document sets `choice` to it (the site report page's KeptConflictState). A refused
// edit is offered "Prøv igjen" and "Forkast mine".
SectionCard {
    id: card
    objectName: "keptConflictCard"
    property alias jobId: conflict.jobId
    // Or the page's route argument: a Job, or a checklist's arguments.
    property alias routeArgument: conflict.routeArgument
    property QtObject choice: conflict
    readonly property bool refused: card.choice.refused === true
    // The user's choice of the job's kept state has been made: the page shows the job's state anew.
    // (A page's own choice object tells its page itself.)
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
            // The refused edit is sent once more.
            onClicked: card.choice.sendMine()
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
