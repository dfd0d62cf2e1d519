import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Tools

// One message to the user: orange while unread (with "Marker som lest"), blue once read.
Rectangle {
    id: card
    // A view value of MessagesRules' messageView.
    property var view: ({})
    signal linkClicked()
    // Its action is under way: the button shows progress and takes no taps.
    property bool running: false
    signal markAsReadClicked()

    readonly property bool read: view.isRead === true
    readonly property color accent: read ? "#55C7E5" : "#FFB96A"

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 40
    radius: 22
    border.color: Qt.rgba(accent.r, accent.g, accent.b, 0.5)
    gradient: Gradient {
        GradientStop { position: 0.0; color: "#12202C" }
        GradientStop { position: 1.0; color: "#0B151E" }
    }

    Rectangle {
        z: -1
        anchors.fill: parent
        anchors.margins: -5
        radius: 27
        color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.09)
    }

    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: card.width - 40
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            PlainLabel {
                objectName: "messageTitle"
                Layout.fillWidth: true
                text: card.view.title || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#F4FCFF"
                font.pixelSize: 20
                font.weight: Font.ExtraBold
            }
            Rectangle {
                implicitWidth: readLabel.implicitWidth + 20
                implicitHeight: readLabel.implicitHeight + 10
                radius: height / 2
                color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.16)
                border.color: card.accent
                PlainLabel {
                    id: readLabel
                    objectName: "messageReadLabel"
                    anchors.centerIn: parent
                    text: card.read ? "Lest" : "Ulest"
                    color: card.accent
                    font.pixelSize: 13
                    font.bold: true
                }
            }
        }
        PlainLabel {
            objectName: "messageBody"
            Layout.fillWidth: true
            visible: text !== ""
            text: card.view.body || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeight: 1.55
            color: Qt.rgba(1, 1, 1, 0.88)
            font.pixelSize: 16
        }
        UtilityButton {
            objectName: "messageLink"
            visible: card.view.showsLink === true
            Layout.alignment: Qt.AlignLeft
            Layout.maximumWidth: column.width
            label: card.view.linkTitle || ""
            iconName: "open_in_new"
            fill: card.accent
            onClicked: card.linkClicked()
        }
        Flow {
            id: chips
            Layout.fillWidth: true
            spacing: 8
            HistoryMetaChip {
                objectName: "messageTime"
                maximumWidth: chips.width
                iconName: "schedule"
                text: card.view.timeText || ""
            }
            HistoryMetaChip {
                objectName: "messageSender"
                maximumWidth: chips.width
                iconName: "person"
                text: card.view.createdByName || ""
            }
            HistoryMetaChip {
                objectName: "messageLbu"
                maximumWidth: chips.width
                iconName: "business"
                text: card.view.targetLbu || ""
            }
            HistoryMetaChip {
                objectName: "messageGroup"
                maximumWidth: chips.width
                iconName: "category"
                text: card.view.targetProductGroup || ""
            }
        }
        UtilityButton {
            objectName: "markAsRead"
            busy: card.running
            visible: !card.read
            Layout.alignment: Qt.AlignRight
            label: "Marker som lest"
            iconName: "done_all"
            outlined: true
            fill: card.accent
            onClicked: card.markAsReadClicked()
        }
    }
}
