import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Generator

// "ABRA-er i dokumentet": the ABRA list filtered by LBU, LPG and phase, a searchable menu that
// adds an ABRA with all its points, and the cards of the ABRAs added.
VekGeneratorPanel {
    id: root
    property VekGeneratorScreenState state
    property string documentKey: ""
    readonly property var picker: state ? state.abraPicker(documentKey, state.revision) : ({})
    readonly property bool locked: !state || state.isLoadingState
    readonly property var offered: picker.offered || []
    readonly property var matching: {
        const query = menuSearch.text.trim().toLowerCase()
        return offered.filter(entry => query === "" || entry.title.toLowerCase().indexOf(query) >= 0)
    }

    implicitHeight: column.implicitHeight + 32
    border.color: Qt.rgba(0.18, 0.83, 0.78, 0.45)

    // The menu starts empty again when the document, its ABRAs or a filter changes.
    property string menuKey: picker.menuKey || ""
    onMenuKeyChanged: {
        menuSearch.text = ""
        menu.close()
    }

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12

        PlainLabel {
            text: "ABRA-er i dokumentet"
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.weight: Font.Bold
            font.pixelSize: 18
        }
        PlainLabel {
            Layout.fillWidth: true
            text: "Velg ABRA-er som skal inn i dokumentet. Alle punkter blir valgt først, og kan justeres etterpå."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#B8C8D2"
        }

        ProgressBar {
            objectName: "abraListLoading"
            visible: root.picker.loading === true
            Layout.fillWidth: true
            indeterminate: true
        }

        RowLayout {
            objectName: "abraListFailed"
            visible: root.picker.failed === true
            Layout.fillWidth: true
            PlainLabel {
                Layout.fillWidth: true
                text: "Kunne ikke hente ABRA-listen."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#FF8A8A"
            }
            Button {
                id: retryButton
                objectName: "abraRetryButton"
                text: "Prøv igjen"
                flat: true
                Accessible.name: text
                contentItem: RowLayout {
                    spacing: 6
                    Icon { name: "refresh"; color: "#2ED3C6"; size: 18 }
                    PlainLabel { text: retryButton.text; textFormat: Text.PlainText; color: "#2ED3C6" }
                }
                onClicked: root.state.retryAbras()
            }
        }

        GridLayout {
            objectName: "abraFilters"
            visible: root.picker.loading !== true && root.picker.failed !== true
            Layout.fillWidth: true
            columns: root.width >= 760 ? 3 : 1
            columnSpacing: 12
            rowSpacing: 12
            VekAbraFilterBox {
                objectName: "abraLbuFilter"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "LBU"
                allText: "Alle LBU"
                options: root.picker.lbuOptions || []
                value: root.picker.lbu || "Alle"
                locked: root.locked
                onPicked: (value) => root.state.setAbraLbuFilter(value)
            }
            VekAbraFilterBox {
                objectName: "abraLpgFilter"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "LPG"
                allText: "Alle LPG"
                options: root.picker.lpgOptions || []
                value: root.picker.lpg || "Alle"
                locked: root.locked
                onPicked: (value) => root.state.setAbraLpgFilter(value)
            }
            VekAbraFilterBox {
                objectName: "abraPhaseFilter"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "ABRA Fase"
                allText: "Alle faser"
                options: root.picker.phaseOptions || []
                value: root.picker.phase || "Alle"
                locked: root.locked
                onPicked: (value) => root.state.setAbraPhaseFilter(value)
            }
        }

        // The searchable menu of the ABRAs on offer.
        ColumnLayout {
            visible: root.picker.loading !== true && root.picker.failed !== true && root.offered.length > 0
            Layout.fillWidth: true
            spacing: 6
            PlainLabel {
                text: "Velg ABRA"
                textFormat: Text.PlainText
                color: "#C9D6DE"
                font.pixelSize: 13
            }
            TextField {
                id: menuSearch
                objectName: "abraMenuSearch"
                Layout.fillWidth: true
                enabled: !root.locked
                placeholderText: "Søk etter ABRA"
                Accessible.name: "Velg ABRA"
                Accessible.description: placeholderText
                onTextEdited: menu.open()
                onPressed: menu.open()
                Keys.onDownPressed: menu.open()
                Keys.onEscapePressed: menu.close()
            }
            // The entries open under the input while the user is choosing.
            Rectangle {
                id: menu
                objectName: "abraMenu"
                property bool opened: false
                function open() { opened = true }
                function close() { opened = false }
                visible: opened && root.matching.length > 0
                Layout.fillWidth: true
                implicitHeight: Math.min(menuList.contentHeight + 8, 280)
                color: "#13232F"
                radius: 10
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.14)
                ListView {
                    id: menuList
                    objectName: "abraMenuList"
                    anchors.fill: parent
                    anchors.margins: 4
                    clip: true
                    model: root.matching
                    Accessible.role: Accessible.List
                    delegate: PlainItemDelegate {
                        id: entry
                        required property var modelData
                        objectName: "abraMenuEntry_" + modelData.id
                        width: ListView.view.width
                        text: modelData.title
                        Accessible.name: text
                        contentItem: RowLayout {
                            spacing: 10
                            Icon { name: "checklist"; color: "#2ED3C6"; size: 18 }
                            PlainLabel {
                                Layout.fillWidth: true
                                text: entry.text
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: "#FFFFFF"
                            }
                        }
                        onClicked: {
                            menu.close()
                            root.state.addAbraToDocument(root.documentKey, modelData.id)
                        }
                    }
                }
            }
        }
        PlainLabel {
            objectName: "noAbrasOnOffer"
            visible: root.picker.loading !== true && root.picker.failed !== true && root.offered.length === 0
            text: "Ingen flere ABRA-er tilgjengelig."
            textFormat: Text.PlainText
            color: "#8FA3B0"
        }

        PlainLabel {
            objectName: "noAbrasAdded"
            visible: (root.picker.selections || []).length === 0
            text: "Ingen ABRA-er er lagt til ennå."
            textFormat: Text.PlainText
            color: "#8FA3B0"
        }
        ColumnLayout {
            objectName: "abraSelectionList"
            Layout.fillWidth: true
            spacing: 10
            Accessible.role: Accessible.List
            Repeater {
                model: root.picker.selections || []
                delegate: VekAbraSelectionCard {
                    required property var modelData
                    objectName: "abraCard_" + modelData.id
                    Layout.fillWidth: true
                    title: modelData.title
                    countText: modelData.countText
                    ready: modelData.ready
                    failed: modelData.failed
                    locked: root.locked
                    onOpenRequested: root.state.openAbraPointSelector(root.documentKey, modelData.id)
                    onRemoveRequested: root.state.removeAbraFromDocument(root.documentKey, modelData.id)
                }
            }
        }
    }
}
