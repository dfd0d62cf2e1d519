import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import VekRezed.Widgets

// The one snack bar of the window, above every page and every open dialog, so that a message
// raised while a dialog is open is seen. It lies on the window's root item above the layer that
// holds the popups and their veils (which Qt keeps at z 1000001); it is not put into that layer
// itself, which would stay shown (and steer every press of the window) for as long as the bar
// lives. Only the bar's own buttons take input; every other tap and key goes where it went.
//
// The host itself takes no room: a line along the window's bottom edge, with the bar drawn above
// it. While a modal popup is open, Qt drops a wheel event whose topmost item under the pointer lies
// outside every popup; a host that covered the window would be that item everywhere, and no open
// dialog or sheet could be scrolled with the wheel.
Item {
    id: host
    parent: Window.contentItem
    z: 2000000
    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    height: 0
    property alias text: label.text
    // The navigator's serial of a snack bar with an action; -1 while the bar has none.
    property int actionSerial: -1

    function show(message, durationMs) {
        actionSerial = -1
        label.text = message
        timer.interval = Navigator.shownForMs(durationMs)
        bar.opacity = 1
        timer.restart()
    }

    // A bar with an action stays until the action is used or the bar is closed.
    function showWithAction(message, actionText, serial) {
        timer.stop()
        label.text = message
        actionButton.text = actionText
        actionSerial = serial
        bar.opacity = 1
    }

    function dismiss() {
        actionSerial = -1
        bar.opacity = 0
    }

    Connections {
        target: Navigator
        function onSnackBarRequested(text, durationMs) { host.show(text, durationMs) }
        function onSnackBarActionRequested(text, actionText, serial) { host.showWithAction(text, actionText, serial) }
    }

    Rectangle {
        id: bar
        objectName: "snackBar"
        opacity: 0
        visible: opacity > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(parent.width - 32, Math.max(280, label.implicitWidth + 32 + (actions.visible ? actions.width + 8 : 0)))
        height: label.implicitHeight + 28
        radius: 4
        color: "#E3E3E3"
        Behavior on opacity { NumberAnimation { duration: 150 * Theme.motionScale } }
        PlainLabel {
            id: label
            objectName: "snackBarText"
            anchors.fill: parent
            anchors.margins: 14
            anchors.rightMargin: actions.visible ? actions.width + 22 : 14
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#1C1B1F"
            verticalAlignment: Text.AlignVCenter
        }
        Row {
            id: actions
            visible: host.actionSerial >= 0
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Button {
                id: actionButton
                objectName: "snackBarAction"
                flat: true
                Material.foreground: "#00695C"
                font.bold: true
                Accessible.name: text
                onClicked: {
                    const serial = host.actionSerial
                    host.dismiss()
                    Navigator.runSnackBarAction(serial)
                }
            }
            ToolButton {
                objectName: "snackBarClose"
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: "Lukk"
                ToolTip.text: "Lukk" // fixed text
                ToolTip.visible: hovered
                contentItem: Icon { name: "close"; color: "#1C1B1F"; size: 20 }
                onClicked: host.dismiss()
            }
        }
    }
    Timer {
        id: timer
        onTriggered: bar.opacity = 0
    }
}
