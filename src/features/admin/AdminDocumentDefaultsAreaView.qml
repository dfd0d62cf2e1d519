import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Admin

// The document defaults area: the scope (LBU, LPG), one card per document with its fields, and
// "Lagre" for every field of the scope.
AdminSectionCard {
    id: card
    property AdminDocumentDefaultsArea defaults

    objectName: "documentDefaultsCard"
    title: "VEK Dokumenter"

    PlainLabel {
        Layout.fillWidth: true
        text: "Sett standardtekst for VEK-dokumentene. Teksten kan lagres globalt, eller overstyres per LBU og LPG."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        AdminDropdown {
            Layout.preferredWidth: 1
            label: "LBU"
            boxName: "defaultsLbuDropdown"
            options: card.defaults.lbuChoices
            value: card.defaults.lbu
            onChosen: option => card.defaults.chooseLbu(option)
        }
        // Made anew for every LBU, so it never keeps a choice of another list.
        Loader {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            sourceComponent: lpgDropdown
            property string lbuKey: card.defaults.lbu
            onLbuKeyChanged: { active = false; active = true }
        }
    }
    Component {
        id: lpgDropdown
        AdminDropdown {
            label: "LPG"
            boxName: "defaultsLpgDropdown"
            options: card.defaults.lpgChoices
            value: card.defaults.lpg
            onChosen: option => card.defaults.chooseLpg(option)
        }
    }
    BusyIndicator {
        objectName: "defaultsSpinner"
        visible: card.defaults.loading
        running: visible
        Layout.alignment: Qt.AlignHCenter
    }
    AdminNoticeBox {
        objectName: "defaultsNotLoaded"
        visible: card.defaults.notLoadedText !== ""
        text: card.defaults.notLoadedText
    }
    Repeater {
        model: KeyedListModel { rows: card.defaults.documents; keyField: "key" }
        delegate: Rectangle {
            id: documentCard
            required property var modelData
            objectName: "defaultsDocument_" + modelData.key
            Layout.fillWidth: true
            implicitHeight: documentColumn.implicitHeight + 28
            radius: 14
            color: "#0E2230"
            border.width: 1
            border.color: "#1F3A4D"
            ColumnLayout {
                id: documentColumn
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 10
                PlainLabel {
                    text: documentCard.modelData.title
                    textFormat: Text.PlainText
                    color: "#FFFFFF"
                    font.pixelSize: 18
                    font.bold: true
                }
                Repeater {
                    model: documentCard.modelData.fields
                    delegate: ColumnLayout {
                        id: fieldBox
                        required property var modelData
                        readonly property string documentKey: documentCard.modelData.key
                        readonly property string shownText: card.defaults.revision >= 0
                                                            ? card.defaults.fieldText(documentKey, modelData.key) : ""
                        Layout.fillWidth: true
                        spacing: 4
                        AdminTextField {
                            visible: !fieldBox.modelData.multiLine
                            label: fieldBox.modelData.label
                            fieldName: visible ? "defaultsField_" + fieldBox.documentKey + "_" + fieldBox.modelData.key : ""
                            text: fieldBox.shownText
                            onEdited: text => card.defaults.setFieldText(fieldBox.documentKey, fieldBox.modelData.key, text)
                        }
                        AdminTextArea {
                            visible: fieldBox.modelData.multiLine
                            label: fieldBox.modelData.label
                            fieldName: visible ? "defaultsField_" + fieldBox.documentKey + "_" + fieldBox.modelData.key : ""
                            text: fieldBox.shownText
                            onEdited: text => card.defaults.setFieldText(fieldBox.documentKey, fieldBox.modelData.key, text)
                        }
                    }
                }
            }
        }
    }
    AdminOutlinedButton {
        objectName: "saveDefaultsButton"
        Layout.alignment: Qt.AlignRight
        text: card.defaults.saving ? "Lagrer..." : "Lagre"
        iconName: "save"
        busy: card.defaults.saving
        filled: true
        tone: "#66BB6A"
        enabled: card.defaults.canSave
        onClicked: card.defaults.save()
    }
}
