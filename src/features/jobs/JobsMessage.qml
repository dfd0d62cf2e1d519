import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import VekRezed.Widgets

// A centred card of the list area (errors and empty lists): a title, a text line (never for
// "Ingen oppdrag", and only when the text is not blank) and one filled button.
Item {
    id: message
    property string title: ""
    property string text: ""
    property string buttonLabel: ""
    signal activated()

    readonly property bool showsText: title !== "Ingen oppdrag" && text.trim() !== ""

    Rectangle {
        id: card
        objectName: "jobsMessageCard"
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(20, (message.height - 130 - height) / 2)
        width: Math.min(420, message.width - 40)
        height: column.implicitHeight + 44
        radius: 22
        color: "#0E1E2C"
        border.width: 1
        border.color: "#1E3A4C"

        Column {
            id: column
            x: 22
            y: 22
            width: parent.width - 44
            spacing: 12

            PlainLabel {
                objectName: "jobsMessageTitle"
                width: parent.width
                text: message.title
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "#F4FCFF"
                font.pixelSize: 24
                font.weight: Font.Bold
            }
            PlainLabel {
                objectName: "jobsMessageText"
                visible: message.showsText
                width: parent.width
                text: message.text
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.onSurfaceVariant
                font.pixelSize: 15
            }
            PlainButton {
                id: button
                objectName: "jobsMessageButton"
                anchors.horizontalCenter: parent.horizontalCenter
                highlighted: true
                text: message.buttonLabel
                Accessible.name: text
                font.capitalization: Font.MixedCase
                onClicked: message.activated()
            }
        }
    }
}
