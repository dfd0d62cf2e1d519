import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Tools

// One solo-work monitoring on the messages page: green while it is followed up in time, red when
// a check-in is overdue. "Alt bra" is there only for the monitoring's own worker.
Rectangle {
    id: card
    // A view value of MessagesRules' sessionView.
    property var view: ({})
    // Its action is under way: the button shows progress and takes no taps.
    property bool running: false
    signal checkInClicked()

    readonly property bool overdue: view.overdue === true
    readonly property color accent: overdue ? "#FF7171" : "#42D592"

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 40
    radius: 22
    color: overdue ? "#3A1E26" : "#153526"
    border.color: Qt.rgba(accent.r, accent.g, accent.b, 0.55)

    // The glow around the card.
    Rectangle {
        z: -1
        anchors.fill: parent
        anchors.margins: -5
        radius: 27
        color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.10)
    }

    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: card.width - 40
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            PlainLabel {
                objectName: "soloWorkTitle"
                Layout.fillWidth: true
                text: card.view.title || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#F4FCFF"
                font.pixelSize: 20
                font.weight: Font.ExtraBold
            }
            Rectangle {
                implicitWidth: statusLabel.implicitWidth + 20
                implicitHeight: statusLabel.implicitHeight + 10
                radius: height / 2
                color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.16)
                border.color: card.accent
                PlainLabel {
                    id: statusLabel
                    objectName: "soloWorkStatus"
                    anchors.centerIn: parent
                    text: card.overdue ? "Manglende oppfølging" : "Alt bra"
                    color: card.accent
                    font.pixelSize: 13
                    font.bold: true
                }
            }
        }
        PlainLabel {
            objectName: "soloWorkJobLine"
            Layout.fillWidth: true
            text: card.view.jobLine || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Qt.rgba(1, 1, 1, 0.78)
            font.pixelSize: 15
        }
        Flow {
            id: chips
            Layout.fillWidth: true
            spacing: 8
            HistoryMetaChip {
                maximumWidth: chips.width
                iconName: "person"
                text: card.view.ownerText || ""
            }
            HistoryMetaChip {
                maximumWidth: chips.width
                iconName: "support"
                text: card.view.contactText || ""
            }
            HistoryMetaChip {
                objectName: "soloWorkNoCheckIn"
                maximumWidth: chips.width
                visible: card.view.hasCheckIn !== true
                iconName: "schedule"
                text: card.view.checkInText || ""
            }
            // The last check-in on a pill of the card's colour.
            Rectangle {
                objectName: "soloWorkCheckInPill"
                visible: card.view.hasCheckIn === true
                implicitWidth: pillRow.implicitWidth + 20
                implicitHeight: 28
                radius: height / 2
                color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.18)
                border.color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.7)
                Row {
                    id: pillRow
                    anchors.centerIn: parent
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: card.overdue ? "warning" : "check"
                        size: 16
                        color: card.accent
                    }
                    PlainLabel {
                        objectName: "soloWorkCheckInText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: (card.overdue ? "Forsinket" : "Trygt") + " " + (card.view.checkInText || "")
                        textFormat: Text.PlainText
                        color: "#F4FCFF"
                        font.pixelSize: 13
                    }
                }
            }
        }
        UtilityButton {
            objectName: "soloWorkCheckIn"
            busy: card.running
            visible: card.view.canCheckIn === true
            Layout.alignment: Qt.AlignRight
            label: "Alt bra"
            iconName: "check"
            fill: card.accent
            onClicked: card.checkInClicked()
        }
    }
}
