import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Admin

// The tab "Instrukser": who sees the instructions box of the tools page (module access) and the
// instruction links, filtered by LBU, searched, edited in dialogs and deleted after a question.
// Made anew each time its area is shown.
ColumnLayout {
    id: tab
    objectName: "InstructionsAdminTab"
    spacing: 12

    InstructionsAdminTabState {
        id: tabState
        objectName: "instructionsState"
    }

    function openInstructionEditor(linkId) {
        const isNew = linkId === undefined
        const dialog = editorComponent.createObject(tab, {
            dialogTitle: isNew ? "Ny instruks" : "Rediger instruks",
            showsTextFields: true,
            urlLabel: "Lenke til dokument",
            buCaption: "LBU",
            groupCaption: "LPG",
            savingText: "Lagrer...",
            saveIcon: "save",
            savesAccess: false
        })
        if (isNew)
            tabState.prepareNewInstruction(dialog.editor)
        else
            tabState.prepareInstruction(dialog.editor, linkId)
        dialog.open()
    }
    function openAccessEditor(ruleId) {
        const isNew = ruleId === undefined
        const dialog = editorComponent.createObject(tab, {
            dialogTitle: isNew ? "Ny modultilgang" : "Rediger modultilgang",
            buCaption: "LBU",
            groupCaption: "LPG",
            savingText: "Lagrer...",
            savesAccess: true
        })
        if (isNew)
            tabState.prepareNewAccess(dialog.editor)
        else
            tabState.prepareAccess(dialog.editor, ruleId)
        dialog.open()
    }
    Component {
        id: editorComponent
        AdminCodeEditorDialog {
            property bool savesAccess: false
            onSaveRequested: editor => savesAccess ? tabState.saveAccess(editor) : tabState.saveInstruction(editor)
            onClosed: destroy()
        }
    }

    // The record waiting for the answer: {rule, id}.
    property var pendingDelete: null
    function askDelete(rule, id) {
        tab.pendingDelete = { rule: rule, id: id }
        deleteQuestion.title = rule ? "Slett modultilgang" : "Slett instruks"
        deleteQuestion.message = rule ? "Vil du slette denne tilgangen til Instrukser-modulen?"
                                      : tabState.instructionDeleteQuestion(id)
        deleteQuestion.open()
    }
    ConfirmDialog {
        id: deleteQuestion
        objectName: "instructionsDeleteQuestion"
        confirmText: "Slett"
        confirmFill: Theme.error
        onAnswered: confirmed => {
            const pending = tab.pendingDelete
            tab.pendingDelete = null
            if (!confirmed || !pending)
                return
            if (pending.rule)
                tabState.deleteAccessRule(pending.id)
            else
                tabState.deleteInstruction(pending.id)
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        AdminDropdown {
            Layout.preferredWidth: 1
            label: "LBU-filter"
            boxName: "instructionsFilter"
            options: tabState.filterCodes
            optionLabels: tabState.filterLabels
            value: tabState.filter
            onChosen: option => tabState.chooseFilter(option)
        }
        AdminTextField {
            Layout.preferredWidth: 2
            label: "Søk i instrukser"
            fieldName: "instructionsSearch"
            prefixIcon: "search"
            onEdited: value => tabState.setSearchText(value)
        }
    }
    Flow {
        Layout.fillWidth: true
        spacing: 10
        AdminOutlinedButton {
            objectName: "newInstruction"
            text: "Ny instruks"
            iconName: "book"
            filled: true
            onClicked: tab.openInstructionEditor()
        }
        AdminOutlinedButton {
            objectName: "newModuleAccess"
            text: "Ny modultilgang"
            iconName: "visibility"
            onClicked: tab.openAccessEditor()
        }
        AdminOutlinedButton {
            objectName: "reloadInstructions"
            text: "Oppdater"
            iconName: "refresh"
            enabled: !tabState.loading
            onClicked: tabState.reload()
        }
    }
    BusyIndicator {
        objectName: "instructionsSpinner"
        visible: tabState.loading
        running: visible
        Layout.alignment: Qt.AlignHCenter
    }
    ColumnLayout {
        visible: !tabState.loading
        Layout.fillWidth: true
        spacing: 12

        AdminTabSectionHeader {
            title: "Modultilgang"
            subtitle: "Velg hvilke LBU/LPG som får se Instrukser-boksen i Verktøy."
        }
        AdminTabEmptyText {
            objectName: "noModuleAccess"
            visible: tabState.rules.length === 0
            text: "Ingen modultilganger er lagt inn ennå."
        }
        ColumnLayout {
            objectName: "moduleAccessList"
            Layout.fillWidth: true
            spacing: 10
            Accessible.role: Accessible.List
            Accessible.name: "Modultilgang"
            Repeater {
                model: KeyedListModel { rows: tabState.rules }
                delegate: AdminRecordCard {
                    required property var modelData
                    required property int index
                    objectName: "moduleAccess_" + index
                    title: modelData.title
                    subtitle: modelData.subtitle
                    chips: modelData.chips
                    deleting: modelData.deleting
                    onEditClicked: tab.openAccessEditor(modelData.id)
                    onDeleteClicked: tab.askDelete(true, modelData.id)
                }
            }
        }

        AdminTabSectionHeader {
            title: "Instrukser"
            subtitle: "Legg inn tittel og lenke til dokumentet, og velg hvem som skal se instruksen."
        }
        AdminTabEmptyText {
            objectName: "noInstructions"
            visible: tabState.instructions.length === 0
            text: "Ingen instrukser er lagt inn ennå."
        }
        ColumnLayout {
            objectName: "instructionList"
            Layout.fillWidth: true
            spacing: 10
            Accessible.role: Accessible.List
            Accessible.name: "Instrukser"
            Repeater {
                model: KeyedListModel { rows: tabState.instructions }
                delegate: AdminRecordCard {
                    required property var modelData
                    required property int index
                    objectName: "instruction_" + index
                    title: modelData.title
                    subtitle: modelData.subtitle
                    chips: modelData.chips
                    deleting: modelData.deleting
                    onEditClicked: tab.openInstructionEditor(modelData.id)
                    onDeleteClicked: tab.askDelete(false, modelData.id)
                }
            }
        }
    }
}
