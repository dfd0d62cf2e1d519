import QtQuick
import QtQuick.Controls
import VekRezed.Widgets

// The PSI board's bar on the documents page: who signed the personal safety introduction last
// (once known), and a tap opens the board.
Rectangle {
    id: bar
    property bool signed: false
    property string statusLine: ""
    signal activated()

    readonly property color accent: "#FFD166"
    readonly property color textColor: "#F4FCFF"

    implicitHeight: 72
    radius: 18
    color: mouse.containsMouse ? Qt.rgba(1, 0.82, 0.4, 0.14) : Qt.rgba(1, 0.82, 0.4, 0.08)
    border.width: 1
    border.color: Qt.rgba(1, 0.82, 0.4, 0.45)
    Accessible.role: Accessible.Button
    Accessible.name: "Personlig sikkerhetsintroduksjon. " + statusLine
    Accessible.onPressAction: bar.activated()

    Rectangle {
        id: badge
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 44; height: 44
        radius: 10
        color: bar.accent
        PlainLabel {
            anchors.centerIn: parent
            text: "PSI"
            font.bold: true
            font.pixelSize: 15
            color: "#1B1400"
        }
    }
    Column {
        anchors.left: badge.right
        anchors.leftMargin: 14
        anchors.right: stateIcon.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        PlainLabel {
            width: parent.width
            text: "Personlig sikkerhetsintroduksjon"
            font.bold: true
            font.pixelSize: 16
            color: bar.textColor
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        PlainLabel {
            objectName: "psiStatusLine"
            width: parent.width
            text: bar.statusLine
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.onSurfaceVariant
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
    Icon {
        id: stateIcon
        objectName: bar.signed ? "psiSignedIcon" : "psiUnsignedIcon"
        anchors.right: chevron.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        name: bar.signed ? "verified" : "edit"
        color: bar.signed ? "#63E3A7" : bar.accent
        size: 24
    }
    Icon {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron_right"
        color: bar.textColor
        size: 24
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: bar.activated()
    }
}
