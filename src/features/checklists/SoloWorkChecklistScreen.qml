import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Checklists

// Solo work (route "/checklists/solo-work", argument: SoloWorkChecklistArgs): four check points
// with notes, the follow-up person and the communication follow-up with "Alt bra" check-ins.
// Every way back hands the current state to the caller, since the follow-up may have changed on
// the server meanwhile.
ChecklistFrame {
    id: page
    objectName: "SoloWorkChecklistScreen"

    heading: screenState.heading
    displayName: screenState.displayName
    // The page decides itself when and with what it closes.
    closeAllowed: false
    onKeptEditsDropped: screenState.closeAfterDrop()

    readonly property color amberFill: Qt.rgba(0xFF / 255, 0xB3 / 255, 0x00 / 255, 0.16)
    readonly property color amberFrame: "#FFB300"
    readonly property color amberText: "#FFE0A3"
    readonly property color greenFill: Qt.rgba(0x2E / 255, 0x7D / 255, 0x32 / 255, 0.18)
    readonly property color greenFrame: "#2E7D32"
    readonly property color greenText: "#C8F5CF"
    readonly property color greenButton: "#2E7D32"
    readonly property color redButton: "#C62828"
    readonly property color redFill: Qt.rgba(0xC6 / 255, 0x28 / 255, 0x28 / 255, 0.20)
    readonly property color mutedFill: "#13232F"

    leading: ToolButton {
        objectName: "soloWorkBack"
        enabled: screenState.closeAllowed
        Accessible.name: "Tilbake"
        ToolTip.text: "Tilbake" // fixed text
        ToolTip.visible: hovered
        ToolTip.delay: 600
        x: 10
        contentItem: Icon { name: "arrow_back"; color: "#F4FCFF"; size: 24 }
        onClicked: screenState.closeWithCurrentPayload()
    }

    // The back keys (Alt+Left, a keyboard's or mouse's Back key) are a close request too; not
    // Backspace, which on a tick box or a drop-down would close the page by surprise.
    Shortcut {
        sequences: ["Alt+Left", "Back"]
        enabled: page.StackView.status === StackView.Active
        onActivated: screenState.closeWithCurrentPayload()
    }

    SoloWorkChecklistScreenState {
        id: screenState
        objectName: "checklistState"
        onMessage: (text) => Navigator.showSnackBar(text, 4000)
        onApprovalConfirmationRequested: approveDialog.open()
        onLoadedChanged: {
            for (let i = 0; i < noteRepeater.count; ++i)
                noteRepeater.itemAt(i).noteText = note(i)
        }
    }
    Component.onCompleted: screenState.start(page.route ? page.route.argument : undefined)

    ChecklistSection {
        title: "Sjekkpunkter"
        Repeater {
            id: noteRepeater
            model: screenState.points
            ColumnLayout {
                id: point
                required property int index
                required property string modelData
                property alias noteText: noteField.text
                Layout.fillWidth: true
                spacing: 6
                ChecklistCheckRow {
                    objectName: "checkRow_" + point.index
                    question: point.modelData
                    ticked: screenState.checks[point.index] === true
                    enabled: !screenState.contentLocked
                    onTickRequested: (value) => screenState.setCheck(point.index, value)
                }
                SoloWorkNoteField {
                    id: noteField
                    objectName: "noteField_" + point.index
                    label: screenState.noteLabels[point.index]
                    locked: screenState.contentLocked
                    onEdited: (value) => screenState.setNote(point.index, value)
                }
            }
        }
    }

    ChecklistSection {
        title: "Oppfølging av kommunikasjon"

        Rectangle {
            objectName: "offlineBox"
            visible: screenState.isOfflineMode
            Layout.fillWidth: true
            implicitHeight: offlineText.implicitHeight + 24
            radius: 12
            color: page.amberFill
            border.color: page.amberFrame
            PlainLabel {
                id: offlineText
                anchors.fill: parent
                anchors.margins: 12
                text: "Oppfølging av kommunikasjon er deaktivert mens prosjektet brukes i offline-modus."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: page.amberText
            }
        }
        Rectangle {
            objectName: "approvedBox"
            visible: screenState.completed
            Layout.fillWidth: true
            implicitHeight: approvedText.implicitHeight + 24
            radius: 12
            color: page.greenFill
            border.color: page.greenFrame
            PlainLabel {
                id: approvedText
                anchors.fill: parent
                anchors.margins: 12
                text: "Alenearbeid er godkjent. Oppfølging og innhold er låst for videre redigering."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: page.greenText
            }
        }

        ContactSearchRezed {
            objectName: "contactField"
            hasPerson: screenState.hasShownContact
            personText: screenState.shownContactText
            locked: screenState.contactLocked
            onClicked: if (!locked) contactDialog.open()
            onClearRequested: screenState.clearContact()
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            PlainLabel {
                text: "Intervall for \"Alt bra\""
                textFormat: Text.PlainText
                color: Theme.onSurface
                font.pixelSize: 14
            }
            PlainLabel {
                text: "Oppfølgingsperson varsles hvis status ikke er bekreftet innen valgt tid."
                textFormat: Text.PlainText
                color: Theme.onSurfaceVariant
                font.pixelSize: 12
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            PlainComboBox {
                id: intervalBox
                objectName: "intervalBox"
                model: screenState.intervalChoices
                textRole: "label"
                valueRole: "value"
                enabled: screenState.intervalEnabled
                currentIndex: indexOfValue(screenState.checkInIntervalMinutes)
                Accessible.name: "Intervall for \"Alt bra\""
                Accessible.description: displayText
                Layout.preferredWidth: 200
                onActivated: (index) => screenState.setCheckInInterval(valueAt(index))
            }
        }

        SoloWorkFollowUpButton {
            objectName: "monitorDeactivateButton"
            visible: !screenState.completed && screenState.isCurrentUserMonitor
            text: "Deaktiver"
            iconName: "notifications_off"
            fill: page.redButton
            busy: screenState.isUpdatingMonitoring
            enabled: screenState.monitorDeactivateEnabled
            onClicked: screenState.deactivateMonitoring()
        }
        // An approved checklist is locked, but a session still running under it can be ended by
        // either party.
        SoloWorkFollowUpButton {
            objectName: "lockedDeactivateButton"
            visible: screenState.completed && screenState.followUpRunning
            text: "Deaktiver oppfølging"
            iconName: "notifications_off"
            fill: page.redButton
            busy: screenState.isUpdatingMonitoring
            enabled: screenState.followUpEnabled
            onClicked: screenState.deactivateMonitoring()
        }
        RowLayout {
            visible: !screenState.completed && !screenState.isCurrentUserMonitor
            Layout.fillWidth: true
            spacing: 12
            SoloWorkFollowUpButton {
                objectName: "followUpButton"
                text: screenState.followUpRunning ? "Deaktiver oppfølging" : "Aktiver oppfølging"
                iconName: screenState.followUpRunning ? "notifications_off" : "notifications"
                fill: screenState.followUpRunning ? page.redButton : Theme.primary
                textColor: screenState.followUpRunning ? "#FFFFFF" : Theme.onPrimary
                busy: screenState.isUpdatingMonitoring
                enabled: screenState.followUpEnabled
                onClicked: screenState.followUpRunning ? screenState.deactivateMonitoring()
                                                       : screenState.activateMonitoring()
            }
            SoloWorkFollowUpButton {
                objectName: "checkInButton"
                text: "Alt bra"
                iconName: "check_circle"
                fill: page.greenButton
                busy: screenState.isCheckingIn
                enabled: screenState.checkInEnabled
                onClicked: screenState.checkIn()
            }
        }

        // An activation the server took whose session was not found: not shown as running; the
        // user may activate again.
        Rectangle {
            objectName: "followUpProblem"
            visible: screenState.followUpProblem !== ""
            Layout.fillWidth: true
            implicitHeight: problemColumn.implicitHeight + 24
            radius: 12
            color: page.redFill
            border.color: page.redButton
            ColumnLayout {
                id: problemColumn
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 8
                PlainLabel {
                    objectName: "followUpProblemText"
                    text: screenState.followUpProblem
                    textFormat: Text.PlainText
                    color: Theme.onSurface
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "followUpRetryButton"
                    text: "Prøv igjen"
                    Accessible.name: text
                    enabled: screenState.followUpEnabled && !screenState.followUpRunning
                    onClicked: screenState.activateMonitoring()
                }
            }
        }

        Rectangle {
            objectName: "statusBox"
            Layout.fillWidth: true
            implicitHeight: statusColumn.implicitHeight + 24
            radius: 12
            color: !screenState.monitoringActive ? page.mutedFill
                 : screenState.overdue ? page.redFill : page.greenFill
            border.color: !screenState.monitoringActive ? "#2A4A5E"
                        : screenState.overdue ? page.redButton : page.greenFrame
            ColumnLayout {
                id: statusColumn
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 4
                PlainLabel {
                    objectName: "statusTitle"
                    text: screenState.statusTitle
                    textFormat: Text.PlainText
                    font.weight: Font.Bold
                    font.pixelSize: 15
                    color: Theme.onSurface
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                PlainLabel {
                    objectName: "statusRecipient"
                    text: screenState.statusRecipient
                    textFormat: Text.PlainText
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                PlainLabel {
                    objectName: "statusLastCheckIn"
                    text: screenState.statusLastCheckIn
                    textFormat: Text.PlainText
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                PlainLabel {
                    objectName: "statusInterval"
                    text: screenState.statusInterval
                    textFormat: Text.PlainText
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
    }

    footer: [
        ChecklistLockedBanner {
            visible: screenState.completed
            text: "Sjekklisten er allerede godkjent."
        },
        ChecklistLockedBanner {
            objectName: "readOnlyBanner"
            visible: !screenState.completed && screenState.readOnlyReason !== ""
            text: screenState.readOnlyReason
        },
        ChecklistSaveRow {
            visible: screenState.showsSaveRow
            enabled: !screenState.isApproving
            canApprove: screenState.canApprove
            onSaveClicked: screenState.saveChecklist(false)
            onApproveClicked: screenState.saveChecklist(true)
        }
    ]

    SoloWorkContactSearchDialog {
        id: contactDialog
        search: (query) => screenState.searchContacts(query)
        onChosen: (userId) => screenState.chooseContact(userId)
    }

    ConfirmDialog {
        id: approveDialog
        objectName: "approveDialog"
        title: "Godkjenn sjekkliste?"
        message: "Er du sikker på at du vil godkjenne Alenearbeid-sjekklisten? Etter godkjenning blir innholdet låst."
        confirmText: "Godkjenn"
        destructive: false
        onAnswered: (confirmed) => screenState.answerApproval(confirmed)
    }
}
