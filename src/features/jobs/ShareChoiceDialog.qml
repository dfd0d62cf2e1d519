import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets

// "Del oppdrag": share with an internal user or invite an external guest. Gives "internal" or
// "guest" through chosen(); "Lukk" or a tap beside it gives nothing.
PlainDialog {
    id: dialog
    objectName: "shareChoiceDialog"
    // The central guest-invitation switch.
    property bool guestEnabled: true
    signal chosen(string choice)

    property string m_choice: ""
    function choose(choice) {
        m_choice = choice
        close()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(460, parent ? parent.width - 48 : 460)
    modal: true
    title: "Del oppdrag"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
    onAboutToShow: m_choice = ""
    onClosed: {
        const choice = m_choice
        m_choice = ""
        if (choice !== "")
            chosen(choice)
    }

    // A selectable card; without an action it is dimmed and takes no taps.
    component ShareChoiceCard: AbstractButton {
        id: card
        property string iconName: ""
        property string subtitle: ""
        property color color1
        property color color2
        property color color3
        property color accent
        readonly property color muted: "#8A979E"
        Layout.fillWidth: true
        implicitHeight: 84
        Accessible.name: text
        focusPolicy: Qt.TabFocus
        background: Rectangle {
            radius: 18
            opacity: card.enabled ? 0.98 : 0.42
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: card.color1 }
                GradientStop { position: 0.5; color: card.color2 }
                GradientStop { position: 1.0; color: card.color3 }
            }
            border.width: 1
            border.color: card.enabled ? Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.6) : Qt.rgba(1, 1, 1, 0.08)
        }
        contentItem: RowLayout {
            spacing: 14
            Icon {
                Layout.leftMargin: 4
                name: card.iconName
                size: 30
                color: card.enabled ? card.accent : card.muted
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                PlainLabel {
                    Layout.fillWidth: true
                    text: card.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: card.enabled ? "#FFFFFF" : card.muted
                    font.pixelSize: 17
                    font.weight: Font.Bold
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: card.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: card.enabled ? Qt.rgba(1, 1, 1, 0.82) : card.muted
                    font.pixelSize: 13
                }
            }
            Icon {
                Layout.rightMargin: 4
                name: "chevron_right"
                size: 24
                color: card.enabled ? "#FFFFFF" : card.muted
            }
        }
        leftPadding: 14
        rightPadding: 10
    }

    contentItem: ColumnLayout {
        spacing: 12
        ShareChoiceCard {
            objectName: "shareInternalCard"
            text: "Del internt"
            subtitle: "Gi tilgang til en intern bruker i appen."
            iconName: "group"
            color1: "#0F5132"; color2: "#157347"; color3: "#1E8C5A"
            accent: "#63E3A7"
            onClicked: dialog.choose("internal")
        }
        ShareChoiceCard {
            objectName: "shareGuestCard"
            enabled: dialog.guestEnabled
            text: dialog.guestEnabled ? "Inviter eksterne" : "Eksterne deaktivert"
            subtitle: dialog.guestEnabled ? "Send invitasjon til ekstern gjestebruker."
                                          : "Ekstern deling er slått av sentralt."
            iconName: "person_add"
            color1: "#0D3B66"; color2: "#1565C0"; color3: "#1E7FD8"
            accent: "#7CC4FF"
            onClicked: dialog.choose("guest")
        }
        PlainLabel {
            objectName: "guestDisabledLine"
            visible: !dialog.guestEnabled
            Layout.fillWidth: true
            text: "Invitering av eksterne er slått av sentralt i appen."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "shareChoiceClose"
            text: "Lukk"
            flat: true
            Accessible.name: text
            onClicked: dialog.close()
        }
    }
}
