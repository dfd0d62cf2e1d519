import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Jobs

// Creates a job, or edits the title, customer and project number of the job given by the route.
// Guests see the form disabled and can ask the administrators for wider access instead.
AppShell {
    id: page
    objectName: "NewJobScreen"
    property var route

    readonly property color saveTeal: "#26C6B0"

    title: formState.isEditing ? "Rediger oppdrag" : "Ny jobb"
    padBody: true
    titleTopOffset: 6
    topMargin: 8
    horizontalMargin: 14

    NewJobScreenState {
        id: formState
        objectName: "newJobState"
        job: page.route ? page.route.argument : undefined
    }

    // A one-line field with its label above it.
    component FormField: ColumnLayout {
        property string label: ""
        property alias fieldName: input.objectName
        property alias text: input.text
        signal textEdited()
        Layout.fillWidth: true
        spacing: 4
        PlainLabel {
            text: parent.label
            textFormat: Text.PlainText
            color: Theme.onSurfaceVariant
            font.pixelSize: 13
        }
        TextField {
            id: input
            Layout.fillWidth: true
            enabled: !formState.isGuest
            selectByMouse: true
            Accessible.name: parent.label
            onTextEdited: parent.textEdited()
            background: Rectangle {
                implicitHeight: 48
                radius: 12
                color: Qt.rgba(1, 1, 1, input.enabled ? 0.06 : 0.03)
                border.width: input.activeFocus ? 2 : 1
                border.color: input.activeFocus ? Theme.primary : Qt.rgba(1, 1, 1, 0.18)
            }
            leftPadding: 14
            rightPadding: 14
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: card.height + 16
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        SectionCard {
            id: card
            objectName: "jobFormCard"
            width: Math.min(640, scroller.width)
            x: (scroller.width - width) / 2
            padding: 22
            spacing: 16

            PlainLabel {
                objectName: "formHeading"
                text: formState.isEditing ? "Rediger oppdrag" : "Opprett jobb"
                textFormat: Text.PlainText
                color: Theme.onSurface
                font.pixelSize: 22
                font.weight: Font.Bold
            }
            FormField {
                fieldName: "titleField"
                label: "Anlegg / jobbnavn"
                text: formState.title
                onTextEdited: formState.title = text
            }
            FormField {
                fieldName: "customerField"
                label: "Kunde"
                text: formState.customer
                onTextEdited: formState.customer = text
            }
            FormField {
                fieldName: "projectNumberField"
                label: "Prosjektnummer"
                text: formState.projectNumber
                onTextEdited: formState.projectNumber = text
            }
            PlainLabel {
                objectName: "formHint"
                Layout.fillWidth: true
                text: formState.hintText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.onSurfaceVariant
            }
            Button {
                id: accessButton
                objectName: "requestAccessButton"
                visible: formState.isGuest
                Layout.fillWidth: true
                enabled: !formState.requestingAccess
                text: formState.requestingAccess ? "Sender forespørsel..." : "Be om tilgang"
                Accessible.name: text
                flat: true
                onClicked: formState.requestAccess()
                background: Rectangle {
                    implicitHeight: 48
                    radius: 14
                    color: accessButton.down ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
                    border.width: 1.5
                    border.color: Theme.primary
                    opacity: accessButton.enabled ? 1 : 0.6
                }
                contentItem: Item {
                    implicitHeight: 24
                    Row {
                        anchors.centerIn: parent
                        spacing: 10
                        Item {
                            width: 22
                            height: 22
                            anchors.verticalCenter: parent.verticalCenter
                            Icon {
                                anchors.fill: parent
                                visible: !formState.requestingAccess
                                name: "lock_open"
                                oddEvenFill: true
                                color: Theme.primary
                            }
                            BusyIndicator {
                                anchors.centerIn: parent
                                width: 28
                                height: 28
                                visible: formState.requestingAccess
                                running: visible
                            }
                        }
                        PlainLabel {
                            anchors.verticalCenter: parent.verticalCenter
                            text: accessButton.text
                            textFormat: Text.PlainText
                            color: Theme.primary
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
            Button {
                id: saveButton
                objectName: "saveJobButton"
                Layout.fillWidth: true
                enabled: formState.canSave && !formState.saving && !formState.isGuest
                text: formState.isEditing ? "Lagre endringer" : "Lagre jobb"
                Accessible.name: text
                onClicked: formState.save()
                background: Rectangle {
                    implicitHeight: 50
                    radius: 14
                    color: page.saveTeal
                    opacity: saveButton.enabled || formState.saving ? (saveButton.down ? 0.85 : 1) : 0.28
                }
                contentItem: Item {
                    implicitHeight: 24
                    PlainLabel {
                        anchors.centerIn: parent
                        visible: !formState.saving
                        text: saveButton.text
                        textFormat: Text.PlainText
                        color: "#062018"
                        font.pixelSize: 16
                        font.weight: Font.Bold
                    }
                    BusyIndicator {
                        objectName: "saveProgress"
                        anchors.centerIn: parent
                        width: 30
                        height: 30
                        visible: formState.saving
                        running: visible
                        Material.accent: "#062018"
                    }
                }
            }
        }
    }
}
