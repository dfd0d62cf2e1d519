import QtQuick
import QtQuick.Controls
import VekRezed.Widgets

// The utility pages' header: a round back button ("Tilbake") at the left, the title centred in the
// rest of the width, and a blank of the button's width at the right so the title stays centred.
Item {
    id: header
    property string title: ""
    signal backClicked()

    readonly property color textColor: "#F4FCFF"

    implicitHeight: 68

    AbstractButton {
        id: backButton
        objectName: "utilityBackButton"
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.Button
        Accessible.name: "Tilbake"
        ToolTip.text: "Tilbake" // fixed text
        ToolTip.visible: hovered
        ToolTip.delay: 600
        onClicked: header.backClicked()
        background: Rectangle {
            radius: width / 2
            color: backButton.pressed ? "#24465E" : (backButton.hovered ? "#1D3B50" : "#163044")
            border.width: 1
            border.color: backButton.visualFocus ? Theme.primary : "#2A4A5E"
        }
        contentItem: Item {
            Icon { anchors.centerIn: parent; name: "arrow_back"; color: header.textColor; size: 22 }
        }
    }

    PlainLabel {
        objectName: "utilityTitle"
        anchors.verticalCenter: parent.verticalCenter
        x: backButton.x + backButton.width + 8
        width: Math.max(0, header.width - 2 * x)
        text: header.title
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        color: header.textColor
        font.pixelSize: 24
        font.bold: true
    }
}
