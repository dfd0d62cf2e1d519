import QtQuick
import QtQuick.Controls
import VekRezed.Widgets
import VekRezed.Features.Admin

// The program-wide switch of guest invitations, in the header of the guests area.
AdminOutlinedButton {
    id: button
    property AdminGuestsArea guests
    property var page
    readonly property bool switchedOn: guests.invitesEnabled

    objectName: "guestSwitchButton"
    text: guests.loadingSettings ? "Laster..." : (switchedOn ? "Deaktiver eksterne" : "Aktiver eksterne")
    iconName: switchedOn ? "pause" : "play_arrow"
    busy: guests.savingSettings
    tone: switchedOn ? "#E57373" : "#26A69A"
    textColor: switchedOn ? "#FF9E9E" : "#A9F4E8"
    enabled: !guests.loadingSettings && !guests.savingSettings
    onClicked: {
        const wanted = !switchedOn
        const guests = button.guests
        if (wanted)
            page.ask({ title: "Aktiver eksterne",
                       message: "Vil du åpne for at brukere kan invitere eksterne igjen i hele appen?",
                       confirmText: "Aktiver", fill: "#00897B" },
                     () => guests.saveSettings(true))
        else
            page.ask({ title: "Deaktiver eksterne",
                       message: "Vil du slå av invitering av eksterne for alle brukere i hele appen?",
                       confirmText: "Deaktiver", fill: "#C62828" },
                     () => guests.saveSettings(false))
    }
}
