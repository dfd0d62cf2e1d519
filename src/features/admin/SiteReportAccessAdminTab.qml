import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Admin

// The tab "Anleggsrapport": the rules that give BU codes and product groups the site report, with
// a local search, an editor per rule and deletion after a question. Made anew each time its area
// is shown.
ColumnLayout {
    id: tab
    objectName: "SiteReportAccessAdminTab"
    spacing: 12

    SiteReportAccessAdminTabState {
        id: tabState
        objectName: "siteReportAccessState"
    }

    function openEditor(ruleId) {
        const isNew = ruleId === undefined
        const dialog = editorComponent.createObject(tab, {
            dialogTitle: isNew ? "Ny anleggsrapport-regel" : "Rediger anleggsrapport-regel",
            saveText: isNew ? "Opprett" : "Lagre"
        })
        if (isNew)
            tabState.prepareNew(dialog.editor)
        else
            tabState.prepareExisting(dialog.editor, ruleId)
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
        objectName: "siteReportDeleteQuestion"
        title: "Slett anleggsrapport-regel"
        message: "Vil du slette denne regelen for anleggsrapport?"
        confirmText: "Slett"
        destructive: false
        confirmFill: Theme.primary
        onAnswered: confirmed => {
            const id = tab.pendingDeleteId
            tab.pendingDeleteId = null
            if (confirmed && id !== null)
                tabState.deleteRule(id)
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        AdminTextField {
            label: "Søk i anleggsrapport-regler"
            fieldName: "siteReportSearch"
            prefixIcon: "search"
            onEdited: value => tabState.setSearchText(value)
        }
        AdminOutlinedButton {
            objectName: "newSiteReportRule"
            Layout.alignment: Qt.AlignBottom
            text: "Nytt vindu"
            iconName: "add"
            filled: true
            onClicked: tab.openEditor()
        }
    }
    BusyIndicator {
        objectName: "siteReportSpinner"
        visible: tabState.loading
        running: visible
        Layout.alignment: Qt.AlignHCenter
    }
    PlainLabel {
        objectName: "siteReportEmpty"
        visible: !tabState.loading && tabState.rules.length === 0
        Layout.fillWidth: true
        text: "Ingen anleggsrapport-regler lagt inn ennå."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
    }
    ColumnLayout {
        objectName: "siteReportRuleList"
        visible: !tabState.loading
        Layout.fillWidth: true
        spacing: 12
        Accessible.role: Accessible.List
        Accessible.name: "Anleggsrapport-regler"
        Repeater {
            model: KeyedListModel { rows: tabState.rules }
            delegate: Rectangle {
                required property var modelData
                required property int index
                objectName: "siteReportRule_" + index
                Layout.fillWidth: true
                implicitHeight: ruleColumn.implicitHeight + 28
                radius: 14
                color: "#0E2230"
                border.width: 1
                border.color: "#1F3A4D"
                ColumnLayout {
                    id: ruleColumn
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 10
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        PlainLabel {
                            Layout.fillWidth: true
                            text: "Anleggsrapport-regel"
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: "#FFFFFF"
                            font.pixelSize: 20
                            font.weight: Font.ExtraBold
                        }
                        AdminOutlinedButton {
                            objectName: "editSiteReportRule"
                            text: "Rediger"
                            iconName: "edit"
                            onClicked: tab.openEditor(modelData.id)
                        }
                        AdminOutlinedButton {
                            objectName: "deleteSiteReportRule"
                            text: "Slett"
                            iconName: "delete"
                            tone: "#F06D6D"
                            enabled: !modelData.deleting
                            onClicked: {
                                tab.pendingDeleteId = modelData.id
                                deleteQuestion.open()
                            }
                        }
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        SiteReportRulePill { objectName: "ruleBuPill"; text: modelData.buText }
                        SiteReportRulePill { objectName: "ruleGroupPill"; text: modelData.groupText }
                        SiteReportRulePill { text: modelData.sortText }
                        SiteReportRulePill { text: modelData.active ? "Aktiv" : "Inaktiv" }
                    }
                }
            }
        }
    }
}
