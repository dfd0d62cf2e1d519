import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Tools

// One job of the history list, tappable as a whole (opens the read-only view): the title, its facts
// as chips, the last change, and "Hent tilbake" for an archived job.
Rectangle {
    id: card
    property string title: ""
    property string customer: ""
    property string projectNumber: ""
    property string scheduledDate: ""
    property string lbu: ""
    property string productGroup: ""
    property string year: ""
    property string createdByName: ""
    property string lastModifiedText: ""
    property bool archived: false
    property bool restoring: false // its restore runs: the button waits
    signal opened()
    signal restoreRequested()

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 36
    radius: 22
    color: tap.pressed ? Qt.rgba(0.10, 0.19, 0.26, 0.95) : Qt.rgba(0.07, 0.14, 0.20, 0.92)
    border.color: hover.hovered ? Qt.rgba(1, 1, 1, 0.22) : Qt.rgba(1, 1, 1, 0.10)
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: card.opened()

    HoverHandler { id: hover }
    TapHandler {
        id: tap
        onTapped: card.opened()
    }

    ColumnLayout {
        id: column
        x: 20
        y: 18
        width: card.width - 40 - 36
        spacing: 12

        PlainLabel {
            objectName: "historyJobTitle"
            Layout.fillWidth: true
            text: card.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#F4FCFF"
            font.pixelSize: 20
            font.weight: Font.ExtraBold
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            HistoryMetaChip { iconName: "factory"; text: card.customer }
            HistoryMetaChip { iconName: "badge"; text: card.projectNumber }
            HistoryMetaChip { iconName: "calendar_today"; text: card.scheduledDate }
            HistoryMetaChip { iconName: "apartment"; text: card.lbu }
            HistoryMetaChip { iconName: "category"; text: card.productGroup }
            HistoryMetaChip { iconName: "event"; text: card.year }
            HistoryMetaChip { iconName: "person"; text: card.createdByName }
            HistoryMetaChip { objectName: "historyLastModified"; iconName: "update"; text: card.lastModifiedText }
        }
        AbstractButton {
            id: restore
            objectName: "historyRestoreButton"
            visible: card.archived
            enabled: !card.restoring
            opacity: enabled ? 1 : 0.6
            text: card.restoring ? "Henter tilbake..." : "Hent tilbake"
            Accessible.role: Accessible.Button
            Accessible.name: text
            implicitHeight: 40
            implicitWidth: restoreRow.implicitWidth + 28
            onClicked: card.restoreRequested()
            background: Rectangle {
                radius: 12
                color: restore.pressed ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.18)
                                       : (restore.hovered ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08) : "transparent")
                border.width: 1
                border.color: Theme.primary
            }
            contentItem: Item {
                implicitWidth: restoreRow.implicitWidth
                implicitHeight: restoreRow.implicitHeight
                Row {
                    id: restoreRow
                    anchors.centerIn: parent
                    spacing: 8
                    Icon { anchors.verticalCenter: parent.verticalCenter; name: "unarchive"; size: 18; color: Theme.primary }
                    PlainLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        text: restore.text
                        textFormat: Text.PlainText
                        font.bold: true
                        color: Theme.primary
                    }
                }
            }
        }
    }

    Icon {
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron_right"
        size: 24
        color: Qt.rgba(1, 1, 1, 0.55)
    }
}
