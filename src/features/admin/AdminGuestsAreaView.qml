import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Admin

// The external guests area: every invitation of a guest to a job, newest first.
AdminSectionCard {
    id: card
    property AdminGuestsArea guests
    property var page

    objectName: "guestInvitesCard"
    title: "Eksterne brukere"

    BusyIndicator {
        visible: card.guests.loadingInvites
        running: visible
        Layout.alignment: Qt.AlignHCenter
    }
    PlainLabel {
        visible: !card.guests.loadingInvites
        Layout.fillWidth: true
        text: "Oversikt over eksterne brukere som er invitert inn på enkeltprosjekter."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
    }
    PlainLabel {
        objectName: "guestSwitchStatus"
        visible: !card.guests.loadingInvites
        Layout.fillWidth: true
        text: card.guests.invitesEnabled ? "Eksterne invitasjoner er aktive i appen."
                                         : "Eksterne invitasjoner er deaktivert i appen."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: card.guests.invitesEnabled ? "#7FE6D8" : "#FF9E9E"
        font.bold: true
    }
    PlainLabel {
        objectName: "noGuestInvites"
        visible: !card.guests.loadingInvites && card.guests.invites.length === 0
        Layout.fillWidth: true
        text: "Ingen eksterne brukere er invitert ennå."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
    }
    ColumnLayout {
        visible: !card.guests.loadingInvites
        Layout.fillWidth: true
        spacing: 12
        Accessible.role: Accessible.List
        Accessible.name: "Eksterne brukere"
        Repeater {
            model: KeyedListModel { rows: card.guests.invites }
            delegate: AdminGuestInviteCard {
                required property var modelData
                Layout.fillWidth: true
                invite: modelData
                guests: card.guests
                page: card.page
            }
        }
    }
}
