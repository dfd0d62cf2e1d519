import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Tools
import VekRezed.Features.Generator

// "VEK generator": the project's document set, in the utility frame with the tools tab marked.
// Admin levels 1 to 3 choose documents through their tiles and sheets and fill in the shared
// footer; everybody else sees only the refusal.
UtilityScreen {
    id: page
    objectName: "VekGeneratorScreen"
    title: "VEK generator"
    activeTab: UtilityTab.Tools
    spacing: 16

    VekGeneratorScreenState { id: generator }

    Rectangle {
        objectName: "generatorRefusal"
        visible: !generator.hasAccess
        Layout.fillWidth: true
        Layout.topMargin: 24
        implicitHeight: refusalText.implicitHeight + 48
        radius: 18
        color: Theme.surfaceContainer
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.10)
        PlainLabel {
            id: refusalText
            anchors.centerIn: parent
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "VEK generator er kun tilgjengelig for Admin og Prosjektleder."
            textFormat: Text.PlainText
            font.weight: Font.Bold
            color: Theme.onSurface
        }
    }

    // Documents.
    VekGeneratorPanel {
        objectName: "documentsPanel"
        visible: generator.hasAccess
        Layout.fillWidth: true
        implicitHeight: documentsColumn.implicitHeight + 40
        ColumnLayout {
            id: documentsColumn
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                PlainLabel {
                    Layout.fillWidth: true
                    text: "Dokumenter"
                    textFormat: Text.PlainText
                    color: "#FFFFFF"
                    font.weight: Font.Bold
                    font.pixelSize: 22
                }
                Button {
                    id: saveButton
                    objectName: "saveGeneratorButton"
                    readonly property bool busy: generator.isSavingState
                    implicitWidth: 168
                    implicitHeight: 42
                    topInset: 0
                    bottomInset: 0
                    enabled: !generator.isLoadingState && !busy
                    text: busy ? "Lagrer..." : "Lagre"
                    Accessible.name: text
                    contentItem: RowLayout {
                        spacing: 8
                        Item { Layout.fillWidth: true }
                        BusyIndicator {
                            visible: saveButton.busy
                            running: visible
                            Layout.preferredWidth: 18
                            Layout.preferredHeight: 18
                        }
                        Icon { visible: !saveButton.busy; name: "save"; color: "#0B1A24"; size: 20 }
                        PlainLabel { text: saveButton.text; textFormat: Text.PlainText; color: "#0B1A24"; font.weight: Font.DemiBold }
                        Item { Layout.fillWidth: true }
                    }
                    background: Rectangle {
                        radius: 12
                        color: saveButton.enabled ? "#2ED3C6" : "#3A4A52"
                    }
                    onClicked: generator.saveGeneratorState()
                }
            }
            PlainLabel {
                Layout.fillWidth: true
                text: "Gul betyr ikke brukt. Grønn betyr at dokumentet er åpnet og bekreftet."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#B8C8D2"
            }
            RowLayout {
                objectName: "documentsLoading"
                visible: generator.isLoadingState
                spacing: 10
                BusyIndicator {
                    running: parent.visible
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                }
                PlainLabel {
                    text: "Henter lagret arbeid..."
                    textFormat: Text.PlainText
                    color: "#B8C8D2"
                }
            }
            Flow {
                objectName: "documentTiles"
                Layout.fillWidth: true
                // Until the saved work has been read, nothing can be changed that it would overwrite:
                // the tiles are dimmed under the busy line and take no tap.
                enabled: !generator.isLoadingState
                opacity: enabled ? 1 : 0.45
                Layout.topMargin: 6
                spacing: 12
                Accessible.role: Accessible.List
                Repeater {
                    model: generator.documentKeys
                    delegate: VekDocumentButton {
                        required property string modelData
                        objectName: "documentTile_" + modelData
                        view: generator.documentView(modelData, generator.revision)
                        onTapped: sheet.openFor(modelData)
                        onCleared: generator.clearDocument(modelData)
                    }
                }
            }
        }
    }

    // Footer.
    VekGeneratorPanel {
        id: footerPanel
        objectName: "footerPanel"
        visible: generator.hasAccess
        Layout.fillWidth: true
        implicitHeight: footerColumn.implicitHeight + 40
        ColumnLayout {
            id: footerColumn
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 12
            PlainLabel {
                text: "Bunntekst"
                textFormat: Text.PlainText
                color: "#FFFFFF"
                font.weight: Font.Bold
                font.pixelSize: 22
            }
            Row {
                spacing: 0
                PlainLabel { text: "*"; textFormat: Text.PlainText; color: "#FF6B7A"; font.weight: Font.Bold }
                PlainLabel { text: " er påkrevd felt"; textFormat: Text.PlainText; color: "#FFD66B" }
            }
            Flow {
                id: footerFlow
                Layout.fillWidth: true
                spacing: 12
                readonly property real inputWidth: footerPanel.width > 760 ? (width - 12) / 2 : width
                Repeater {
                    model: generator.footerFields
                    delegate: VekGeneratorInput {
                        required property var modelData
                        objectName: "footer_" + modelData.key
                        width: footerFlow.inputWidth
                        controller: modelData.controller
                        label: modelData.label
                        hint: modelData.label
                        required: modelData.required
                        readOnly: modelData.readOnly || generator.isLoadingState
                    }
                }
            }
            Button {
                id: generateButton
                objectName: "generateButton"
                Layout.fillWidth: true
                Layout.topMargin: 4
                implicitHeight: 54
                topInset: 0
                bottomInset: 0
                enabled: generator.canGenerate
                text: generator.isGenerating ? "Genererer VEK-dokument..." : "Generer valgte VEK-dokumenter"
                Accessible.name: text
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    BusyIndicator {
                        visible: generator.isGenerating
                        running: visible
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                    }
                    Icon {
                        visible: !generator.isGenerating
                        name: "description"
                        color: generateButton.enabled ? "#0B1A24" : "#5D6B73"
                        size: 22
                    }
                    PlainLabel {
                        text: generateButton.text
                        textFormat: Text.PlainText
                        color: generateButton.enabled ? "#0B1A24" : "#5D6B73"
                        font.weight: Font.Bold
                        font.pixelSize: 16
                    }
                    Item { Layout.fillWidth: true }
                }
                background: Rectangle {
                    radius: 14
                    color: generateButton.enabled ? "#57D68D" : "#2E3A41"
                }
                onClicked: generator.generateSelectedDocuments()
            }
        }
    }

    VekDocumentSheet {
        id: sheet
        state: generator
    }

    VekAbraPointDialog {
        selector: generator.pointSelector
    }

    VekDeliveryDialog {
        delivery: generator.deliveryDialog
    }
}
