import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.RiskAnalysis

// One participant: the name, the dates of the verifications (the last one can be withdrawn until
// a confirmation of the analysis locks it), "Slett", "Bekreft" and the drawn signature.
Rectangle {
    id: row
    property var participant: ({})
    signal verifyRequested()
    signal withdrawRequested(string stamp)
    signal deleteRequested()

    readonly property color verifyGreen: "#2E7D5B"
    readonly property color chipGreen: "#2F8F66"
    readonly property color chipGrey: "#2A3640"
    readonly property color deleteRed: "#8E2C33"

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 24
    radius: 14
    color: "#10283A"
    border.width: 1
    border.color: "#2A4A5E"

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: row.width - 24
        spacing: 10
        PlainLabel {
            objectName: row.objectName + "Name"
            text: row.participant.name || ""
            textFormat: Text.PlainText
            font.pixelSize: 16
            font.weight: Font.Bold
            color: "#FFFFFF"
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Flow {
            visible: (row.participant.chips || []).length > 0
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: row.participant.chips || []
                delegate: AbstractButton {
                    id: chip
                    required property var modelData
                    required property int index
                    objectName: row.objectName + "Chip_" + index
                    enabled: modelData.tappable
                    text: modelData.text
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    implicitWidth: chipLabel.implicitWidth + 20
                    implicitHeight: 28
                    background: Rectangle {
                        radius: 14
                        color: chip.modelData.tappable ? row.chipGreen : row.chipGrey
                        border.width: chip.modelData.tappable ? 2 : 0
                        border.color: Qt.rgba(0.53, 0.95, 0.75, 0.45)
                    }
                    contentItem: PlainLabel {
                        id: chipLabel
                        text: chip.text
                        textFormat: Text.PlainText
                        color: "#FFFFFF"
                        font.pixelSize: 12
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: row.withdrawRequested(modelData.stamp)
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Button {
                id: deleteButton
                objectName: row.objectName + "Delete"
                text: "Slett"
                Accessible.name: text
                contentItem: RowLayout {
                    spacing: 6
                    Icon { name: "delete"; color: "#FFFFFF"; size: 18 }
                    PlainLabel { text: deleteButton.text; textFormat: Text.PlainText; color: "#FFFFFF" }
                }
                background: Rectangle { radius: 10; color: row.deleteRed; implicitHeight: 40 }
                onClicked: row.deleteRequested()
            }
            Button {
                id: verifyButton
                objectName: row.objectName + "Verify"
                text: "Bekreft"
                enabled: row.participant.canVerify === true
                Accessible.name: text
                Layout.fillWidth: true
                contentItem: RowLayout {
                    spacing: 6
                    Item { Layout.fillWidth: true }
                    Icon { name: "verified"; color: verifyButton.enabled ? "#FFFFFF" : "#9AA4AB"; size: 18 }
                    PlainLabel {
                        text: verifyButton.text
                        textFormat: Text.PlainText
                        color: verifyButton.enabled ? "#FFFFFF" : "#9AA4AB"
                    }
                    Item { Layout.fillWidth: true }
                }
                background: Rectangle {
                    radius: 10
                    implicitHeight: 40
                    color: verifyButton.enabled ? row.verifyGreen : "#3A4046"
                }
                onClicked: row.verifyRequested()
            }
        }
        // The stored drawing, fitted into a framed box; an empty box when there is none.
        Rectangle {
            objectName: row.objectName + "Preview"
            Layout.fillWidth: true
            implicitHeight: 84
            radius: 10
            color: "#08131B"
            border.width: 1
            border.color: "#2A4A5E"
            clip: true
            SignaturePainter {
                objectName: row.objectName + "Painter"
                anchors.fill: parent
                anchors.margins: 10
                fit: true
                drawing: row.participant.drawing || ""
            }
        }
    }
}
