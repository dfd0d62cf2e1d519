import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// Shown where a job's state is opened while the signed-in account's kept edit of the job waits for
// the user's choice: the job changed elsewhere after it, or the server refused it, so it was not
// sent (KeptConflictState).
SectionCard {
    id: card
    objectName: "keptConflictCard"
    property alias jobId: conflict.jobId
    // Or the page's route argument: a Job, or a checklist's arguments.
    property alias routeArgument: conflict.routeArgument
    // The user's choice has been made: the page shows the job's state anew.
    signal chosen()
    visible: conflict.shown
    border.color: Theme.error

    KeptConflictState {
        id: conflict
        onChosen: card.chosen()
    }

    PlainLabel {
        objectName: "keptConflictText"
        text: conflict.text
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
            visible: !conflict.refused
            highlighted: true
            enabled: !conflict.busy
            onClicked: conflict.sendMine()
        }
        PlainButton {
            objectName: "keptConflictTryAgain"
            text: "Prøv igjen"
            visible: conflict.refused
            highlighted: true
            enabled: !conflict.busy
            onClicked: conflict.sendMine()
        }
        PlainButton {
            objectName: "keptConflictDropMine"
            text: "Forkast mine"
            flat: true
            enabled: !conflict.busy
            onClicked: conflict.dropMine()
        }
    }
}
