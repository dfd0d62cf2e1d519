import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Jobs

// "Inviter eksterne": invites an external guest to this one job. Made anew for each opening and
// destroyed when closed; answered(true) only after an accepted invitation.
PlainDialog {
    id: dialog
    objectName: "inviteGuestDialog"
    property alias jobId: inviteState.jobId
    signal answered(bool accepted)

    readonly property color noteTeal: "#64D8CB"
    property bool m_accepted: false

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(520, parent ? parent.width - 48 : 520)
    modal: true
    title: "Inviter eksterne"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
    onClosed: {
        answered(m_accepted)
        dialog.destroy()
    }

    InviteGuestDialogState {
        id: inviteState
        objectName: "inviteGuestState"
        onInvited: {
            dialog.m_accepted = true
            dialog.close()
        }
    }

    // A one-line field with its label above it.
    component InviteField: ColumnLayout {
        property string label: ""
        property alias fieldName: input.objectName
        property alias text: input.text
        property alias inputMethodHints: input.inputMethodHints
        signal textEdited()
        Layout.fillWidth: true
        spacing: 2
        PlainLabel {
            text: parent.label
            textFormat: Text.PlainText
            color: Theme.onSurfaceVariant
            font.pixelSize: 13
        }
        TextField {
            id: input
            Layout.fillWidth: true
            Accessible.name: parent.label
            selectByMouse: true
            onTextEdited: parent.textEdited()
        }
    }

    contentItem: Flickable {
        implicitHeight: Math.min(fields.implicitHeight, 480)
        contentHeight: fields.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ColumnLayout {
            id: fields
            width: parent.width
            spacing: 10
            PlainLabel {
                Layout.fillWidth: true
                text: "Inviter en ekstern gjest til kun dette prosjektet. Gjestetilgangen kan vare maks 2 måneder."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
            PlainLabel {
                Layout.fillWidth: true
                text: "Brukernavn og passord blir sendt på e-post. Husk å sjekke søppelpost dersom invitasjonen ikke dukker opp."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: dialog.noteTeal
            }
            InviteField {
                fieldName: "guestNameField"
                label: "Navn"
                text: inviteState.name
                onTextEdited: inviteState.name = text
            }
            InviteField {
                fieldName: "guestCompanyField"
                label: "Firma"
                text: inviteState.company
                onTextEdited: inviteState.company = text
            }
            InviteField {
                fieldName: "guestEmailField"
                label: "E-post"
                inputMethodHints: Qt.ImhEmailCharactersOnly
                text: inviteState.email
                onTextEdited: inviteState.email = text
            }
            InviteField {
                fieldName: "guestDurationField"
                label: "Varighet i dager"
                inputMethodHints: Qt.ImhDigitsOnly
                text: inviteState.duration
                onTextEdited: inviteState.duration = text
            }
            PlainLabel {
                text: "Maks 62 dager"
                textFormat: Text.PlainText
                color: Theme.onSurfaceVariant
                font.pixelSize: 12
            }
            PlainLabel {
                objectName: "guestErrorText"
                visible: text !== ""
                Layout.fillWidth: true
                text: inviteState.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.error
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "inviteCancel"
            text: "Avbryt"
            flat: true
            enabled: !inviteState.inviting
            Accessible.name: text
            onClicked: dialog.close()
        }
        Button {
            objectName: "inviteSubmit"
            text: inviteState.inviting ? "Inviterer..." : "Inviter eksterne"
            highlighted: true
            enabled: !inviteState.inviting
            Accessible.name: text
            onClicked: inviteState.submit()
        }
    }
}
