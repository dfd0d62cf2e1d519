import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets

// "Forlat oppdrag?": "Avbryt" and dismissing answer false, the red "Forlat" true. Exactly one
// answered() per ask().
PlainDialog {
    id: dialog
    objectName: "leaveJobDialog"
    property string message: ""
    property int row: -1
    signal answered(bool confirmed, int row)

    property bool m_answered: false
    function ask(text, cardRow) {
        message = text
        row = cardRow
        m_answered = false
        open()
    }
    function answer(value) {
        if (m_answered)
            return
        m_answered = true
        close()
        answered(value, row)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: "Forlat oppdrag?"
    width: Math.min(440, parent ? parent.width - 48 : 440)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: answer(false)

    padding: 24
    topPadding: 8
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

    contentItem: PlainLabel {
        objectName: "leaveJobMessage"
        text: dialog.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
    }

    footer: DialogButtonBox {
        background: Item {}
        Button {
            objectName: "leaveJobCancel"
            text: "Avbryt"
            flat: true
            Accessible.name: text
            font.capitalization: Font.MixedCase
            onClicked: dialog.answer(false)
        }
        Button {
            id: confirm
            objectName: "leaveJobConfirm"
            text: "Forlat"
            Accessible.name: text
            font.capitalization: Font.MixedCase
            onClicked: dialog.answer(true)
            background: Rectangle {
                implicitHeight: 40
                radius: 20
                color: confirm.down ? Qt.darker("#FF7A7A", 1.15) : "#FF7A7A"
            }
            contentItem: Row {
                spacing: 8
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "logout"
                    size: 18
                    color: "#2A0A0A"
                }
                PlainLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    text: confirm.text
                    textFormat: Text.PlainText
                    color: "#2A0A0A"
                    font.weight: Font.Bold
                }
            }
        }
    }
}
