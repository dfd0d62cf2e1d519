import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Jobs

// Signs in again for an offline sync, pre-filled by the caller; remembers nothing. Answers true
// through reply only after a successful sign-in, false from "Avbryt" or any other way of closing.
PlainDialog {
    id: dialog
    objectName: "offlineLoginDialog"
    property var reply: null
    property string startServerUrl: ""
    property string startEmail: ""
    property string startPassword: ""
    readonly property color errorColor: "#FF8F8F"

    property bool m_answered: false
    function finish(value) {
        if (m_answered)
            return
        m_answered = true
        if (reply)
            reply.answer(value)
        close()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    // The 420-pixel column, narrower only when the window is.
    width: Math.min(420 + leftPadding + rightPadding, parent ? parent.width - 24 : 480)
    modal: true
    title: "Logg inn for å synkronisere"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.62) }
    onClosed: {
        finish(false)
        dialog.destroy()
    }

    OfflineLoginDialogState {
        id: loginState
        objectName: "offlineLoginState"
        serverUrl: dialog.startServerUrl
        email: dialog.startEmail
        password: dialog.startPassword
        onSucceeded: dialog.finish(true)
    }

    contentItem: ColumnLayout {
        spacing: 12

        PlainLabel {
            text: "Serveradresse"
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.onSurfaceVariant
            Layout.bottomMargin: -10
        }
        TextField {
            objectName: "reloginServerField"
            placeholderText: "Serveradresse"
            Accessible.name: placeholderText
            text: loginState.serverUrl
            onTextEdited: loginState.serverUrl = text
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
            Layout.fillWidth: true
        }
        PlainLabel {
            text: "E-post"
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.onSurfaceVariant
            Layout.bottomMargin: -10
        }
        TextField {
            objectName: "reloginEmailField"
            placeholderText: "E-post"
            Accessible.name: placeholderText
            text: loginState.email
            onTextEdited: loginState.email = text
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            Layout.fillWidth: true
        }
        PlainLabel {
            // The field's name stays in sight once it holds text.
            text: "Passord"
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.onSurfaceVariant
            Layout.bottomMargin: -10
        }
        TextField {
            id: passwordField
            objectName: "reloginPasswordField"
            placeholderText: "Passord"
            Accessible.name: placeholderText
            text: loginState.password
            onTextEdited: loginState.password = text
            echoMode: loginState.obscurePassword ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            rightPadding: eyeButton.width + 8
            onAccepted: loginState.submit()
            Layout.fillWidth: true
            // A password field's name reaches a screen reader only through this.
            AccessibleField { field: passwordField; name: passwordField.placeholderText }

            ToolButton {
                id: eyeButton
                objectName: "reloginEyeButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                readonly property string tip: loginState.obscurePassword ? "Vis passord" : "Skjul passord"
                Accessible.name: tip
                ToolTip.text: loginState.obscurePassword ? "Vis passord" : "Skjul passord"
                ToolTip.visible: hovered
                onClicked: loginState.obscurePassword = !loginState.obscurePassword
                contentItem: Icon {
                    name: loginState.obscurePassword ? "visibility" : "visibility_off"
                    oddEvenFill: true
                    size: 20
                    color: Theme.onSurfaceVariant
                }
            }
        }
        PlainLabel {
            objectName: "reloginError"
            visible: loginState.error !== ""
            text: loginState.error
            textFormat: Text.PlainText
            color: dialog.errorColor
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "reloginCancelButton"
            text: "Avbryt"
            flat: true
            enabled: !loginState.submitting
            Accessible.name: text
            onClicked: dialog.finish(false)
        }
        Button {
            objectName: "reloginSubmitButton"
            text: loginState.submitting ? "Logger inn..." : "Logg inn"
            highlighted: true
            enabled: !loginState.submitting
            Accessible.name: text
            onClicked: loginState.submit()
        }
    }
}
