import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// A follow-up button of the solo-work checklist: icon and text on a coloured pill; a small
// progress ring in place of the icon while its request runs; greyed while disabled.
AbstractButton {
    id: button
    property string iconName: ""
    property color fill: Theme.primary
    property color textColor: "#FFFFFF"
    property bool busy: false

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    implicitHeight: 52
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text

    readonly property color greyFill: "#2A3640"
    readonly property color greyText: "#7D8A94"

    background: Rectangle {
        radius: height / 2
        color: !button.enabled ? button.greyFill : (button.pressed ? Qt.darker(button.fill, 1.2) : button.fill)
    }
    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight
        RowLayout {
            id: content
            anchors.centerIn: parent
            spacing: 8
            Item {
                implicitWidth: 22
                implicitHeight: 22
                BusyIndicator {
                    objectName: button.objectName + "Busy"
                    anchors.fill: parent
                    running: button.busy
                    visible: button.busy
                    padding: 0
                }
                Icon {
                    anchors.fill: parent
                    visible: !button.busy
                    name: button.iconName
                    color: button.enabled ? button.textColor : button.greyText
                    size: 22
                }
            }
            PlainLabel {
                text: button.text
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.Bold
                color: button.enabled ? button.textColor : button.greyText
            }
        }
    }
}
