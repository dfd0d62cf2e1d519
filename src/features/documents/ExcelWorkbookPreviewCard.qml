import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Documents

// A whole workbook: the sheet chooser, the chosen sheet's figures and the sheet as a table with
// its cells' fill colours, scrollable and draggable both ways. Only the cells on screen are made.
ColumnLayout {
    id: card
    property ExcelWorkbookPreviewCardState cardState

    readonly property color textColor: "#F4FCFF"
    readonly property color nearBlack: "#0F172A"
    readonly property color gridLine: "#C9D5E1"
    readonly property color headerTint: "#E1ECF6"
    readonly property color rowTint: "#EEF3F8"
    readonly property color labelTint: "#E8EFF6"
    readonly property color labelTintShaded: "#DDE6EF"

    spacing: 10

    PlainLabel {
        text: "Forhåndsvisning av Excel-ark"
        color: card.textColor
        font.pixelSize: 15
        font.weight: 700
    }
    PlainLabel {
        Layout.fillWidth: true
        text: "Velg ark, skroll begge veier eller dra tabellen med touch."
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
    }

    ColumnLayout {
        visible: card.cardState.sheetNames.length > 1
        Layout.fillWidth: true
        spacing: 4
        PlainLabel {
            text: "Ark"
            color: Theme.onSurfaceVariant
            font.pixelSize: 12
        }
        PlainComboBox {
            id: sheetChooser
            objectName: "sheetChooser"
            Layout.fillWidth: true
            model: card.cardState.sheetNames
            currentIndex: card.cardState.selectedIndex
            Accessible.name: "Ark"
            Accessible.description: displayText
            onActivated: function (index) { card.cardState.selectSheet(index) }
            delegate: PlainItemDelegate {
                required property int index
                required property string modelData
                objectName: "sheetOption" + index
                width: sheetChooser.width
                text: modelData
                highlighted: sheetChooser.highlightedIndex === index
                Accessible.name: text
                contentItem: PlainLabel {
                    text: parent.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }

    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: card.cardState.chips
            delegate: OfficeInfoChip {
                required property string modelData
                objectName: "sheetChip"
                text: modelData
            }
        }
    }

    PlainLabel {
        objectName: "workbookTruncatedNote"
        visible: card.cardState.truncated
        Layout.fillWidth: true
        text: "Stor fil: forhåndsvisningen viser et utsnitt av arket. Åpne i Excel for hele dokumentet."
        wrapMode: Text.Wrap
        color: "#FFD27A"
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 160
        radius: 12
        color: "#F7F9FC"
        clip: true

        TableView {
            id: table
            objectName: "workbookTable"
            anchors.fill: parent
            visible: card.cardState.hasData
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: card.cardState.table
            columnWidthProvider: function (column) { return column === 0 ? 64 : 150 }
            Accessible.role: Accessible.Table
            ScrollBar.vertical: ScrollBar { objectName: "workbookVerticalBar"; policy: ScrollBar.AlwaysOn; interactive: true }
            ScrollBar.horizontal: ScrollBar { objectName: "workbookHorizontalBar"; policy: ScrollBar.AlwaysOn; interactive: true }

            Connections {
                target: card.cardState
                // A newly chosen sheet starts at its top left corner.
                function onSelectedIndexChanged() {
                    table.contentX = 0
                    table.contentY = 0
                }
            }

            delegate: Rectangle {
                required property int row
                required property int column
                required property string cellText
                required property color fill
                required property bool hasFill
                required property bool darkFill
                required property bool isHeader
                required property bool shaded
                required property string cellPosition

                implicitWidth: column === 0 ? 64 : 150
                Accessible.role: row === 0 ? Accessible.ColumnHeader
                               : column === 0 ? Accessible.RowHeader : Accessible.Cell
                Accessible.name: cellText
                Accessible.description: cellPosition
                implicitHeight: Math.max(42, label.implicitHeight + 18)
                color: hasFill ? fill
                     : row === 0 ? card.headerTint
                     : column === 0 ? (shaded ? card.labelTintShaded : card.labelTint)
                     : shaded ? card.rowTint : "white"
                border.width: 1
                border.color: card.gridLine

                PlainText {
                    id: label
                    x: 10
                    width: parent.width - 20
                    anchors.verticalCenter: parent.verticalCenter
                    text: parent.cellText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: parent.isHeader ? Text.AlignHCenter : Text.AlignLeft
                    color: parent.darkFill ? "white" : card.nearBlack
                    font.pixelSize: 13
                    font.weight: parent.darkFill || parent.isHeader ? 800 : 500
                    lineHeightMode: Text.ProportionalHeight
                    lineHeight: 1.25
                }
            }
        }

        PlainLabel {
            objectName: "emptySheetText"
            anchors.centerIn: parent
            visible: !card.cardState.hasData
            text: "Ingen data i dette arket."
            color: "#475569"
        }
    }

    PlainLabel {
        Layout.fillWidth: true
        text: "Dra tabellen med touch, musehjul eller scrollbar for å se flere rader og kolonner."
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
        font.pixelSize: 12
    }
}
