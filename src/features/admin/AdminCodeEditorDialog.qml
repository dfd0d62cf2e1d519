import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Admin

// The editor of a rule or link of the admin tabs, made for one opening and destroyed when it
// closes. Its state (editor) holds the inputs; the tab fills it before open() and saves from it
// when saveRequested() is told. Messages raised while it is open show above its buttons.
PlainDialog {
    id: dialog
    objectName: "adminCodeEditor"
    property string dialogTitle: ""
    // Title and address fields (instructions, links).
    property bool showsTextFields: false
    property string urlLabel: "URL"
    // The audience chips (links): [{value, label}].
    property var audienceOptions: []
    property string buCaption: "BU Code"
    property string buHint: ""
    property string groupCaption: "Production Group"
    property string groupHint: ""
    property string activeSubtitle: ""
    property string saveText: "Lagre"
    // Shown on the save button while saving; empty keeps the label.
    property string savingText: ""
    property string saveIcon: ""
    readonly property AdminCodeEditorState editor: editorState
    signal saveRequested(AdminCodeEditorState editor)

    AdminCodeEditorState {
        id: editorState
        onCloseRequested: saved => dialog.close()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(608, parent ? parent.width - 32 : 608)
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)
    padding: 24
    topPadding: 8
    closePolicy: editorState.saving ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    onClosed: editorState.open = false

    background: Rectangle {
        color: "#162233"
        radius: 22
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
    header: PlainLabel {
        objectName: "adminEditorTitle"
        text: dialog.dialogTitle
        textFormat: Text.PlainText
        padding: 24
        bottomPadding: 8
        color: "#F4FCFF"
        font.pixelSize: 22
        font.weight: Font.Bold
    }

    contentItem: Flickable {
        id: scroller
        objectName: "adminEditorScroll"
        implicitHeight: fields.implicitHeight
        contentHeight: fields.implicitHeight
        contentWidth: width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: fields
            width: scroller.width
            spacing: 14

            AdminTextField {
                visible: dialog.showsTextFields
                label: "Tittel"
                fieldName: "editorTitleField"
                text: editorState.titleText
                onEdited: value => editorState.titleText = value
            }
            AdminTextField {
                visible: dialog.showsTextFields
                label: dialog.urlLabel
                fieldName: "editorUrlField"
                text: editorState.urlText
                onEdited: value => editorState.urlText = value
            }
            AdminChipBox {
                visible: dialog.audienceOptions.length > 0
                caption: "Kategori"
                hint: "Velg én eller flere kategorier"
                Repeater {
                    model: dialog.audienceOptions
                    delegate: AdminFilterChip {
                        required property var modelData
                        objectName: "audienceChip_" + modelData.value
                        text: modelData.label
                        selected: editorState.audiences.indexOf(modelData.value) >= 0
                        onSelectionAsked: on => editorState.toggleAudience(modelData.value, on)
                    }
                }
                footer: PlainLabel {
                    objectName: "audienceDescription"
                    Layout.fillWidth: true
                    text: editorState.audienceText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font.pixelSize: 12
                }
            }
            AdminChipBox {
                caption: dialog.buCaption
                hint: dialog.buHint
                Repeater {
                    model: editorState.buChips
                    delegate: AdminFilterChip {
                        required property string modelData
                        objectName: "buChip_" + modelData
                        text: modelData
                        selected: editorState.buCodes.indexOf(modelData) >= 0
                        onSelectionAsked: on => editorState.toggleBuCode(modelData, on)
                    }
                }
            }
            AdminChipBox {
                caption: dialog.groupCaption
                hint: dialog.groupHint
                Repeater {
                    model: editorState.groupChips
                    delegate: AdminFilterChip {
                        required property string modelData
                        objectName: "groupChip_" + modelData
                        text: modelData
                        selected: editorState.productGroups.indexOf(modelData) >= 0
                        onSelectionAsked: on => editorState.toggleProductGroup(modelData, on)
                    }
                }
            }
            AdminTextField {
                label: "Sortering"
                fieldName: "editorSortField"
                text: editorState.sortText
                onEdited: value => editorState.sortText = value
                inputMethodHints: Qt.ImhFormattedNumbersOnly
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: Math.max(activeLabels.implicitHeight, activeSwitch.implicitHeight)
                Column {
                    id: activeLabels
                    anchors.left: parent.left
                    anchors.right: activeSwitch.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    PlainLabel {
                        text: "Aktiv"
                        textFormat: Text.PlainText
                        color: "#FFFFFF"
                        font.pixelSize: 15
                    }
                    PlainLabel {
                        visible: dialog.activeSubtitle !== ""
                        text: dialog.activeSubtitle
                        textFormat: Text.PlainText
                        color: Theme.onSurfaceVariant
                        font.pixelSize: 12
                    }
                }
                Switch {
                    id: activeSwitch
                    objectName: "editorActiveSwitch"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    checked: editorState.active
                    Accessible.name: "Aktiv"
                    onToggled: editorState.active = checked
                    indicator: Rectangle {
                        x: activeSwitch.width - width - activeSwitch.rightPadding
                        y: (activeSwitch.height - height) / 2
                        implicitWidth: 44
                        implicitHeight: 24
                        radius: height / 2
                        color: activeSwitch.checked ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.55)
                                                    : Qt.rgba(1, 1, 1, 0.18)
                        border.width: 1
                        border.color: activeSwitch.checked ? Theme.primary : Qt.rgba(1, 1, 1, 0.35)
                        Rectangle {
                            width: 18
                            height: 18
                            radius: 9
                            y: 3
                            x: activeSwitch.checked ? parent.width - width - 3 : 3
                            color: activeSwitch.checked ? Theme.primary : "#C9D4DC"
                            Behavior on x { NumberAnimation { duration: 120 * Theme.motionScale } }
                        }
                    }
                }
            }
        }
    }

    footer: ColumnLayout {
        spacing: 0
        PlainLabel {
            objectName: "adminEditorMessage"
            visible: editorState.messageText !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            text: editorState.messageText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#F29A9A"
        }
        DialogButtonBox {
            Layout.fillWidth: true
            background: null
            Button {
                objectName: "adminEditorCancel"
                text: "Avbryt"
                flat: true
                enabled: !editorState.saving
                Accessible.name: text
                onClicked: dialog.close()
            }
            AdminOutlinedButton {
                objectName: "adminEditorSave"
                text: editorState.saving && dialog.savingText !== "" ? dialog.savingText : dialog.saveText
                iconName: dialog.saveIcon
                busy: editorState.saving && dialog.savingText !== "" && dialog.saveIcon !== ""
                filled: true
                enabled: !editorState.saving
                onClicked: dialog.saveRequested(editorState)
            }
        }
    }
}
