import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Generator

// The risk assessment's own inputs in the document sheet: the other risks and the notes.
ColumnLayout {
    id: root
    property VekGeneratorScreenState state
    property string documentKey: ""
    // Re-read when risks are added or removed.
    property var risks: []
    spacing: 16

    function reload() {
        risks = state ? state.riskAssessment.otherRiskList(documentKey) : []
    }
    onStateChanged: reload()
    onDocumentKeyChanged: reload()
    Connections {
        target: root.state ? root.state.riskAssessment : null
        function onOtherRisksReplaced(key) { if (key === root.documentKey) root.reload() }
    }

    VekAbraPickerSection {
        objectName: "abraPicker"
        Layout.fillWidth: true
        state: root.state
        documentKey: root.documentKey
    }

    VekGeneratorPanel {
        Layout.fillWidth: true
        implicitHeight: risksColumn.implicitHeight + 32
        border.color: Qt.rgba(0.18, 0.83, 0.78, 0.45)
        ColumnLayout {
            id: risksColumn
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12
            PlainLabel {
                text: "Andre risikoer"
                textFormat: Text.PlainText
                color: "#FFFFFF"
                font.weight: Font.Bold
                font.pixelSize: 18
            }
            PlainLabel {
                Layout.fillWidth: true
                text: "Legg inn risikoer som ikke dekkes av valgt ABRA."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#B8C8D2"
            }
            PlainLabel {
                objectName: "noOtherRisks"
                visible: root.risks.length === 0
                text: "Ingen andre risikoer lagt til."
                textFormat: Text.PlainText
                color: "#8FA3B0"
            }
            ColumnLayout {
                objectName: "otherRiskList"
                Layout.fillWidth: true
                spacing: 12
                Accessible.role: Accessible.List
                Repeater {
                    model: root.risks
                    delegate: VekOtherRiskCard {
                        required property var modelData
                        required property int index
                        objectName: "otherRiskCard" + index
                        Layout.fillWidth: true
                        number: index + 1
                        risk: modelData
                        levels: root.state ? root.state.riskLevels() : []
                        scoreColor: root.state && modelData ? root.state.riskLevelColor(modelData.residualRisk) : "#526274"
                        onRemoveRequested: root.state.riskAssessment.removeOtherRisk(root.documentKey, index)
                    }
                }
            }
            Button {
                objectName: "addOtherRiskButton"
                Layout.fillWidth: true
                flat: true
                text: "Legg til risiko"
                icon.source: ""
                Accessible.name: text
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    Icon { name: "add"; color: "#2ED3C6"; size: 20 }
                    PlainLabel { text: "Legg til risiko"; textFormat: Text.PlainText; color: "#2ED3C6"; font.weight: Font.DemiBold }
                    Item { Layout.fillWidth: true }
                }
                background: Rectangle {
                    implicitHeight: 44
                    radius: 12
                    color: "transparent"
                    border.width: 1
                    border.color: "#2ED3C6"
                }
                onClicked: root.state.riskAssessment.addOtherRisk(root.documentKey)
            }
        }
    }

    VekGeneratorPanel {
        Layout.fillWidth: true
        implicitHeight: notesColumn.implicitHeight + 32
        border.color: Qt.rgba(0.18, 0.83, 0.78, 0.45)
        ColumnLayout {
            id: notesColumn
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12
            PlainLabel {
                text: "Notater"
                textFormat: Text.PlainText
                color: "#FFFFFF"
                font.weight: Font.Bold
                font.pixelSize: 18
            }
            PlainLabel {
                Layout.fillWidth: true
                text: "Fritekstfelt for egne notater til dokumentet."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#B8C8D2"
            }
            VekGeneratorInput {
                objectName: "notesField"
                Layout.fillWidth: true
                controller: root.state ? root.state.riskAssessment.notes(root.documentKey) : null
                label: "Notat"
                hint: "Skriv inn notater"
                multiline: true
                minLines: 5
                maxLines: 10
            }
        }
    }
}
