import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import VekRezed.Widgets

// The one snack bar of the window, above every page.
Item {
    id: host
    anchors.fill: parent
    property alias text: label.text

    function show(message, durationMs) {
        label.text = message
        timer.interval = durationMs > 0 ? durationMs : 4000
        bar.opacity = 1
        timer.restart()
    }

    Connections {
        target: Navigator
        function onSnackBarRequested(text, durationMs) { host.show(text, durationMs) }
    }

    Rectangle {
        id: bar
        objectName: "snackBar"
        opacity: 0
        visible: opacity > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(parent.width - 32, Math.max(280, label.implicitWidth + 32))
        height: label.implicitHeight + 28
        radius: 4
        color: "#E3E3E3"
        Behavior on opacity { NumberAnimation { duration: 150 } }
        Label {
            id: label
            objectName: "snackBarText"
            anchors.fill: parent
            anchors.margins: 14
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#1C1B1F"
            verticalAlignment: Text.AlignVCenter
        }
    }
    Timer {
        id: timer
        onTriggered: bar.opacity = 0
    }
}
