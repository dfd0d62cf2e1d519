import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Checklists

// Confined space (route "/checklists/confined-space", argument: ConfinedSpaceChecklistArgs): four
// check points, gas readings over time, a description of the work, the rescue plan with its people
// and checks, the issuer and the validity times. "Lagre" hands back the page's map as saved;
// "Godkjenn" asks for confirmation and hands it back approved, which locks it.
ChecklistFrame {
    id: page
    objectName: "ConfinedSpaceChecklistScreen"

    readonly property color shortRed: "#FF8A92"
    readonly property color registeredGreen: "#81C784"
    readonly property color separator: Qt.rgba(1, 1, 1, 0.10)

    title: screenState.heading
    heading: screenState.heading
    displayName: screenState.displayName

    ConfinedSpaceChecklistScreenState {
        id: screenState
        objectName: "checklistState"
        onMessage: (text) => Navigator.showSnackBar(text, 4000)
        onConfirmationRequested: approveDialog.open()
        onLoadedChanged: {
            descriptionField.text = text("work_description")
            rescuePlanField.text = text("rescue_plan_description")
            issuedByField.text = text("issued_by")
        }
    }
    Component.onCompleted: screenState.start(page.route ? page.route.argument : undefined)

    ConfirmDialog {
        id: approveDialog
        objectName: "approveConfirmDialog"
        title: "Godkjenn sjekkliste?"
        message: "Er du sikker på at du vil godkjenne Confined Space-sjekklisten? Etter godkjenning blir innholdet låst."
        confirmText: "Godkjenn"
        destructive: false
        onAnswered: (confirmed) => { if (confirmed) screenState.confirmApproval() }
    }

    component RowButton: ToolButton {
        id: rowButton
        property string iconName: "delete"
        property string tip: ""
        Accessible.name: tip
        PlainToolTip {
            text: rowButton.tip
            visible: rowButton.hovered
            delay: 500
        }
        contentItem: Icon {
            name: rowButton.iconName
            size: 22
            color: rowButton.enabled ? "#F4FCFF" : Qt.rgba(1, 1, 1, 0.3)
        }
    }
    component AddButton: Button {
        id: addButton
        flat: true
        Accessible.name: text
        contentItem: RowLayout {
            spacing: 6
            Icon { name: "add"; size: 20; color: Theme.primary }
            PlainLabel {
                text: addButton.text
                textFormat: Text.PlainText
                color: Theme.primary
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
        }
    }
    component Rule: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: page.separator
    }

    ChecklistSection {
        title: "Sjekkpunkter"
        Repeater {
            model: screenState.checkPoints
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

        PlainLabel {
            objectName: "gasHeading"
            text: "Måleverdier hvert " + screenState.firstIntervalLabel + ". minutt"
            textFormat: Text.PlainText
            color: "#F4FCFF"
            font.pixelSize: 16
            font.weight: Font.DemiBold
            Layout.topMargin: 8
        }

        ColumnLayout {
            objectName: "gasRows"
            Layout.fillWidth: true
            spacing: 10
            Accessible.role: Accessible.List
            Accessible.name: "Måleverdier"
            Repeater {
                model: screenState.gasRows
                ColumnLayout {
                    id: gasRow
                    required property int index
                    required property var modelData
                    readonly property var time: screenState.gasTimes[index] || ({ hour: "00", minute: "00", label: "x" })
                    objectName: "gasRow_" + index
                    Layout.fillWidth: true
                    spacing: 8

                    Rule { visible: gasRow.index > 0 }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: gasColumn.implicitHeight + 24
                        radius: 12
                        color: "#0E2130"
                        border.width: 1
                        border.color: "#1E3A4C"
                        ColumnLayout {
                            id: gasColumn
                            x: 12
                            y: 12
                            width: parent.width - 24
                            spacing: 8
                            PlainLabel {
                                objectName: "gasRow_" + gasRow.index + "_caption"
                                text: "Tid - " + gasRow.time.label
                                textFormat: Text.PlainText
                                color: Theme.onSurfaceVariant
                                font.pixelSize: 13
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8
                                ConfinedSpaceTimePickers {
                                    objectName: "gasRow_" + gasRow.index + "_time"
                                    label: "Tid - " + gasRow.time.label
                                    hour: gasRow.time.hour
                                    minute: gasRow.time.minute
                                    hours: screenState.hourChoices
                                    minutes: screenState.minuteChoices
                                    enabled: !screenState.locked
                                    Layout.fillWidth: true
                                    onHourChosen: (value) => screenState.setGasTime(gasRow.index, true, value)
                                    onMinuteChosen: (value) => screenState.setGasTime(gasRow.index, false, value)
                                }
                                RowButton {
                                    objectName: "gasRow_" + gasRow.index + "_delete"
                                    visible: !screenState.locked
                                    enabled: screenState.gasRows.length >= 2
                                    tip: "Slett måling"
                                    onClicked: screenState.removeGasRow(gasRow.index)
                                }
                            }
                            // Two lines of two values (O₂ and LEL, then CO and H₂S), with thin
                            // separators between the fields and between the lines.
                            Repeater {
                                model: 2
                                ColumnLayout {
                                    id: gasLine
                                    required property int index
                                    Layout.fillWidth: true
                                    spacing: 8
                                    Rule { visible: gasLine.index > 0 }
                                    RowLayout {
                                        Layout.fillWidth: true
                                        spacing: 12
                                        Repeater {
                                            model: screenState.gasFields.slice(gasLine.index * 2, gasLine.index * 2 + 2)
                                            RowLayout {
                                                id: gasCell
                                                required property int index
                                                required property var modelData
                                                Layout.fillWidth: true
                                                Layout.preferredWidth: 1
                                                spacing: 12
                                                Rectangle {
                                                    visible: gasCell.index > 0
                                                    implicitWidth: 1
                                                    Layout.fillHeight: true
                                                    color: page.separator
                                                }
                                                ChecklistLineField {
                                                    objectName: "gasRow_" + gasRow.index + "_" + gasCell.modelData.key
                                                    label: gasCell.modelData.label
                                                    hint: gasCell.modelData.hint
                                                    text: gasRow.modelData[gasCell.modelData.key]
                                                    locked: screenState.locked
                                                    onEdited: (value) => screenState.setGasValue(gasRow.index, gasCell.modelData.key, value)
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        AddButton {
            objectName: "addGasRowButton"
            visible: !screenState.locked
            text: "Legg til måling"
            onClicked: screenState.addGasRow()
        }
    }

    ChecklistSection {
        title: "Kort beskrivelse av arbeidet"
        ChecklistTextArea {
            id: descriptionField
            objectName: "workDescriptionField"
            hint: "Beskriv arbeidet kort"
            contextLabel: "Beskriv arbeidet kort"
            minimumLines: 4
            maximumLines: 6
            locked: screenState.locked
            onEdited: (value) => screenState.setText("work_description", value)
        }
        PlainLabel {
            objectName: "descriptionHint"
            text: screenState.descriptionLongEnough ? "Beskrivelse registrert." : "Skriv minst 50 tegn før sjekklisten kan godkjennes."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: screenState.descriptionLongEnough ? page.registeredGreen : page.shortRed
            font.pixelSize: 13
            Layout.fillWidth: true
        }
    }

    ChecklistSection {
        title: "Redningsplan"
        PlainLabel {
            text: "Roller"
            textFormat: Text.PlainText
            color: Theme.onSurfaceVariant
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        Repeater {
            model: screenState.peopleBlocks
            ColumnLayout {
                id: block
                required property var modelData
                readonly property string key: modelData.key
                readonly property var rows: screenState.rowsRevision >= 0 ? screenState.peopleRows(block.key) : []
                objectName: "people_" + key
                Layout.fillWidth: true
                spacing: 6
                Accessible.role: Accessible.List
                Accessible.name: modelData.title
                PlainLabel {
                    text: block.modelData.title
                    textFormat: Text.PlainText
                    color: "#F4FCFF"
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    Layout.topMargin: 6
                }
                Repeater {
                    model: block.rows
                    RowLayout {
                        id: personRow
                        required property int index
                        required property string modelData
                        Layout.fillWidth: true
                        spacing: 6
                        ChecklistLineField {
                            objectName: block.key + "_" + personRow.index
                            label: block.modelData.title
                            hint: block.modelData.title
                            text: personRow.modelData
                            locked: screenState.locked
                            onEdited: (value) => screenState.setPerson(block.key, personRow.index, value)
                        }
                        RowButton {
                            objectName: block.key + "_" + personRow.index + "_delete"
                            visible: !screenState.locked && block.rows.length > 1
                            tip: "Fjern " + block.modelData.title
                            Layout.alignment: Qt.AlignBottom
                            onClicked: screenState.removePerson(block.key, personRow.index)
                        }
                    }
                }
                AddButton {
                    objectName: "add_" + block.key
                    visible: !screenState.locked
                    text: "Legg til " + block.modelData.title
                    onClicked: screenState.addPerson(block.key)
                }
            }
        }
        Rule {}
        Repeater {
            model: screenState.rescueCheckTexts
            ChecklistCheckRow {
                required property int index
                required property string modelData
                objectName: "rescueCheckRow_" + index
                question: modelData
                ticked: screenState.rescueChecks[index] === true
                enabled: !screenState.locked
                onTickRequested: (value) => screenState.setRescueCheck(index, value)
            }
        }
        ChecklistTextArea {
            id: rescuePlanField
            objectName: "rescuePlanField"
            hint: "Beskriv redningsplan"
            contextLabel: "Beskriv redningsplan"
            minimumLines: 4
            maximumLines: 6
            locked: screenState.locked
            onEdited: (value) => screenState.setText("rescue_plan_description", value)
        }
    }

    ChecklistSection {
        title: "Gyldighet"
        ChecklistLineField {
            id: issuedByField
            objectName: "issuedByField"
            label: "Utstedt av"
            hint: "Utstedt av"
            locked: screenState.locked
            onEdited: (value) => screenState.setText("issued_by", value)
        }
        PlainLabel {
            text: "Gyldig fra"
            textFormat: Text.PlainText
            color: Theme.onSurfaceVariant
            font.pixelSize: 13
        }
        ConfinedSpaceTimePickers {
            objectName: "validFrom"
            label: "Gyldig fra"
            hour: screenState.validFromHour
            minute: screenState.validFromMinute
            hours: screenState.hourChoices
            minutes: screenState.minuteChoices
            enabled: !screenState.locked
            Layout.fillWidth: true
            onHourChosen: (value) => screenState.setTimePart("valid_from", true, value)
            onMinuteChosen: (value) => screenState.setTimePart("valid_from", false, value)
        }
        PlainLabel {
            text: "Gyldig til"
            textFormat: Text.PlainText
            color: Theme.onSurfaceVariant
            font.pixelSize: 13
        }
        ConfinedSpaceTimePickers {
            objectName: "validTo"
            label: "Gyldig til"
            hour: screenState.validToHour
            minute: screenState.validToMinute
            hours: screenState.hourChoices
            minutes: screenState.minuteChoices
            enabled: !screenState.locked
            Layout.fillWidth: true
            onHourChosen: (value) => screenState.setTimePart("valid_to", true, value)
            onMinuteChosen: (value) => screenState.setTimePart("valid_to", false, value)
        }
    }

    footer: [
        ChecklistReadyButtons {
            ready: screenState.readyForApproval
            locked: screenState.locked
            onSaveClicked: screenState.saveChecklist()
            onApproveClicked: screenState.approveChecklist()
        },
        ChecklistLockedBanner {
            visible: screenState.locked
            text: "Sjekklisten er allerede godkjent."
        }
    ]
}
