import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets

// A question before an action: "Avbryt" answers false, the action button true; dismissing the
// dialog (Esc, a tap outside) also answers false. Exactly one answered() per open().
PlainDialog {
    id: dialog
    property string message: ""
    property string confirmText: "Slett"
    property string cancelText: "Avbryt"
    // Paints the action button in the error colour (deleting).
    property bool destructive: true
    // A filled action button in this colour; transparent keeps it flat.
    property color confirmFill: "transparent"
    signal answered(bool confirmed)

    property bool m_answered: false
    function answer(value) {
        if (m_answered)
            return
        m_answered = true
        close()
        answered(value)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // Never narrower than its buttons, even before the window has its size: a narrower width
    // wraps the message again at each pass of the layout.
    width: Math.max(280, Math.min(420, parent ? parent.width - 48 : 420))
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: m_answered = false
    onClosed: answer(false)

    contentItem: PlainLabel {
        text: dialog.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
    }
    footer: DialogButtonBox {
        PlainButton {
            objectName: "confirmDialogCancel"
            text: dialog.cancelText
            flat: true
            Accessible.name: text
            onClicked: dialog.answer(false)
        }
        PlainButton {
            objectName: "confirmDialogConfirm"
            text: dialog.confirmText
            flat: dialog.confirmFill.a === 0
            highlighted: !flat
            Material.accent: dialog.confirmFill
            Material.foreground: !flat ? "#FFFFFF" : (dialog.destructive ? Theme.error : Theme.primary)
            Accessible.name: text
            onClicked: dialog.answer(true)
        }
    }
}
