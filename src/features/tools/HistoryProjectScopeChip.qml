import QtQuick
import QtQuick.Controls
import VekRezed.Widgets

// A pill that chooses the scope of a project list ("Mine prosjekter" / "Alle prosjekter"): drawn
// highlighted while selected, plain and dimmed otherwise. A tap reports itself also when the chip is
// selected already; the receiver decides whether anything changes.
AbstractButton {
    id: chip
    property string iconName: ""
    property bool selected: false

    implicitHeight: 40
    implicitWidth: content.implicitWidth + 28
    hoverEnabled: true
    checkable: false
    Accessible.role: Accessible.RadioButton
    Accessible.name: text
    Accessible.checked: selected

    background: Item {
        // A soft glow around the selected chip.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: height / 2
            color: "transparent"
            border.width: 3
            border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.18)
            opacity: chip.selected ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 180 * Theme.motionScale } }
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: chip.selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.22)
                                 : Qt.rgba(1, 1, 1, chip.hovered ? 0.07 : 0.04)
            border.width: 1
            border.color: chip.selected ? Theme.primary : Qt.rgba(1, 1, 1, 0.14)
            Behavior on color { ColorAnimation { duration: 180 * Theme.motionScale } }
            Behavior on border.color { ColorAnimation { duration: 180 * Theme.motionScale } }
        }
    }

    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: chip.iconName
                size: 18
                color: chip.selected ? "#FFFFFF" : Qt.rgba(1, 1, 1, 0.6)
            }
            PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                textFormat: Text.PlainText
                font.bold: true
                color: chip.selected ? "#FFFFFF" : Qt.rgba(1, 1, 1, 0.6)
                Behavior on color { ColorAnimation { duration: 180 * Theme.motionScale } }
            }
        }
    }
}
