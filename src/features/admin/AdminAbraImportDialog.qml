import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Admin

// "Ny ABRA": one ABRA file with its title, version, BU code, LPG codes and phase. The choices live
// in the area and start afresh with every opening; a finished import closes the dialog.
PlainDialog {
    id: dialog
    property AdminAbraArea abra

    objectName: "abraImportDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: "Ny ABRA"
    width: Math.min(640, parent ? parent.width - 32 : 640)
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)
    closePolicy: dialog.abra.importing ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)

    Connections {
        target: dialog.abra
        function onImportFinished() { dialog.close() }
    }

    contentItem: Flickable {
        implicitHeight: fields.implicitHeight
        contentHeight: fields.implicitHeight
        contentWidth: width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: fields
            width: parent.width
            spacing: 12
            AdminTextField {
                label: "Tittel"
                fieldName: "abraImportTitleField"
                text: dialog.abra.importTitle
                onEdited: text => dialog.abra.importTitle = text
            }
            AdminTextField {
                label: "Versjon"
                fieldName: "abraImportVersionField"
                text: dialog.abra.importVersion
                onEdited: text => dialog.abra.importVersion = text
            }
            AdminDropdown {
                label: "BU Code"
                boxName: "abraImportBuDropdown"
                options: dialog.abra.buChoices
                value: dialog.abra.importBu
                onChosen: option => dialog.abra.chooseImportBu(option)
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Accessible.role: Accessible.List
                Accessible.name: "LPG"
                Repeater {
                    model: dialog.abra.importLpgChoices
                    delegate: AdminFilterChip {
                        required property string modelData
                        objectName: "abraImportLpg_" + modelData
                        text: modelData
                        selected: dialog.abra.importLpgSelected.indexOf(modelData) >= 0
                        onSelectionAsked: on => dialog.abra.setImportLpg(modelData, on)
                    }
                }
            }
            AdminDropdown {
                label: "ABRA Fase"
                boxName: "abraImportPhaseDropdown"
                options: dialog.abra.phases
                value: dialog.abra.importPhase
                onChosen: option => dialog.abra.chooseImportPhase(option)
            }
            AdminTextField {
                label: "ABRA-fil"
                fieldName: "abraImportFileField"
                prefixIcon: "description"
                readOnly: true
                text: dialog.abra.importPath
                onTapped: dialog.abra.pickImportFile()
                suffix: ToolButton {
                    objectName: "abraImportPickButton"
                    ToolTip.text: "Velg ABRA-fil" // fixed text
                    ToolTip.visible: hovered
                    Accessible.name: "Velg ABRA-fil"
                    onClicked: dialog.abra.pickImportFile()
                    contentItem: Icon { name: "folder"; size: 20; color: Qt.rgba(1, 1, 1, 0.8) }
                }
            }
            // The page's snack bar lies under the dialog's veil; its text shows here as well.
            PlainLabel {
                objectName: "abraImportMessage"
                visible: text !== ""
                Layout.fillWidth: true
                text: dialog.abra.importMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#FF9E9E"
            }
        }
    }
    footer: DialogButtonBox {
        Button {
            objectName: "abraImportCancel"
            text: "Avbryt"
            flat: true
            enabled: !dialog.abra.importing
            Accessible.name: text
            onClicked: dialog.close()
        }
        AdminOutlinedButton {
            objectName: "abraImportRun"
            text: dialog.abra.importing ? "Importerer..." : "Importer ABRA"
            iconName: "upload"
            busy: dialog.abra.importing
            filled: true
            tone: "#26A69A"
            enabled: !dialog.abra.importing
            onClicked: dialog.abra.runImport()
        }
    }
}
