import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Admin

// One guest invitation: the guest, its state, six facts of the invitation and its actions. The
// border is brownish red while the invitation is expired and teal while it runs.
Rectangle {
    id: card
    required property var invite
    property AdminGuestsArea guests
    property var page
    property bool showDeleteAction: true
    readonly property bool running: !invite.expired

    objectName: "guestInviteCard_" + invite.id
    implicitHeight: column.implicitHeight + 32
    radius: 16
    color: "#0B1824"
    border.width: 1
    border.color: running ? Qt.rgba(0x53 / 255, 0xD7 / 255, 0xC7 / 255, 0.55)
                          : Qt.rgba(0xB9 / 255, 0x60 / 255, 0x4A / 255, 0.85)

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            PlainLabel {
                objectName: "guestName"
                Layout.fillWidth: true
                text: card.invite.shownName
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#FFFFFF"
                font.pixelSize: 22
                font.weight: Font.ExtraBold
            }
            Rectangle {
                objectName: "guestStatusChip"
                readonly property string word: card.running ? "Aktiv" : "Utløpt"
                implicitWidth: statusLabel.implicitWidth + 24
                implicitHeight: 28
                radius: height / 2
                color: card.running ? "#133C35" : "#4D261D"
                border.width: 1
                border.color: card.running ? "#53D7C7" : "#CF7A5F"
                PlainLabel {
                    id: statusLabel
                    anchors.centerIn: parent
                    text: parent.word
                    textFormat: Text.PlainText
                    color: card.running ? "#A9F4E8" : "#FFC0A9"
                    font.weight: Font.ExtraBold
                }
            }
        }
        PlainLabel {
            Layout.fillWidth: true
            text: card.invite.email
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "#9FB3C3"
            font.pixelSize: 15
        }
        PlainLabel {
            visible: (card.invite.company || "").trim() !== ""
            Layout.fillWidth: true
            text: card.invite.company
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "#C9D6E0"
            font.pixelSize: 14
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            AdminInfoChip { icon: "work"; text: card.invite.jobTitle; maxWidth: column.width }
            AdminInfoChip { icon: "business"; text: card.invite.customer; maxWidth: column.width }
            AdminInfoChip { icon: "badge"; text: card.invite.projectNumber; maxWidth: column.width }
            AdminInfoChip { icon: "person"; text: card.invite.invitedBy; maxWidth: column.width }
            AdminInfoChip { icon: "event"; text: card.invite.created; maxWidth: column.width }
            AdminInfoChip { icon: "event_available"; text: card.invite.access; maxWidth: column.width }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            AdminOutlinedButton {
                objectName: "deactivateInviteButton"
                text: "Deaktiver"
                iconName: "pause"
                busy: card.invite.busy
                tone: "#8FA6B8"
                textColor: "#E3EDF4"
                enabled: card.running && !card.invite.busy
                onClicked: card.guests.deactivate(card.invite.id)
            }
            AdminOutlinedButton {
                objectName: "deleteInviteButton"
                visible: card.showDeleteAction
                text: "Slett"
                iconName: "delete"
                tone: "#E57373"
                textColor: "#FF9E9E"
                enabled: !card.invite.busy
                onClicked: {
                    const id = card.invite.id
                    const guests = card.guests
                    card.page.ask({ title: "Slett ekstern bruker",
                                    message: "Vil du slette tilgangen for " + card.invite.shownName + "?",
                                    confirmText: "Slett", fill: "#C62828" },
                                  () => guests.deleteInvite(id))
                }
            }
            AdminOutlinedButton {
                objectName: "grantInviteButton"
                visible: card.running
                text: "Gi full tilgang"
                iconName: "upgrade"
                busy: card.invite.busy
                tone: "#26A69A"
                textColor: "#A9F4E8"
                enabled: !card.invite.busy
                onClicked: {
                    const id = card.invite.id
                    const guests = card.guests
                    card.page.ask({ title: "Gi full tilgang",
                                    message: "Vil du gi " + card.invite.shownName
                                             + " full tilgang som vanlig bruker? Gjestetilgangen fjernes, og brukeren får samme rettigheter som en intern bruker.",
                                    confirmText: "Gi full tilgang", fill: "#00897B" },
                                  () => guests.grantFullAccess(id))
                }
            }
        }
    }
}
