import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// One of the risks the user writes in by hand: open, its fields and levels; collapsed, a summary.
Rectangle {
    id: card
    property var risk: ({})
    signal textEdited(string key, string text)
    signal levelChosen(string key, string word)
    signal toggleRequested()
    signal deleteRequested()

    readonly property color deleteRed: "#E57373"
    readonly property color fieldFill: "#0A1822"
    readonly property color fieldOutline: "#35566B"

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 24
    radius: 14
    color: "#10283A"
    border.width: 1
    border.color: "#1E3A4C"

    component OutlinedButton: Button {
        id: outlined
        property color tint: Theme.primary
        flat: true
        Accessible.name: text
        contentItem: PlainLabel {
            text: outlined.text
            textFormat: Text.PlainText
            color: outlined.tint
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            implicitHeight: 34
            implicitWidth: 72
            radius: 10
            color: "transparent"
            border.width: 1
            border.color: outlined.tint
        }
    }

    component RiskField: ColumnLayout {
        id: fieldBox
        property string label: ""
        property string key: ""
        property alias field: input
        spacing: 2
        Layout.fillWidth: true
        PlainLabel {
            text: fieldBox.label
            textFormat: Text.PlainText
            color: "#9FB3C0"
            font.pixelSize: 12
        }
        TextArea {
            id: input
            objectName: card.objectName + "_" + fieldBox.key
            Layout.fillWidth: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            color: "#FFFFFF"
            leftPadding: 12
            Accessible.name: fieldBox.label
            text: card.risk[fieldBox.key] || ""
            background: Rectangle {
                radius: 10
                color: card.fieldFill
                border.width: input.activeFocus ? 2 : 1
                border.color: input.activeFocus ? Theme.primary : card.fieldOutline
            }
            onTextChanged: card.textEdited(fieldBox.key, text)
        }
    }

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: card.width - 24
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            PlainLabel {
                objectName: "otherRiskCreatedAt"
                text: card.risk.createdAtLine || ""
                textFormat: Text.PlainText
                color: "#9FB3C0"
                font.pixelSize: 12
                Layout.fillWidth: true
            }
            OutlinedButton {
                objectName: card.objectName + "Toggle"
                text: card.risk.collapsed ? "Vis" : "Skjul"
                onClicked: card.toggleRequested()
            }
        }

        // Collapsed: the summary.
        Rectangle {
            visible: card.risk.collapsed === true
            Layout.fillWidth: true
            implicitHeight: summary.implicitHeight + 20
            radius: 10
            color: Qt.rgba(0, 0, 0, 0.22)
            ColumnLayout {
                id: summary
                x: 10
                y: 10
                width: parent.width - 20
                spacing: 6
                PlainLabel {
                    objectName: card.objectName + "Summary"
                    text: (card.risk.task || "").trim() !== "" ? card.risk.task : "Oppgave " + card.risk.number
                    textFormat: Text.PlainText
                    font.weight: Font.Bold
                    color: "#FFFFFF"
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                PlainLabel {
                    visible: (card.risk.risk || "").trim() !== ""
                    text: card.risk.risk || ""
                    textFormat: Text.PlainText
                    color: "#D5E3EA"
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                RiskScoreBox { value: card.risk.residual || "" }
            }
        }

        // Open: the fields and the levels.
        ColumnLayout {
            visible: card.risk.collapsed !== true
            Layout.fillWidth: true
            spacing: 8
            RiskField { label: "Oppgave " + card.risk.number; key: "task" }
            RiskField { label: "Risiko " + card.risk.number; key: "risk" }
            RiskField { label: "Tiltak " + card.risk.number; key: "action" }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                RiskMetaDropdown {
                    objectName: card.objectName + "Consequence"
                    label: "Konsekvens"
                    value: card.risk.consequence || ""
                    Layout.fillWidth: true
                    onChosen: (word) => card.levelChosen("consequence", word)
                }
                RiskMetaDropdown {
                    objectName: card.objectName + "Likelihood"
                    label: "Sannsynlighet"
                    value: card.risk.likelihood || ""
                    Layout.fillWidth: true
                    onChosen: (word) => card.levelChosen("likelihood", word)
                }
                RiskScoreBox {
                    objectName: card.objectName + "Score"
                    value: card.risk.residual || ""
                    Layout.preferredWidth: 110
                }
            }
        }

        OutlinedButton {
            objectName: card.objectName + "Delete"
            text: "Slett"
            tint: card.deleteRed
            Layout.alignment: Qt.AlignRight
            onClicked: card.deleteRequested()
        }
    }
}
