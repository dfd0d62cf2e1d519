import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Admin

// The tab "Lenker": the useful links of the tools page for internal users and guests, filtered by
// BU code, searched, edited in a dialog and deleted after a question. Made anew each time its area
// is shown.
ColumnLayout {
    id: tab
    objectName: "UsefulLinksAdminTab"
    spacing: 12

    UsefulLinksAdminTabState {
        id: tabState
        objectName: "usefulLinksState"
    }

    function openEditor(linkId) {
        const isNew = linkId === undefined
        const dialog = editorComponent.createObject(tab, {
            dialogTitle: isNew ? "Ny lenke" : "Rediger lenke",
            showsTextFields: true,
            urlLabel: "URL",
            audienceOptions: tabState.audienceOptions,
            buHint: "Velg én eller flere BU-koder",
            groupHint: "Velg én eller flere Production Groups",
            activeSubtitle: "Vises for brukere",
            savingText: "Lagrer...",
            saveIcon: "save"
        })
        if (isNew)
            tabState.prepareNew(dialog.editor)
        else
            tabState.prepareExisting(dialog.editor, linkId)
        dialog.open()
    }
    Component {
        id: editorComponent
        AdminCodeEditorDialog {
            onSaveRequested: editor => tabState.save(editor)
            onClosed: destroy()
        }
    }

    property var pendingDeleteId: null
    ConfirmDialog {
        id: deleteQuestion
        objectName: "linksDeleteQuestion"
        title: "Slett lenke"
        confirmText: "Slett"
        confirmFill: Theme.error
        onAnswered: confirmed => {
            const id = tab.pendingDeleteId
            tab.pendingDeleteId = null
            if (confirmed && id !== null)
                tabState.deleteLink(id)
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        AdminDropdown {
            Layout.preferredWidth: 1
            label: "BU Code"
            boxName: "linksFilter"
            options: tabState.filterCodes
            optionLabels: tabState.filterLabels
            value: tabState.filter
            onChosen: option => tabState.chooseFilter(option)
        }
        AdminTextField {
            Layout.preferredWidth: 2
            label: "Søk i lenker"
            fieldName: "linksSearch"
            prefixIcon: "search"
            onEdited: value => tabState.setSearchText(value)
        }
    }
    Flow {
        Layout.fillWidth: true
        spacing: 10
        AdminOutlinedButton {
            objectName: "newLink"
            text: "Ny lenke"
            iconName: "add_link"
            filled: true
            onClicked: tab.openEditor()
        }
        AdminOutlinedButton {
            objectName: "reloadLinks"
            text: "Oppdater"
            iconName: "refresh"
            enabled: !tabState.loading
            onClicked: tabState.reload()
        }
    }
    BusyIndicator {
        objectName: "linksSpinner"
        visible: tabState.loading
        running: visible
        Layout.alignment: Qt.AlignHCenter
    }
    AdminTabEmptyText {
        objectName: "noLinks"
        visible: !tabState.loading && tabState.links.length === 0
        room: 28
        text: "Ingen lenker er registrert for denne BU-koden ennå."
    }
    ColumnLayout {
        objectName: "linkList"
        visible: !tabState.loading
        Layout.fillWidth: true
        spacing: 10
        Accessible.role: Accessible.List
        Accessible.name: "Lenker"
        Repeater {
            model: KeyedListModel { rows: tabState.links }
            delegate: AdminRecordCard {
                required property var modelData
                required property int index
                objectName: "link_" + index
                title: modelData.title
                subtitle: modelData.url
                chips: modelData.chips
                deleting: modelData.deleting
                onEditClicked: tab.openEditor(modelData.id)
                onDeleteClicked: {
                    tab.pendingDeleteId = modelData.id
                    deleteQuestion.message = tabState.deleteQuestion(modelData.id)
                    deleteQuestion.open()
                }
            }
        }
    }
}
