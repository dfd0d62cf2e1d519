import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// The follow-up person field: the chosen person (or the search hint), a clear button while a
// person is shown and the field is open, and a tap that opens the search.
AbstractButton {
    id: field
    property bool hasPerson: false
    property string personText: ""
    property bool locked: false
    signal clearRequested()

    Layout.fillWidth: true
    implicitHeight: Math.max(64, row.implicitHeight + 20)
    enabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: "Oppfølgingsperson: " + personText
    Accessible.description: locked ? "Låst" : ""

    readonly property color frameColor: "#35566B"

    background: Rectangle {
        radius: 14
        color: field.pressed && !field.locked ? "#102636" : "#0A1822"
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Theme.primary : field.frameColor
        opacity: field.locked ? 0.7 : 1
    }
    contentItem: RowLayout {
        id: row
        spacing: 12
        Icon {
            name: field.hasPerson ? "person_pin" : "search"
            color: field.hasPerson ? Theme.primary : Theme.onSurfaceVariant
            size: 24
            Layout.leftMargin: 12
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            PlainLabel {
                text: "Oppfølgingsperson"
                textFormat: Text.PlainText
                color: Theme.onSurfaceVariant
                font.pixelSize: 12
            }
            PlainLabel {
                objectName: field.objectName + "Text"
                text: field.personText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: field.hasPerson ? Theme.onSurface : Theme.onSurfaceVariant
                font.pixelSize: 15
                font.weight: field.hasPerson ? Font.Bold : Font.Normal
                Layout.fillWidth: true
            }
        }
        ToolButton {
            objectName: field.objectName + "Clear"
            visible: field.hasPerson && !field.locked
            Accessible.name: "Fjern valgt person"
            ToolTip.text: "Fjern valgt person" // fixed text
            ToolTip.visible: hovered
            ToolTip.delay: 600
            contentItem: Icon { name: "close"; color: Theme.onSurfaceVariant; size: 20 }
            onClicked: field.clearRequested()
        }
        Icon {
            visible: !(field.hasPerson && !field.locked)
            name: "open_in_new"
            color: Theme.onSurfaceVariant
            size: 20
            Layout.rightMargin: 12
        }
    }
}
