import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Admin

// "Rediger ABRA-metadata": the six metadata fields of one ABRA. "Lagre" closes and saves.
PlainDialog {
    id: dialog
    property AdminAbraArea abra
    property var abraId: -1
    property string phase: ""

    objectName: "abraMetadataDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: "Rediger ABRA-metadata"
    width: Math.min(560, parent ? parent.width - 32 : 560)
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function openFor(id) {
        const values = dialog.abra.editorValues(id)
        dialog.abraId = id
        titleField.text = values.title
        activityField.text = values.activity
        versionField.text = values.version
        lbuField.text = values.lbu
        lpgField.text = values.lpg
        dialog.phase = values.phase
        open()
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
            AdminTextField { id: titleField; label: "Tittel"; fieldName: "abraEditTitleField" }
            AdminTextField { id: activityField; label: "Aktivitet"; fieldName: "abraEditActivityField" }
            AdminTextField { id: versionField; label: "Versjon"; fieldName: "abraEditVersionField" }
            AdminTextField { id: lbuField; label: "LBU"; fieldName: "abraEditLbuField" }
            AdminTextField { id: lpgField; label: "LPG"; fieldName: "abraEditLpgField" }
            AdminDropdown {
                label: "ABRA Fase"
                boxName: "abraEditPhaseDropdown"
                options: dialog.abra.phases
                value: dialog.phase
                onChosen: option => dialog.phase = option
            }
        }
    }
    footer: DialogButtonBox {
        Button {
            objectName: "abraEditCancel"
            text: "Avbryt"
            flat: true
            Accessible.name: text
            onClicked: dialog.close()
        }
        AdminOutlinedButton {
            objectName: "abraEditSave"
            text: dialog.abra.savingMetadata ? "Lagrer..." : "Lagre"
            iconName: "save"
            filled: true
            tone: "#66BB6A"
            enabled: !dialog.abra.savingMetadata
            onClicked: {
                dialog.abra.saveMetadata(dialog.abraId, titleField.text, activityField.text, versionField.text,
                                         lbuField.text, lpgField.text, dialog.phase)
                dialog.close()
            }
        }
    }
}
