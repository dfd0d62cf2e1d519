import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Checklists

// Electrical work (route "/checklists/electrical-work", argument: ElectricalWorkChecklistArgs):
// three risk questions decide the work method (three "Nei" fix it to work on a disconnected
// installation), the method card and its checklist, the identified risks, the four roles and the
// validity times. "Lagre" hands the entry back as saved; "Godkjenn" as approved once complete,
// never for live work.
ChecklistFrame {
    id: page
    objectName: "ElectricalWorkChecklistScreen"

    // The card shown while no method is in force, or for a stored method without a card.
    readonly property color neutralCardFill: "#223247"
    readonly property color neutralCardBorder: Qt.rgba(1, 1, 1, 0.18)
    readonly property color warningRed: "#FF8A92"
    readonly property color optionText: "#F4FCFF"

    heading: screenState.heading
    displayName: screenState.displayName

    ElectricalWorkChecklistScreenState {
        id: screenState
        objectName: "checklistState"
        onMessage: (text) => Navigator.showSnackBar(text, 4000)
        onLoadedChanged: {
            risksField.text = text("identified_risks")
            issuedByField.text = text("issued_by")
            responsibleField.text = text("responsible_person")
            lfsField.text = text("lfs")
            lfkField.text = text("lfk")
        }
    }
    Component.onCompleted: screenState.start(page.route ? page.route.argument : undefined)

    component AnswerChoice: RadioButton {
        id: choice
        property bool selected: false
        signal chosen()
        autoExclusive: false
        checked: selected
        enabled: !screenState.locked
        Accessible.name: text
        // The circle follows the state; a tap asks for the answer.
        onToggled: { checked = Qt.binding(() => choice.selected); choice.chosen() }
    }

    ChecklistSection {
        title: "Sikkerhetsvurdering før valg av arbeidsmetode"
        Repeater {
            model: screenState.questions
            Rectangle {
                id: questionCard
                required property int index
                required property string modelData
                objectName: "question_" + index
                Layout.fillWidth: true
                implicitHeight: questionColumn.implicitHeight + 24
                radius: 12
                color: "#0E2130"
                border.width: 1
                border.color: "#1E3A4C"
                ColumnLayout {
                    id: questionColumn
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 4
                    PlainLabel {
                        text: questionCard.modelData
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: page.optionText
                        font.pixelSize: 15
                        Layout.fillWidth: true
                    }
                    RowLayout {
                        spacing: 16
                        AnswerChoice {
                            objectName: "answer_" + questionCard.index + "_yes"
                            text: "Ja"
                            selected: screenState.answers[questionCard.index] === "ja"
                            onChosen: screenState.setAnswer(questionCard.index, true)
                        }
                        AnswerChoice {
                            objectName: "answer_" + questionCard.index + "_no"
                            text: "Nei"
                            selected: screenState.answers[questionCard.index] === "nei"
                            onChosen: screenState.setAnswer(questionCard.index, false)
                        }
                    }
                }
            }
        }
    }

    ChecklistSection {
        title: "Beskriv kort identifiserte risikoforhold"
        ChecklistTextArea {
            id: risksField
            objectName: "identifiedRisksField"
            label: "Beskriv identifiserte risikoforhold"
            contextLabel: "Identifiserte risikoforhold ved elektrisk arbeid"
            minimumLines: 4
            maximumLines: 6
            locked: screenState.locked
            onEdited: (value) => screenState.setText("identified_risks", value)
        }
    }

    ChecklistSection {
        title: "Arbeidsmetode"

        PlainLabel {
            visible: screenState.hasAnyRiskYes
            text: "Velg arbeidsmetode"
            textFormat: Text.PlainText
            color: Theme.onSurfaceVariant
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        ColumnLayout {
            objectName: "methodTiles"
            visible: screenState.hasAnyRiskYes
            Layout.fillWidth: true
            spacing: 8
            Accessible.role: Accessible.List
            Accessible.name: "Velg arbeidsmetode"
            Repeater {
                model: screenState.methodPrompts
                PlainItemDelegate {
                    id: tile
                    required property int index
                    required property string modelData
                    readonly property bool selected: screenState.chosenPosition === index
                    objectName: "methodTile_" + index
                    Layout.fillWidth: true
                    enabled: !screenState.locked
                    text: modelData
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: modelData
                    Accessible.checked: selected
                    onClicked: screenState.chooseMethod(index)
                    leftPadding: 8
                    background: Rectangle {
                        radius: 12
                        color: tile.selected ? Qt.rgba(0x4D / 255, 0xB6 / 255, 0xAC / 255, 0.14) : "#0E2130"
                        border.width: tile.selected ? 2 : 1
                        border.color: tile.selected ? Theme.primary : "#1E3A4C"
                    }
                    contentItem: RowLayout {
                        spacing: 8
                        RadioButton {
                            checked: tile.selected
                            enabled: tile.enabled
                            focusPolicy: Qt.NoFocus
                            Accessible.name: tile.modelData
                            // The tile decides; the circle only shows the state.
                            onToggled: { checked = Qt.binding(() => tile.selected); screenState.chooseMethod(tile.index) }
                        }
                        PlainLabel {
                            text: tile.modelData
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: page.optionText
                            font.pixelSize: 15
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }

        Rectangle {
            id: methodCard
            objectName: "methodCard"
            readonly property color ink: screenState.hasMethodCard ? screenState.cardText : "#FFFFFF"
            Layout.fillWidth: true
            implicitHeight: cardColumn.implicitHeight + 32
            radius: 14
            color: screenState.hasMethodCard ? screenState.cardBackground : page.neutralCardFill
            border.width: 1.5
            border.color: screenState.hasMethodCard ? screenState.cardBorder : page.neutralCardBorder
            Accessible.role: Accessible.StaticText
            Accessible.name: screenState.cardTitle
            ColumnLayout {
                id: cardColumn
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 6
                PlainLabel {
                    text: "Arbeidsmetode"
                    textFormat: Text.PlainText
                    color: methodCard.ink
                    opacity: 0.8
                    font.pixelSize: 12
                }
                PlainLabel {
                    objectName: "methodCardTitle"
                    text: screenState.cardTitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: methodCard.ink
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    Layout.fillWidth: true
                }
                Repeater {
                    model: screenState.cardDetails
                    PlainLabel {
                        required property int index
                        required property string modelData
                        objectName: "methodCardDetail_" + index
                        text: modelData
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: methodCard.ink
                        font.pixelSize: 14
                        Layout.fillWidth: true
                    }
                }
            }
        }

        PlainLabel {
            objectName: "ausWarning"
            visible: screenState.isAusSelected
            text: "Arbeid under spenning (AUS) krever videre vurdering og kan ikke godkjennes her."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: page.warningRed
            font.pixelSize: 15
            font.weight: Font.Bold
            Layout.fillWidth: true
        }
    }

    ChecklistSection {
        objectName: "methodChecklist"
        visible: screenState.requiresMethodChecklist
        title: "Sjekkliste for arbeid på eller nær ved elektrisk anlegg"
        PlainLabel {
            text: "FØR jobben starter"
            textFormat: Text.PlainText
            color: Theme.onSurfaceVariant
            font.pixelSize: 14
            font.weight: Font.Bold
        }
        Repeater {
            model: screenState.preStartItems
            ChecklistCheckRow {
                required property int index
                required property string modelData
                objectName: "preStart_" + index
                question: modelData
                ticked: screenState.preStartChecks[index] === true
                enabled: !screenState.locked
                onTickRequested: (value) => screenState.setPreStartCheck(index, value)
            }
        }
        PlainLabel {
            text: "ETTER at jobben er fullført"
            textFormat: Text.PlainText
            color: Theme.onSurfaceVariant
            font.pixelSize: 14
            font.weight: Font.Bold
            Layout.topMargin: 6
        }
        ChecklistCheckRow {
            objectName: "postWork_0"
            question: screenState.postWorkItem
            ticked: screenState.postWorkChecked
            enabled: !screenState.locked
            onTickRequested: (value) => screenState.setPostWorkCheck(value)
        }
    }

    ChecklistSection {
        title: "Gyldighet"
        ChecklistLineField {
            id: issuedByField
            objectName: "issuedByField"
            label: "Utstedt av (PICW)"
            locked: screenState.locked
            onEdited: (value) => screenState.setText("issued_by", value)
        }
        ChecklistLineField {
            id: responsibleField
            objectName: "responsibleField"
            label: "Ansvarlig For Arbeid - AFA"
            locked: screenState.locked
            onEdited: (value) => screenState.setText("responsible_person", value)
        }
        ChecklistLineField {
            id: lfsField
            objectName: "lfsField"
            label: "Leder For Sikkerhet - LFS"
            locked: screenState.locked
            onEdited: (value) => screenState.setText("lfs", value)
        }
        ChecklistLineField {
            id: lfkField
            objectName: "lfkField"
            label: "Leder For Kobling - LFK"
            locked: screenState.locked
            onEdited: (value) => screenState.setText("lfk", value)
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
        ChecklistReadyButtons {
            ready: screenState.readyToApprove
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
