import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// One row of the selected ABRA: step, task, hazard and mitigation with the two risk levels, and
// the buttons "OK" and "NA" that mark it. The card's tint follows the mark.
Rectangle {
    id: card
    property var item: ({})
    property string status: ""
    signal statusChosen(string status)

    readonly property color okBase: "#2F5647"
    readonly property color okBorder: "#C9FFF1"
    readonly property color naBase: "#313741"
    readonly property color naBorder: "#7392A2"
    readonly property color openBase: "#152130"
    readonly property color openBorder: "#8DDFFF"

    // The level word's own colour: lav green, høy red, anything else amber.
    function colorFromValue(word, opacity) {
        const value = String(word).trim().toLowerCase()
        const base = value === "lav" ? "#2E8B57" : (value === "høy" || value === "hoy") ? "#C53A3A" : "#D4A00F"
        const c = Qt.color(base)
        return Qt.rgba(c.r, c.g, c.b, opacity)
    }

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 24
    radius: 14
    color: status === "ok" ? okBase : status === "na" ? naBase : openBase
    border.width: 1
    border.color: status === "ok" ? okBorder : status === "na" ? naBorder : openBorder

    component InfoRezed: ColumnLayout {
        property string caption: ""
        property string value: ""
        spacing: 4
        Layout.fillWidth: true
        PlainLabel {
            text: parent.caption
            textFormat: Text.PlainText
            color: "#B8CBD6"
            font.pixelSize: 12
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: valueLabel.implicitHeight + 16
            radius: 8
            color: Qt.rgba(0, 0, 0, 0.22)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.10)
            PlainLabel {
                id: valueLabel
                x: 10
                y: 8
                width: parent.width - 20
                text: parent.parent.value
                textFormat: Text.PlainText
                color: "#FFFFFF"
                wrapMode: Text.Wrap
            }
        }
    }

    component RiskPill: Rectangle {
        property string text: ""
        property color fallback: "#D4A00F"
        readonly property string lowered: text.toLowerCase()
        readonly property int kind: lowered.indexOf("høy") >= 0 || lowered.indexOf("hoy") >= 0 ? 3
                                  : lowered.indexOf("middels") >= 0 || lowered.indexOf("moderat") >= 0 ? 2
                                  : lowered.indexOf("lav") >= 0 ? 1 : 0
        Layout.fillWidth: true
        implicitHeight: 34
        radius: 17
        color: kind === 3 ? "#C53A3A" : kind === 2 ? "#B98610" : kind === 1 ? "#2C9962" : fallback
        border.width: 1
        border.color: kind === 3 ? "#FF8A8A" : kind === 2 ? "#FFD15A" : kind === 1 ? "#6FE4A0" : Qt.rgba(1, 1, 1, 0.08)
        PlainLabel {
            anchors.centerIn: parent
            text: parent.text
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.weight: Font.Bold
        }
    }

    component StatusButton: AbstractButton {
        id: statusButton
        property bool selected: false
        readonly property bool isOk: text === "OK"
        Accessible.role: Accessible.Button
        Accessible.name: text
        checkable: false
        implicitWidth: 72
        implicitHeight: 38
        background: Rectangle {
            radius: 10
            color: statusButton.selected ? (statusButton.isOk ? "#D9FFEB" : "#FBFCFE")
                                         : (statusButton.isOk ? "#17352D" : "#38424D")
            opacity: statusButton.pressed ? 0.8 : 1
        }
        contentItem: PlainLabel {
            text: statusButton.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.weight: Font.Bold
            color: statusButton.selected ? "#111111" : (statusButton.isOk ? "#BFE9D5" : "#E7ECF2")
        }
    }

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: card.width - 24
        spacing: 8
        PlainLabel {
            objectName: "abraRowTitle"
            text: card.item.step !== "" ? card.item.step : card.item.task
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.weight: Font.Bold
            color: "#FFFFFF"
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        InfoRezed { caption: "Oppgave"; value: card.item.task }
        InfoRezed { caption: "Risiko"; value: card.item.hazard }
        RiskPill {
            text: "Risiko " + card.item.initialRisk
            fallback: card.colorFromValue(card.item.initialRisk, 1)
        }
        InfoRezed { caption: "Tiltak"; value: card.item.mitigation }
        RiskPill {
            text: "Restrisiko " + card.item.residualRisk
            fallback: card.colorFromValue(card.item.residualRisk, 0.95)
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            StatusButton {
                objectName: card.objectName + "Ok"
                text: "OK"
                selected: card.status === "ok"
                onClicked: card.statusChosen("ok")
            }
            StatusButton {
                objectName: card.objectName + "Na"
                text: "NA"
                selected: card.status === "na"
                onClicked: card.statusChosen("na")
            }
        }
    }
}
