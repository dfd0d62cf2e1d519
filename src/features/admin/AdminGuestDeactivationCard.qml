import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Admin

// For Admin 2 in the users area: the guest invitations that still run, each of which can be
// stopped or turned into a full user (not deleted).
AdminSectionCard {
    id: card
    property AdminGuestsArea guests
    property var page

    objectName: "guestDeactivationCard"
    title: "Deaktiver gjestebruker"
    trailing: ToolButton {
        objectName: "refreshGuestsButton"
        enabled: !card.guests.loadingInvites
        ToolTip.text: "Oppdater gjestebrukere" // fixed text
        ToolTip.visible: hovered
        Accessible.name: "Oppdater gjestebrukere"
        onClicked: card.guests.loadInvites(true)
        contentItem: Icon { name: "refresh"; size: 22; color: "#E3EDF4"; opacity: parent.enabled ? 1 : 0.4 }
    }

    BusyIndicator {
        visible: card.guests.loadingInvites
        running: visible
        Layout.alignment: Qt.AlignHCenter
    }
    PlainLabel {
        visible: !card.guests.loadingInvites
        Layout.fillWidth: true
        text: card.guests.deactivatableInvites.length > 0
              ? "Her kan Admin 2 deaktivere aktive gjestebrukere ved behov."
              : "Her kan Admin 2 deaktivere gjestebrukere ved behov."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
    }
    PlainLabel {
        objectName: "noRunningGuests"
        visible: !card.guests.loadingInvites && card.guests.deactivatableInvites.length === 0
        Layout.fillWidth: true
        text: "Ingen aktive gjestebrukere akkurat nå."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: "#7F93A3"
    }
    ColumnLayout {
        visible: !card.guests.loadingInvites
        Layout.fillWidth: true
        spacing: 10
        Accessible.role: Accessible.List
        Accessible.name: "Deaktiver gjestebruker"
        Repeater {
            model: KeyedListModel { rows: card.guests.deactivatableInvites }
            delegate: AdminGuestInviteCard {
                required property var modelData
                Layout.fillWidth: true
                invite: modelData
                guests: card.guests
                page: card.page
                showDeleteAction: false
            }
        }
    }
}
