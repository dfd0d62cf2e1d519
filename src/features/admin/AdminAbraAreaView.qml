import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Admin

// The ABRA area: the (disabled) bulk controls, the single import, and the catalogue with its search,
// each ABRA with its metadata editor and delete.
AdminSectionCard {
    id: card
    property AdminAbraArea abra

    objectName: "abraCard"
    title: "ABRA"

    PlainLabel {
        Layout.fillWidth: true
        text: "Administrer ABRA-oppsett, metadata og enkeltfiler her. Du kan importere metadata fra Excel, importere alle ABRA-er fra mappe, laste opp én ABRA om gangen, slette alle ABRA-er og redigere metadata direkte i lista."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
    }
    // The bulk controls are shown but never act.
    AdminTextField {
        label: "Excel-sti"
        fieldName: "abraExcelPathField"
        prefixIcon: "table_chart"
        readOnly: true
        enabled: false
        suffix: ToolButton {
            enabled: false
            ToolTip.text: "Velg Excel-fil" // fixed text
            Accessible.name: "Velg Excel-fil"
            contentItem: Icon { name: "folder"; size: 20; color: Qt.rgba(1, 1, 1, 0.4) }
        }
    }
    AdminOutlinedButton {
        objectName: "abraImportMetadataButton"
        text: "Importer ABRA-metadata"
        iconName: "upload"
        enabled: false
    }
    AdminTextField {
        label: "Mappe med ABRA-filer"
        fieldName: "abraFolderPathField"
        prefixIcon: "folder"
        readOnly: true
        enabled: false
        suffix: ToolButton {
            enabled: false
            ToolTip.text: "Velg mappe" // fixed text
            Accessible.name: "Velg mappe"
            contentItem: Icon { name: "create_new_folder"; size: 20; color: Qt.rgba(1, 1, 1, 0.4) }
        }
    }
    AdminOutlinedButton {
        objectName: "abraImportFolderButton"
        text: "Importer alle ABRA-er"
        iconName: "drive_file_move"
        enabled: false
    }
    AdminOutlinedButton {
        objectName: "newAbraButton"
        text: "Ny ABRA"
        iconName: "add"
        onClicked: {
            card.abra.openImport()
            importDialog.open()
        }
    }
    AdminOutlinedButton {
        objectName: "deleteAllAbrasButton"
        text: "Slett alle ABRA-er"
        iconName: "delete"
        tone: "#E57373"
        enabled: false
    }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        AdminSetupChip { text: "Filter i Risikoanalyse: LBU" }
        AdminSetupChip { text: "Filter i Risikoanalyse: LPG" }
        AdminSetupChip { text: "Filter i Risikoanalyse: ABRA Fase" }
    }
    Rectangle {
        objectName: "abraResultBox"
        visible: card.abra.resultMessage !== ""
        Layout.fillWidth: true
        implicitHeight: resultText.implicitHeight + 24
        radius: 12
        color: "transparent"
        border.width: 1
        border.color: "#26A69A"
        PlainLabel {
            id: resultText
            objectName: "abraResultText"
            x: 12
            width: parent.width - 24
            anchors.verticalCenter: parent.verticalCenter
            text: card.abra.resultMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#FFFFFF"
        }
    }
    RowLayout {
        Layout.fillWidth: true
        PlainLabel {
            Layout.fillWidth: true
            text: "ABRA-metadata"
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.pixelSize: 18
            font.bold: true
        }
        ToolButton {
            objectName: "reloadAbrasButton"
            enabled: !card.abra.loading
            ToolTip.text: "Oppdater liste" // fixed text
            ToolTip.visible: hovered
            Accessible.name: "Oppdater liste"
            onClicked: card.abra.load(true)
            contentItem: Icon { name: "refresh"; size: 22; color: Qt.rgba(1, 1, 1, parent.enabled ? 0.85 : 0.35) }
        }
    }
    AdminTextField {
        label: "Søk i ABRA-metadata"
        fieldName: "abraSearchField"
        prefixIcon: "search"
        text: card.abra.search
        onEdited: text => card.abra.setSearch(text)
    }
    BusyIndicator {
        objectName: "abraListSpinner"
        visible: card.abra.loading
        running: visible
        Layout.alignment: Qt.AlignHCenter
    }
    AdminNoticeBox {
        objectName: "noAbras"
        visible: !card.abra.loading && !card.abra.hasAbras
        text: "Ingen ABRA-er funnet ennå. Importer metadata eller ABRA-filer for å bygge opp lista."
    }
    AdminNoticeBox {
        objectName: "noAbraMatches"
        visible: !card.abra.loading && card.abra.hasAbras && card.abra.rows.length === 0
        text: "Ingen ABRA-er matcher søket ditt."
    }
    ColumnLayout {
        objectName: "abraList"
        visible: !card.abra.loading
        Layout.fillWidth: true
        spacing: 10
        Accessible.role: Accessible.List
        Accessible.name: "ABRA-er"
        Repeater {
            model: KeyedListModel { rows: card.abra.rows }
            delegate: Rectangle {
                id: row
                required property var modelData
                readonly property bool deletingThis: card.abra.deletingIds.indexOf(modelData.id) >= 0
                objectName: "abraRow_" + modelData.id
                Layout.fillWidth: true
                implicitHeight: rowColumn.implicitHeight + 24
                radius: 12
                color: "#0E2230"
                border.width: 1
                border.color: "#1F3A4D"
                ColumnLayout {
                    id: rowColumn
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        PlainLabel {
                            Layout.fillWidth: true
                            text: row.modelData.title
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: "#FFFFFF"
                            font.bold: true
                        }
                        AdminOutlinedButton {
                            objectName: "deleteAbraButton"
                            text: row.deletingThis ? "Sletter..." : "Slett"
                            iconName: "delete"
                            busy: row.deletingThis
                            enabled: !row.deletingThis
                            tone: "#E57373"
                            onClicked: card.abra.askDelete(row.modelData.id)
                        }
                        AdminOutlinedButton {
                            objectName: "editAbraButton"
                            text: "Rediger"
                            iconName: "edit"
                            onClicked: metadataDialog.openFor(row.modelData.id)
                        }
                    }
                    PlainLabel {
                        visible: row.modelData.activity !== ""
                        Layout.fillWidth: true
                        text: row.modelData.activity
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.onSurfaceVariant
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 6
                        Repeater {
                            model: row.modelData.pills
                            delegate: AdminSetupChip {
                                required property string modelData
                                text: modelData
                            }
                        }
                    }
                }
            }
        }
    }

    AdminAbraImportDialog {
        id: importDialog
        abra: card.abra
    }
    AdminAbraMetadataDialog {
        id: metadataDialog
        abra: card.abra
    }
}
