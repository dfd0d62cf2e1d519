import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Generator

// The editor card of one other risk: task, risk and action, the two levels and the residual risk.
Rectangle {
    id: card
    property int number: 1
    property VekGeneratorOtherRisk risk
    property var levels: ["Lav", "Middels", "Høy"]
    property color scoreColor: "#526274"
    signal removeRequested()

    implicitHeight: column.implicitHeight + 28
    radius: 14
    color: Qt.rgba(0.03, 0.09, 0.13, 0.85)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.10)

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: card.width - 28
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Icon { name: "warning"; color: "#FFB74D"; size: 22 }
            PlainLabel {
                objectName: "otherRiskTitle"
                Layout.fillWidth: true
                text: "Andre risiko " + card.number
                textFormat: Text.PlainText
                color: "#FFFFFF"
                font.weight: Font.Bold
                font.pixelSize: 16
            }
            ToolButton {
                objectName: "removeOtherRiskButton"
                ToolTip.visible: hovered
                ToolTip.text: "Fjern risiko" // fixed text
                Accessible.name: "Fjern risiko"
                contentItem: Icon { name: "close"; color: "#DDE6EC"; size: 20 }
                onClicked: card.removeRequested()
            }
        }
        VekGeneratorInput {
            objectName: "otherRiskTask"
            Layout.fillWidth: true
            controller: card.risk ? card.risk.task : null
            label: "Oppgave"
            hint: "Beskriv oppgaven"
            required: true
        }
        VekGeneratorInput {
            objectName: "otherRiskRisk"
            Layout.fillWidth: true
            controller: card.risk ? card.risk.risk : null
            label: "Risiko"
            hint: "Beskriv risikoen"
            required: true
            multiline: true
            minLines: 2
            maxLines: 5
        }
        VekGeneratorInput {
            objectName: "otherRiskAction"
            Layout.fillWidth: true
            controller: card.risk ? card.risk.action : null
            label: "Tiltak"
            hint: "Beskriv tiltak"
            required: true
            multiline: true
            minLines: 2
            maxLines: 5
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            VekRiskLevelDropdown {
                objectName: "consequenceDropdown"
                Layout.fillWidth: true
                label: "Konsekvens"
                levels: card.levels
                value: card.risk ? card.risk.consequence : ""
                onPicked: function(level) { if (card.risk) card.risk.consequence = level }
            }
            VekRiskLevelDropdown {
                objectName: "likelihoodDropdown"
                Layout.fillWidth: true
                label: "Sannsynlighet"
                levels: card.levels
                value: card.risk ? card.risk.likelihood : ""
                onPicked: function(level) { if (card.risk) card.risk.likelihood = level }
            }
            VekRiskScoreBox {
                objectName: "riskScoreBox"
                Layout.preferredWidth: 116
                Layout.alignment: Qt.AlignBottom
                level: card.risk ? card.risk.residualRisk : ""
                tone: card.scoreColor
            }
        }
    }
}
