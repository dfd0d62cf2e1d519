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
        // The reflection field shows the selected ABRA's reflection; filling it is no edit.
        onSelectionChanged: {
            page.fillingReflection = true
            reflectionField.text = screenState.reflectionText
            page.fillingReflection = false
        }
    }
    property bool fillingReflection: false
    readonly property color okGreen: "#87F2BE"
    readonly property color blockedRed: "#FFB3B8"
    Component.onCompleted: screenState.start(page.route ? page.route.argument : undefined)

    actions: [
        Rectangle {
            objectName: "offlineBadge"
            visible: screenState.isOfflineJob
            width: offlineLabel.implicitWidth + 20
            height: 30
            radius: 15
            color: page.offlineGreen
            PlainLabel {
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
            PlainLabel {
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

    SignatureCaptureDialog {
        id: signatureDialog
        screenState: screenState
        onSubmitted: (name, drawing) => screenState.addSignature(name, drawing)
    }

    component FieldBackground: Rectangle {
        property bool focused: false
        radius: 12
        color: page.fieldFill
        border.width: focused ? 2 : 1
        border.color: focused ? Theme.primary : page.fieldOutline
    }

    PlainLabel {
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

            PlainLabel {
                objectName: "jobLine"
                text: screenState.jobLine
                textFormat: Text.PlainText
                color: page.textColor
                font.pixelSize: 20
                font.weight: Font.Bold
                wrapMode: Text.Wrap
                // A job's name of any length leaves the page below it in view.
                maximumLineCount: 3
                elide: Text.ElideRight
                Layout.fillWidth: true
            }

            ProgressBar {
                objectName: "loadingBar"
                visible: screenState.loading
                indeterminate: true
                Layout.fillWidth: true
            }

            // The kept edits of this job met newer work elsewhere: send them over it or drop them.
            KeptConflictCard {
                jobId: screenState.jobId
                Layout.fillWidth: true
            }

            PlainLabel {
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

                PlainLabel { text: "Anlegg / sted"; color: "#FFFFFF"; font.pixelSize: 13; textFormat: Text.PlainText }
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
                PlainLabel { text: "Arbeidsbeskrivelse"; color: "#FFFFFF"; font.pixelSize: 13; textFormat: Text.PlainText }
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
                        PlainLabel {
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

                PlainComboBox {
                    id: abraPicker
                    objectName: "abraPicker"
                    Layout.fillWidth: true
                    enabled: screenState.loaded
                    model: screenState.abraChoices
                    textRole: "title"
                    currentIndex: screenState.abraPickerIndex
                    Accessible.name: displayText
                    delegate: PickerDelegate {
                        required property var modelData
                        objectName: "abraChoice_" + index
                        combo: abraPicker
                        text: modelData.title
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
                    PlainLabel {
                        objectName: "abraLoadedLine"
                        text: screenState.abraLoadedLine
                        textFormat: Text.PlainText
                        color: page.mutedColor
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    ColumnLayout {
                        objectName: "abraRows"
                        Accessible.role: Accessible.List
                        Layout.fillWidth: true
                        spacing: 10
                        Repeater {
                            model: KeyedListModel { rows: screenState.abraRows }
                            delegate: AbraRiskCard {
                                required property var modelData
                                required property int index
                                objectName: "abraRow_" + index
                                item: modelData
                                status: screenState.abraStatuses[String(modelData.id)] || ""
                                onStatusChosen: (status) => screenState.setAbraStatus(modelData.id, status)
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        TextArea {
                            id: reflectionField
                            objectName: "reflectionField"
                            wrapMode: TextEdit.Wrap
                            textFormat: TextEdit.PlainText
                            color: "#FFFFFF"
                            placeholderText: "Reflekter over de største risikoene i arbeidet - beskriv kort hva de er"
                            Accessible.name: "Refleksjon over de største risikoene"
                            Accessible.description: placeholderText
                            Layout.fillWidth: true
                            // 3 to 5 lines.
                            Layout.minimumHeight: 3 * font.pixelSize * 1.5 + topPadding + bottomPadding
                            Layout.maximumHeight: 5 * font.pixelSize * 1.5 + topPadding + bottomPadding
                            Layout.preferredHeight: contentHeight + topPadding + bottomPadding
                            leftPadding: 12
                            background: FieldBackground { focused: reflectionField.activeFocus }
                            onTextChanged: if (!page.fillingReflection) screenState.setAbraReflection(text)
                        }
                        AiRewriteButton {
                            objectName: "reflectionAi"
                            target: reflectionField
                            contextLabel: "ABRA-refleksjon om største risikoer"
                            record: screenState.selectedAbraKey
                            onChanged: screenState.setAbraReflection(reflectionField.text)
                        }
                    }
                    PlainLabel {
                        objectName: "reflectionStatus"
                        text: screenState.reflectionAcceptable ? "Refleksjon registrert."
                                                               : "Skriv minst 15 tegn før ABRA kan bekreftes."
                        textFormat: Text.PlainText
                        color: screenState.reflectionAcceptable ? page.okGreen : page.blockedRed
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }

            // The confirmation row of the selected ABRA.
            RowLayout {
                objectName: "abraConfirmSection"
                visible: screenState.abraLoaded
                Layout.fillWidth: true
                spacing: 12
                AbstractButton {
                    id: abraConfirmButton
                    objectName: "abraConfirmButton"
                    readonly property int look: screenState.abraAlreadyConfirmed ? 2 : screenState.canConfirmAbra ? 1 : 0
                    text: "Lest og Forstått ABRA"
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Layout.fillWidth: true
                    implicitHeight: 54
                    background: Rectangle {
                        radius: 16
                        color: abraConfirmButton.look === 2 ? "#1B4D36" : abraConfirmButton.look === 1 ? "#2E8B57" : "#5A1F26"
                        border.width: abraConfirmButton.look === 0 ? 1 : 2
                        border.color: abraConfirmButton.look === 2 ? "#4CFF9A" : abraConfirmButton.look === 1 ? "#9FF5D0" : "#FF7A8A"
                        opacity: abraConfirmButton.pressed ? 0.8 : 1
                    }
                    contentItem: PlainLabel {
                        text: abraConfirmButton.text
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 16
                        font.weight: Font.Bold
                        color: "#FFFFFF"
                    }
                    onClicked: screenState.pressConfirmAbra()
                }
                Rectangle {
                    objectName: "abraConfirmedBadge"
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: "#2E8B57"
                    opacity: screenState.abraAlreadyConfirmed ? 1 : 0
                    visible: opacity > 0
                    Behavior on opacity { NumberAnimation { duration: 200 * Theme.motionScale } }
                    Icon { anchors.centerIn: parent; name: "check"; color: "#FFFFFF"; size: 24 }
                }
            }

            // ABRA lest og forstått
            RiskSection {
                objectName: "confirmedAbrasSection"
                visible: screenState.abraLoaded || screenState.confirmedAbras.length > 0
                title: "ABRA lest og forstått"
                icon: "check"

                PlainLabel {
                    visible: screenState.confirmedAbras.length === 0
                    text: "Ingen ABRA bekreftet ennå."
                    textFormat: Text.PlainText
                    color: page.mutedColor
                }
                Repeater {
                    model: KeyedListModel { rows: screenState.confirmedAbras }
                    delegate: ConfirmedAbraRow {
                        required property var modelData
                        required property int index
                        objectName: "confirmedAbra_" + index
                        snapshot: modelData
                        onDeleteRequested: {
                            const id = modelData.id
                            page.confirmDeleteDialog("Vil du slette denne ABRA-en fra \"Lest og forstått\"? Dette kan ikke angres.",
                                                     "Slette bekreftet ABRA?", (confirmed) => {
                                if (confirmed)
                                    screenState.removeConfirmedAbra(id)
                            })
                        }
                    }
                }
            }

            // Work-permit checklists
            RiskSection {
                objectName: "checklistsSection"
                title: "Work Permit & Stop Take 5 - sjekklister for høyrisikoaktiviteter"
                icon: "handyman"

                PlainComboBox {
                    id: templatePicker
                    objectName: "checklistTemplatePicker"
                    Layout.fillWidth: true
                    enabled: screenState.loaded
                    model: screenState.checklistTemplates
                    currentIndex: screenState.checklistTemplates.indexOf(screenState.checklistTemplate)
                    Accessible.name: displayText
                    delegate: PickerDelegate {
                        required property var modelData
                        objectName: "checklistTemplate_" + index
                        combo: templatePicker
                        text: modelData
                    }
                    onActivated: (index) => screenState.setChecklistTemplate(screenState.checklistTemplates[index])
                }
                PlainLabel {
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
                        model: KeyedListModel { rows: screenState.checklists }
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
                    model: KeyedListModel { rows: screenState.otherRisks }
                    delegate: ColumnLayout {
                        id: riskEntry
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        spacing: 10
                        OtherRiskCard {
                            objectName: "otherRisk_" + riskEntry.index
                            risk: riskEntry.modelData
                            onTextEdited: (key, text) => screenState.updateOtherRisk(riskEntry.index, key, text)
                            onLevelChosen: (key, word) => screenState.updateOtherRisk(riskEntry.index, key, word)
                            onToggleRequested: screenState.toggleOtherRiskCollapsed(riskEntry.index)
                            onDeleteRequested: {
                                const position = riskEntry.index
                                page.confirmDeleteDialog("Vil du slette dette SJA-punktet? Dette kan ikke angres.",
                                                         "Slette SJA-punkt?", (confirmed) => {
                                    if (confirmed)
                                        screenState.removeOtherRisk(position)
                                })
                            }
                        }
                        // A thin glowing bar between two cards.
                        Rectangle {
                            visible: riskEntry.index < screenState.otherRisks.length - 1
                            Layout.fillWidth: true
                            Layout.leftMargin: 24
                            Layout.rightMargin: 24
                            implicitHeight: 2
                            radius: 1
                            color: Theme.primary
                            opacity: 0.45
                        }
                    }
                }
                Button {
                    id: addRiskButton
                    objectName: "addRiskButton"
                    text: "Legg til risiko"
                    enabled: screenState.loaded
                    Accessible.name: text
                    Layout.fillWidth: true
                    contentItem: RowLayout {
                        spacing: 8
                        Item { Layout.fillWidth: true }
                        Icon { name: "add"; color: "#FFFFFF"; size: 20 }
                        PlainLabel { text: addRiskButton.text; textFormat: Text.PlainText; color: "#FFFFFF"; font.weight: Font.DemiBold }
                        Item { Layout.fillWidth: true }
                    }
                    onClicked: screenState.addOtherRisk()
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
                    PlainLabel {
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
                            PlainLabel {
                                text: "Åpne signaturdialog for å legge til deltaker med tegnet signatur."
                                textFormat: Text.PlainText
                                color: "#FFFFFF"
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                            Button {
                                objectName: "addSignatureButton"
                                text: "Legg til signatur"
                                enabled: screenState.loaded
                                Accessible.name: text
                                Layout.fillWidth: true
                                onClicked: signatureDialog.start()
                            }
                        }
                    }
                }

                RiskSection {
                    title: "Bekreftede deltakere"
                    icon: "person"
                    PlainLabel {
                        objectName: "verifiedCount"
                        text: screenState.verifiedCount + "/" + screenState.signatures.length + " verifisert"
                        textFormat: Text.PlainText
                        color: page.mutedColor
                        Layout.alignment: Qt.AlignRight
                    }
                    PlainLabel {
                        visible: screenState.signatures.length === 0
                        text: "Ingen deltakere lagt til ennå."
                        textFormat: Text.PlainText
                        color: page.mutedColor
                    }
                    ColumnLayout {
                        objectName: "participantList"
                        Accessible.role: Accessible.List
                        Layout.fillWidth: true
                        spacing: 10
                        Repeater {
                            model: KeyedListModel { rows: screenState.signatures }
                            delegate: ParticipantRow {
                                required property var modelData
                                required property int index
                                objectName: "participant_" + index
                                participant: modelData
                                onVerifyRequested: screenState.verifySignature(index)
                                onWithdrawRequested: (stamp) => screenState.removeSignatureVerificationAt(index, stamp)
                                onDeleteRequested: {
                                    const position = index
                                    page.confirmDeleteDialog("Vil du slette denne signaturen? Dette kan ikke angres.",
                                                             "Slette signatur?", (confirmed) => {
                                        if (confirmed)
                                            screenState.removeSignature(position)
                                    })
                                }
                            }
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
                    enabled: screenState.loaded
                    onClicked: screenState.confirmRiskAnalysis()
                }
                GlassPrimaryButton {
                    objectName: "generatePdfButton"
                    Layout.fillWidth: true
                    label: screenState.saving ? "Lagrer..." : "Generer PDF"
                    minimumHeight: 62
                    // Stays tappable while a save runs: the report opens once the save is done.
                    enabled: screenState.canGeneratePdf && !screenState.isOfflineJob
                    onClicked: screenState.openRiskReport()
                }
            }
        }
    }
}
