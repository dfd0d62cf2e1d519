import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Jobs

// "Bytt passord": current, new and confirmed password, each with its own eye button. The fields
// are checked only on submit; the server's refusal shows as a red line and the dialog stays open.
PlainDialog {
    id: dialog
    objectName: "changePasswordDialog"
    property JobsScreenState screenState
    readonly property bool busy: screenState ? screenState.changingPassword : false

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: "Bytt passord"
    width: Math.min(468, parent ? parent.width - 32 : 468)
    padding: 24
    topPadding: 8
    closePolicy: busy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)

    background: Rectangle {
        color: "#162233"
        radius: 22
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
    header: PlainLabel {
        text: dialog.title
        textFormat: Text.PlainText
        padding: 24
        bottomPadding: 8
        color: "#F4FCFF"
        font.pixelSize: 22
        font.weight: Font.Bold
    }

    // Opens with empty fields, every text hidden and no errors.
    function openFresh() {
        currentField.clear()
        newField.clear()
        confirmField.clear()
        currentField.errorText = ""
        newField.errorText = ""
        confirmField.errorText = ""
        currentField.hidden = true
        newField.hidden = true
        confirmField.hidden = true
        if (screenState)
            screenState.clearPasswordError()
        open()
        currentField.field.forceActiveFocus()
    }

    function submit() {
        if (busy)
            return
        const errors = screenState.passwordFieldErrors(currentField.text, newField.text, confirmField.text)
        currentField.errorText = errors[0]
        newField.errorText = errors[1]
        confirmField.errorText = errors[2]
        if (errors[0] !== "" || errors[1] !== "" || errors[2] !== "")
            return
        screenState.changePassword(currentField.text, newField.text)
    }

    // Typed passwords do not outlive the dialog.
    onClosed: {
        currentField.clear()
        newField.clear()
        confirmField.clear()
    }

    Connections {
        target: dialog.screenState
        function onPasswordChangeSucceeded() {
            dialog.close()
        }
    }

    component PasswordField: ColumnLayout {
        id: wrapper
        property alias text: input.text
        property alias field: input
        property string label: ""
        property string errorText: ""
        property bool hidden: true
        signal accepted()
        function clear() { input.text = "" }
        Layout.fillWidth: true
        spacing: 2

        PlainLabel {
            text: wrapper.label
            textFormat: Text.PlainText
            color: "#8FA3B3"
            font.pixelSize: 12
        }
        TextField {
            id: input
            objectName: wrapper.objectName + "Input"
            Layout.fillWidth: true
            PlainPlaceholder { field: input; text: wrapper.label }
            Accessible.name: wrapper.label
            echoMode: wrapper.hidden ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            inputMethodHints: Qt.ImhHiddenText | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            selectByMouse: true
            rightPadding: eye.width + 8
            onAccepted: wrapper.accepted()

            AbstractButton {
                id: eye
                objectName: wrapper.objectName + "Eye"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                focusPolicy: Qt.NoFocus
                Accessible.role: Accessible.Button
                Accessible.name: wrapper.hidden ? "Vis passord" : "Skjul passord"
                onClicked: wrapper.hidden = !wrapper.hidden
                contentItem: Item {
                    Icon {
                        anchors.centerIn: parent
                        size: 22
                        // An open eye while the text is hidden, a struck-through eye while shown.
                        name: wrapper.hidden ? "visibility" : "visibility_off"
                        oddEvenFill: true
                        color: Theme.onSurfaceVariant
                    }
                }
            }
        }
        PlainLabel {
            objectName: wrapper.objectName + "Error"
            visible: wrapper.errorText !== ""
            Layout.fillWidth: true
            text: wrapper.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.error
            font.pixelSize: 12
        }
    }

    contentItem: ColumnLayout {
        spacing: 12

        PasswordField { id: currentField; objectName: "currentPassword"; label: "Nåværende passord" }
        PasswordField { id: newField; objectName: "newPassword"; label: "Nytt passord" }
        PasswordField {
            id: confirmField
            objectName: "confirmPassword"
            label: "Bekreft nytt passord"
            onAccepted: dialog.submit()
        }
        PlainLabel {
            objectName: "passwordErrorText"
            visible: dialog.screenState && dialog.screenState.passwordError !== ""
            Layout.fillWidth: true
            text: dialog.screenState ? dialog.screenState.passwordError : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            color: "#FFA7A7"
            font.pixelSize: 13
        }
    }

    footer: DialogButtonBox {
        background: Item {}
        Button {
            objectName: "closePasswordDialog"
            text: "Lukk"
            flat: true
            enabled: !dialog.busy
            Accessible.name: text
            font.capitalization: Font.MixedCase
            onClicked: dialog.close()
        }
        Button {
            objectName: "savePasswordButton"
            text: dialog.busy ? "Lagrer..." : "Lagre nytt passord"
            highlighted: true
            enabled: !dialog.busy
            Accessible.name: text
            font.capitalization: Font.MixedCase
            onClicked: dialog.submit()
        }
    }
}
