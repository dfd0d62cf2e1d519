import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.RiskAnalysis

// The risk analysis of one job (route "/risk-analysis", argument: the Job): description, ABRA
// selection, the job's work-permit checklists, other risks, signatures and the confirmation.
// Every edit is saved with the whole job state 450 ms after the last one.
AppShell {
    id: page
    objectName: "RiskAnalysisScreen"
    property var route
    title: "Risikoanalyse"

    readonly property color textColor: "#F4FCFF"
    readonly property color mutedColor: Theme.onSurfaceVariant
    readonly property color offlineGreen: "#2E7D32"
    readonly property color fieldFill: "#0A1822"
    readonly property color fieldOutline: "#35566B"

    RiskAnalysisScreenState {
        id: screenState
        objectName: "riskAnalysisState"
        onFieldsLoaded: descriptionField.text = screenState.description
    }
    Component.onCompleted: screenState.start(page.route ? page.route.argument : undefined)

    actions: [
        Rectangle {
            objectName: "offlineBadge"
            visible: screenState.isOfflineJob
            width: offlineLabel.implicitWidth + 20
            height: 30
            radius: 15
            color: page.offlineGreen
            Label {
                id: offlineLabel
                anchors.centerIn: parent
                text: "Offline"
                textFormat: Text.PlainText
                color: "#FFFFFF"
                font.pixelSize: 12
                font.weight: Font.Bold
            }
        },
        Rectangle {
            objectName: "scheduledDatePill"
            visible: screenState.hasJob
            width: dateLabel.implicitWidth + 20
            height: 30
            radius: 15
            color: "#163044"
            border.width: 1
            border.color: "#2A4A5E"
            Label {
                id: dateLabel
                objectName: "scheduledDate"
                anchors.centerIn: parent
                text: screenState.scheduledDate
                textFormat: Text.PlainText
                color: page.textColor
                font.pixelSize: 13
            }
        }
    ]

    // Delete confirmation shared by the page's sections: "Avbryt" answers false, "Slett" true.
    property var m_confirmCallback: null
    function confirmDeleteDialog(message, title, callback) {
        m_confirmCallback = callback
        deleteDialog.title = title
        deleteDialog.message = message
        deleteDialog.open()
    }
    ConfirmDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        confirmText: "Slett"
        destructive: true
        onAnswered: (confirmed) => {
            const callback = page.m_confirmCallback
            page.m_confirmCallback = null
            if (callback)
                callback(confirmed)
        }
    }

    component FieldBackground: Rectangle {
        property bool focused: false
        radius: 12
        color: page.fieldFill
        border.width: focused ? 2 : 1
        border.color: focused ? Theme.primary : page.fieldOutline
    }

    Label {
        objectName: "noJobText"
        visible: !screenState.hasJob
        anchors.centerIn: parent
        text: "Ingen oppdrag valgt."
        textFormat: Text.PlainText
        color: page.textColor
        font.pixelSize: 16
    }

    Flickable {
        id: scroller
        objectName: "riskAnalysisScroll"
        visible: screenState.hasJob
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: Math.min(scroller.width, 900)
            x: (scroller.width - width) / 2
            spacing: 14

            Label {
                objectName: "jobLine"
                text: screenState.jobLine
                textFormat: Text.PlainText
                color: page.textColor
                font.pixelSize: 20
                font.weight: Font.Bold
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            ProgressBar {
                objectName: "loadingBar"
                visible: screenState.loading
                indeterminate: true
                Layout.fillWidth: true
            }

            Label {
                objectName: "statusMessage"
                visible: screenState.statusMessage !== ""
                text: screenState.statusMessage
                textFormat: Text.PlainText
                color: Theme.error
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            // Beskrivelse
            RiskSection {
                objectName: "descriptionSection"
                title: "Beskrivelse"
                icon: "description"

                Label { text: "Anlegg / sted"; color: "#FFFFFF"; font.pixelSize: 13; textFormat: Text.PlainText }
                TextField {
                    id: siteField
                    objectName: "siteField"
                    // Filled from the job's location; the job state has no place for another text.
                    readOnly: true
                    text: screenState.siteText
                    color: "#FFFFFF"
                    Accessible.name: "Anlegg / sted"
                    Layout.fillWidth: true
                    leftPadding: 12
                    background: FieldBackground { focused: siteField.activeFocus }
                }
                Label { text: "Arbeidsbeskrivelse"; color: "#FFFFFF"; font.pixelSize: 13; textFormat: Text.PlainText }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    TextArea {
                        id: descriptionField
                        objectName: "descriptionField"
                        enabled: screenState.loaded
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        color: "#FFFFFF"
                        Accessible.name: "Arbeidsbeskrivelse"
                        Layout.fillWidth: true
                        // 3 to 5 lines.
                        Layout.minimumHeight: 3 * font.pixelSize * 1.5 + topPadding + bottomPadding
                        Layout.maximumHeight: 5 * font.pixelSize * 1.5 + topPadding + bottomPadding
                        Layout.preferredHeight: contentHeight + topPadding + bottomPadding
                        leftPadding: 12
                        background: FieldBackground { focused: descriptionField.activeFocus }
                        onTextChanged: screenState.editDescription(text)
                    }
                    AiRewriteButton {
                        objectName: "descriptionAi"
                        target: descriptionField
                        contextLabel: "Arbeidsbeskrivelse i risikovurdering"
                        enabled: screenState.loaded
                        onChanged: screenState.descriptionRewritten()
                    }
                }
            }

            // ABRA - Activity-Based Risk Assessment
            RiskSection {
                objectName: "abraSection"
                title: "ABRA - Activity-Based Risk Assessment"
                icon: "warning"

                Button {
                    id: filterToggle
                    objectName: "filterToggle"
                    text: screenState.showFilters ? "Skjul filtre" : "Vis filtre"
                    flat: true
                    Accessible.name: text
                    icon.source: ""
                    contentItem: RowLayout {
                        spacing: 8
                        Icon {
                            name: screenState.showFilters ? "visibility_off" : "visibility"
                            color: Theme.primary
                            size: 20
                        }
                        Label {
                            text: filterToggle.text
                            textFormat: Text.PlainText
                            color: Theme.primary
                            font.weight: Font.DemiBold
                        }
                    }
                    onClicked: screenState.toggleFilters()
                }

                Flow {
                    id: filterFlow
                    objectName: "filterPickers"
                    visible: screenState.showFilters
                    Layout.fillWidth: true
                    spacing: 10
                    // Three of equal width side by side; one under the other on a narrow page.
                    readonly property real pickerWidth: width >= 540 ? (width - 2 * spacing) / 3 : width
                    ValuePicker {
                        objectName: "lbuPicker"
                        width: filterFlow.pickerWidth
                        label: "LBU"
                        allText: "Alle LBU"
                        options: screenState.lbuOptions
                        value: screenState.selectedLbu
                        enabled: screenState.loaded
                        onPicked: (value) => screenState.setLbuFilter(value)
                    }
                    ValuePicker {
                        objectName: "lpgPicker"
                        width: filterFlow.pickerWidth
                        label: "LPG"
                        allText: "Alle LPG"
                        options: screenState.lpgOptions
                        value: screenState.selectedLpg
                        enabled: screenState.loaded
                        onPicked: (value) => screenState.setLpgFilter(value)
                    }
                    ValuePicker {
                        objectName: "phasePicker"
                        width: filterFlow.pickerWidth
                        label: "ABRA Fase"
                        allText: "Alle faser"
                        options: screenState.phaseOptions
                        value: screenState.selectedPhase
                        enabled: screenState.loaded
                        onPicked: (value) => screenState.setPhaseFilter(value)
                    }
                }

                ComboBox {
                    id: abraPicker
                    objectName: "abraPicker"
                    Layout.fillWidth: true
                    enabled: screenState.loaded
                    model: screenState.abraChoices
                    textRole: "title"
                    currentIndex: screenState.abraPickerIndex
                    Accessible.name: displayText
                    delegate: ItemDelegate {
                        required property var modelData
                        required property int index
                        objectName: "abraChoice_" + index
                        width: abraPicker.width
                        text: modelData.title
                        Accessible.name: text
                        contentItem: Label {
                            text: modelData.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: "#FFFFFF"
                        }
                    }
                    onActivated: (index) => screenState.selectAbra(screenState.abraChoices[index].id)
                }
                Button {
                    objectName: "hideAbraButton"
                    text: "Skjul"
                    flat: true
                    enabled: screenState.loaded
                    Accessible.name: text
                    Layout.alignment: Qt.AlignRight
                    onClicked: screenState.selectAbra(-1)
                }

                // The rows of the selected ABRA, their statuses and its reflection.
                ColumnLayout {
                    objectName: "abraItemsSection"
                    visible: screenState.abraLoaded
                    Layout.fillWidth: true
                    spacing: 10
                    Label {
                        objectName: "abraLoadedLine"
                        text: screenState.abraLoadedLine
                        textFormat: Text.PlainText
                        color: page.mutedColor
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Repeater {
                        model: screenState.abraRows
                        delegate: Rectangle {
                            required property var modelData
                            Layout.fillWidth: true
                            implicitHeight: rowColumn.implicitHeight + 20
                            radius: 12
                            color: "#10283A"
                            border.width: 1
                            border.color: "#1E3A4C"
                            ColumnLayout {
                                id: rowColumn
                                x: 10
                                y: 10
                                width: parent.width - 20
                                spacing: 4
                                Label {
                                    text: modelData.step + (modelData.task !== "" ? " – " + modelData.task : "")
                                    textFormat: Text.PlainText
                                    font.weight: Font.DemiBold
                                    color: "#FFFFFF"
                                    wrapMode: Text.Wrap
                                    Layout.fillWidth: true
                                }
                                Label {
                                    text: "Fare: " + modelData.hazard
                                    textFormat: Text.PlainText
                                    color: page.mutedColor
                                    wrapMode: Text.Wrap
                                    Layout.fillWidth: true
                                }
                                Label {
                                    text: "Tiltak: " + modelData.mitigation
                                    textFormat: Text.PlainText
                                    color: page.mutedColor
                                    wrapMode: Text.Wrap
                                    Layout.fillWidth: true
                                }
                            }
                        }
                    }
                    Label {
                        objectName: "reflectionText"
                        visible: screenState.reflectionText !== ""
                        text: screenState.reflectionText
                        textFormat: Text.PlainText
                        color: "#FFFFFF"
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }

            // The confirmation row of the selected ABRA.
            Item {
                objectName: "abraConfirmSection"
                visible: false
                Layout.fillWidth: true
                implicitHeight: 0
            }

            // ABRA lest og forstått
            RiskSection {
                objectName: "confirmedAbrasSection"
                visible: screenState.abraLoaded || screenState.confirmedAbras.length > 0
                title: "ABRA lest og forstått"
                icon: "check"

                Label {
                    visible: screenState.confirmedAbras.length === 0
                    text: "Ingen ABRA bekreftet ennå."
                    textFormat: Text.PlainText
                    color: page.mutedColor
                }
                Repeater {
                    model: screenState.confirmedAbras
                    delegate: Label {
                        required property var modelData
                        text: modelData.title + (modelData.confirmedAt !== "" ? "  ·  " + modelData.confirmedAt : "")
                        textFormat: Text.PlainText
                        color: "#FFFFFF"
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }

            // Work-permit checklists
            RiskSection {
                objectName: "checklistsSection"
                title: "Work Permit & Stop Take 5 - sjekklister for høyrisikoaktiviteter"
                icon: "handyman"

                ComboBox {
                    id: templatePicker
                    objectName: "checklistTemplatePicker"
                    Layout.fillWidth: true
                    enabled: screenState.loaded
                    model: screenState.checklistTemplates
                    currentIndex: screenState.checklistTemplates.indexOf(screenState.checklistTemplate)
                    Accessible.name: displayText
                    delegate: ItemDelegate {
                        required property var modelData
                        required property int index
                        objectName: "checklistTemplate_" + index
                        width: templatePicker.width
                        text: modelData
                        Accessible.name: text
                        highlighted: templatePicker.highlightedIndex === index
                    }
                    onActivated: (index) => screenState.setChecklistTemplate(screenState.checklistTemplates[index])
                }
                Label {
                    objectName: "noChecklists"
                    visible: screenState.checklists.length === 0
                    text: "Ingen sjekklister valgt ennå."
                    textFormat: Text.PlainText
                    color: page.mutedColor
                }
                ColumnLayout {
                    objectName: "checklistList"
                    Accessible.role: Accessible.List
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: screenState.checklists
                        delegate: ChecklistRow {
                            required property var modelData
                            required property int index
                            objectName: "checklistRow_" + index
                            displayName: modelData.displayName
                            completed: modelData.completed
                            saved: modelData.saved
                            onOpenRequested: screenState.openChecklist(index)
                            onDeleteRequested: {
                                const name = modelData.displayName
                                page.confirmDeleteDialog("Vil du slette denne sjekklisten? Dette kan ikke angres.",
                                                         "Slette sjekkliste?", (confirmed) => {
                                    if (confirmed)
                                        screenState.removeSelectedChecklist(name)
                                })
                            }
                        }
                    }
                }
            }

            // SJA - andre risikoer?
            RiskSection {
                objectName: "otherRisksSection"
                title: "SJA - andre risikoer?"
                icon: "warning"

                Repeater {
                    model: screenState.otherRisks
                    delegate: Rectangle {
                        required property var modelData
                        Layout.fillWidth: true
                        implicitHeight: riskColumn.implicitHeight + 20
                        radius: 12
                        color: "#10283A"
                        border.width: 1
                        border.color: "#1E3A4C"
                        ColumnLayout {
                            id: riskColumn
                            x: 10
                            y: 10
                            width: parent.width - 20
                            spacing: 4
                            Label {
                                text: modelData.task
                                textFormat: Text.PlainText
                                font.weight: Font.DemiBold
                                color: "#FFFFFF"
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                            Label {
                                text: modelData.risk + "  ·  Restrisiko: " + modelData.riskLabel
                                textFormat: Text.PlainText
                                color: page.mutedColor
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                        }
                    }
                }
                Button {
                    objectName: "addRiskButton"
                    visible: screenState.otherRisks.length > 0
                    text: "Legg til risiko"
                    enabled: false
                    Accessible.name: text
                    Layout.fillWidth: true
                }
            }

            // Signering and Bekreftede deltakere
            ColumnLayout {
                objectName: "signaturesSection"
                Layout.fillWidth: true
                spacing: 14

                RiskSection {
                    title: "Signering"
                    icon: "edit"
                    Label {
                        text: "Legg til navn og signaturfelt for deltakere som har gjennomgått risikoanalyse."
                        textFormat: Text.PlainText
                        color: page.mutedColor
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: signBox.implicitHeight + 24
                        radius: 12
                        color: "transparent"
                        border.width: 1
                        border.color: "#2A4A5E"
                        ColumnLayout {
                            id: signBox
                            x: 12
                            y: 12
                            width: parent.width - 24
                            spacing: 10
                            Label {
                                text: "Åpne signaturdialog for å legge til deltaker med tegnet signatur."
                                textFormat: Text.PlainText
                                color: "#FFFFFF"
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                            Button {
                                objectName: "addSignatureButton"
                                text: "Legg til signatur"
                                enabled: false
                                Accessible.name: text
                                Layout.fillWidth: true
                            }
                        }
                    }
                }

                RiskSection {
                    title: "Bekreftede deltakere"
                    icon: "person"
                    Label {
                        objectName: "verifiedCount"
                        text: screenState.verifiedCount + "/" + screenState.signatures.length + " verifisert"
                        textFormat: Text.PlainText
                        color: page.mutedColor
                        Layout.alignment: Qt.AlignRight
                    }
                    Label {
                        visible: screenState.signatures.length === 0
                        text: "Ingen deltakere lagt til ennå."
                        textFormat: Text.PlainText
                        color: page.mutedColor
                    }
                    Repeater {
                        model: screenState.signatures
                        delegate: Label {
                            required property var modelData
                            text: modelData.name + (modelData.signedAt !== "" ? "  ·  signert " + modelData.signedAt : "")
                            textFormat: Text.PlainText
                            color: "#FFFFFF"
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                    }
                }
            }

            // Bekreft Risikoanalyse and Generer PDF
            ColumnLayout {
                objectName: "confirmSection"
                Layout.fillWidth: true
                spacing: 12
                GlassPrimaryButton {
                    objectName: "confirmRiskAnalysisButton"
                    Layout.fillWidth: true
                    label: "Bekreft Risikoanalyse"
                    subtitle: screenState.confirmedAtText
                    minimumHeight: subtitle !== "" ? 82 : 62
                    warning: !screenState.hasMinimumRiskBasis
                    enabled: false
                }
                GlassPrimaryButton {
                    objectName: "generatePdfButton"
                    Layout.fillWidth: true
                    label: screenState.saving ? "Lagrer..." : "Generer PDF"
                    minimumHeight: 62
                    enabled: false
                }
            }
        }
    }
}
