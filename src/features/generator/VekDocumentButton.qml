import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// The tile of one document: green when used, yellow when not; its title, what input it needs and
// its state. Tapping opens the sheet; "Fjern valg" (used documents only) clears the choice without
// opening it.
Item {
    id: tile
    property var view: ({})
    signal tapped()
    signal cleared()

    readonly property bool used: view.used === true
    readonly property color tone: used ? "#57D68D" : "#FFD66B"
    width: 260
    implicitHeight: Math.max(112, column.implicitHeight + 28)

    Rectangle {
        // The soft glow.
        anchors.fill: parent
        anchors.margins: -4
        radius: 22
        color: tile.tone
        opacity: 0.18
    }
    Rectangle {
        anchors.fill: parent
        radius: 18
        color: Qt.rgba(tile.tone.r, tile.tone.g, tile.tone.b, 0.9)
        border.width: 1
        border.color: tile.used ? "#7DF0B3" : "#FFEC9A"
    }
    MouseArea {
        objectName: "documentTileArea"
        anchors.fill: parent
        cursorShape: tile.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: tile.tapped()
        Accessible.role: Accessible.Button
        Accessible.name: tile.view.title || ""
        Accessible.onPressAction: tile.tapped()
    }
    RowLayout {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 12
        Icon {
            name: tile.used ? "check_circle" : "description"
            color: "#10202A"
            size: 30
            Layout.alignment: Qt.AlignTop
        }
        ColumnLayout {
            id: column
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 4
            PlainLabel {
                objectName: "tileTitle"
                Layout.fillWidth: true
                text: tile.view.title || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#10202A"
                font.weight: Font.Bold
                font.pixelSize: 16
            }
            PlainLabel {
                objectName: "tileInputLine"
                Layout.fillWidth: true
                text: tile.view.inputLine || ""
                textFormat: Text.PlainText
                color: "#22343F"
                font.pixelSize: 13
            }
            PlainLabel {
                objectName: "tileStateLine"
                Layout.fillWidth: true
                text: tile.view.stateLine || ""
                textFormat: Text.PlainText
                color: "#22343F"
                font.weight: Font.DemiBold
                font.pixelSize: 13
            }
        }
        ToolButton {
            objectName: "clearDocumentButton"
            visible: tile.used
            Layout.alignment: Qt.AlignTop
            icon.source: ""
            ToolTip.visible: hovered
            ToolTip.text: "Fjern valg" // fixed text
            Accessible.name: "Fjern valg"
            onClicked: tile.cleared()
            contentItem: Icon { name: "close"; color: "#10202A"; size: 20 }
        }
    }
}
