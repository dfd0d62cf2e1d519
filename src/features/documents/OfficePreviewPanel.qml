import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Documents

// What the readers made of the file: its title and message, then a Word page, a spreadsheet
// table or a workbook, and for a file without a simple view the hint to open it in its program.
Rectangle {
    id: panel
    property OfficePreviewScreenState screenState

    readonly property color textColor: "#F4FCFF"
    readonly property color sheetColor: "#F7F9FC"
    readonly property color slate: "#334155"
    readonly property color nearBlack: "#0F172A"
    readonly property color linkCyan: "#0FA3C4"
    readonly property color gridLine: "#C9D5E1"
    readonly property color headerTint: "#E1ECF6"
    readonly property color rowTint: "#EEF3F8"

    // The height of the title, the message and the hint with the margins.
    readonly property real textsHeight: column.implicitHeight + 32

    radius: 18
    color: "#0E2130"
    border.width: 1
    border.color: "#1E3A4C"

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        PlainLabel {
            objectName: "previewTitle"
            Layout.fillWidth: true
            text: panel.screenState ? panel.screenState.previewTitle : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: panel.textColor
            font.pixelSize: 17
            font.weight: 700
        }
        PlainLabel {
            objectName: "previewMessage"
            visible: text !== ""
            Layout.fillWidth: true
            text: panel.screenState ? panel.screenState.previewMessage : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
        }

        Loader {
            objectName: "previewContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: panel.screenState !== null && panel.screenState.contentKind !== ""
            sourceComponent: {
                const kind = panel.screenState ? panel.screenState.contentKind : ""
                return kind === "document" ? documentComponent
                     : kind === "rows" ? rowsComponent
                     : kind === "workbook" ? workbookComponent : null
            }
        }

        RowLayout {
            objectName: "unavailableHint"
            visible: panel.screenState !== null && !panel.screenState.previewAvailable
            Layout.fillWidth: true
            spacing: 8
            Icon {
                name: "open_in_new"
                color: panel.screenState ? panel.screenState.accent : Theme.primary
                size: 18
            }
            PlainLabel {
                Layout.fillWidth: true
                text: "Bruk knappen under for full visning i riktig app."
                wrapMode: Text.Wrap
                color: panel.screenState ? panel.screenState.accent : Theme.primary
            }
        }
    }

    // ---- the Word page ------------------------------------------------------------------------
    Component {
        id: documentComponent
        TableView {
            id: documentPage
            objectName: "documentPage"
            readonly property real pageWidth: panel.screenState.documentPageWidth(width)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: false
            model: panel.screenState.blocks
            columnWidthProvider: function (column) { return documentPage.pageWidth }
            onPageWidthChanged: forceLayout()
            Accessible.role: Accessible.List
            ScrollBar.vertical: ScrollBar { objectName: "documentVerticalBar"; policy: ScrollBar.AlwaysOn; interactive: true }
            ScrollBar.horizontal: ScrollBar { objectName: "documentHorizontalBar"; policy: ScrollBar.AlwaysOn; interactive: true }

            delegate: Rectangle {
                id: blockItem
                required property int row
                required property string kind
                required property string blockText
                required property int headingLevel
                required property var tableRows
                required property int tableColumns
                required property var image
                required property string imageName
                required property real zoom

                readonly property real topPad: row === 0 ? 24 : 0
                readonly property real bottomPad: row === documentPage.rows - 1 ? 24 : 0
                readonly property real spaceBelow: kind === "text" ? (headingLevel > 0 ? 14 : 10) : 18

                implicitWidth: documentPage.pageWidth
                implicitHeight: topPad + blockLoader.implicitHeight + spaceBelow + bottomPad
                color: panel.sheetColor
                // The view sizes a row once when it makes it; text that wraps and pictures that
                // learn their width later change the height afterwards.
                onImplicitHeightChanged: Qt.callLater(documentPage.forceLayout)

                Loader {
                    id: blockLoader
                    x: 24
                    y: blockItem.topPad
                    width: blockItem.width - 48
                    sourceComponent: blockItem.kind === "image" ? imageBlock
                                   : blockItem.kind === "table" ? tableBlock : textBlock
                }

                Component {
                    id: textBlock
                    PlainLinkText {
                        objectName: "paragraph"
                        readonly property string plain: blockItem.blockText
                        width: blockLoader.width
                        runs: panel.screenState.paragraphRuns(plain)
                        wrapMode: Text.Wrap
                        linkColor: panel.linkCyan
                        color: blockItem.headingLevel > 0 ? panel.nearBlack : panel.slate
                        font.pixelSize: [14, 23, 18, 16][Math.min(blockItem.headingLevel, 3)]
                        font.weight: blockItem.headingLevel > 0 ? 800 : 500
                        lineHeightMode: Text.ProportionalHeight
                        lineHeight: blockItem.headingLevel > 0 ? 1.25 : 1.45
                        onLinkTapped: link => panel.screenState.openLink(link)
                    }
                }

                Component {
                    id: tableBlock
                    Item {
                        objectName: "wordTable"
                        Accessible.role: Accessible.Table
                        Accessible.name: "Tabell"
                        implicitWidth: grid.implicitWidth
                        implicitHeight: grid.implicitHeight
                        readonly property var cells: {
                            const out = []
                            const rows = blockItem.tableRows
                            for (let r = 0; r < rows.length; ++r)
                                for (let c = 0; c < rows[r].length; ++c)
                                    out.push({ row: r, text: rows[r][c].text, plain: rows[r][c].plain,
                                               position: rows[r][c].position, fill: rows[r][c].fill,
                                               hasFill: rows[r][c].hasFill, darkText: rows[r][c].darkText })
                            return out
                        }
                        GridLayout {
                            id: grid
                            columns: Math.max(1, blockItem.tableColumns)
                            rowSpacing: -1
                            columnSpacing: -1
                            Repeater {
                                model: parent.parent.cells
                                delegate: Rectangle {
                                    objectName: "wordTableCell"
                                    required property var modelData
                                    readonly property bool headerRow: modelData.row === 0
                                    Layout.preferredWidth: 170
                                    Layout.fillHeight: true
                                    // The first row is drawn as the table's header.
                                    Accessible.role: headerRow ? Accessible.ColumnHeader : Accessible.Cell
                                    Accessible.name: modelData.plain
                                    Accessible.description: modelData.position
                                    implicitHeight: cellText.implicitHeight + 20
                                    color: modelData.hasFill ? modelData.fill : (headerRow ? panel.headerTint : "white")
                                    border.width: 1
                                    border.color: panel.gridLine
                                    PlainText {
                                        id: cellText
                                        objectName: "wordTableCellText"
                                        x: 10
                                        y: 10
                                        width: parent.width - 20
                                        text: parent.modelData.text
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        color: parent.modelData.darkText ? panel.nearBlack : "white"
                                        font.pixelSize: parent.headerRow ? 13 : 12
                                        font.weight: parent.headerRow ? 800 : 500
                                        lineHeightMode: Text.ProportionalHeight
                                        lineHeight: 1.35
                                    }
                                }
                            }
                        }
                        Rectangle {
                            anchors.fill: grid
                            radius: 6
                            color: "transparent"
                            border.width: 1
                            border.color: panel.gridLine
                        }
                    }
                }

                Component {
                    id: imageBlock
                    OfficePreviewZoomableImage {
                        objectName: "zoomableImage"
                        width: blockLoader.width
                        zoomText: panel.screenState.zoomText(blockItem.zoom)
                        image: blockItem.image
                        name: blockItem.imageName
                        zoom: blockItem.zoom
                        accent: panel.screenState.accent
                        onZoomRequested: function (value) { panel.screenState.blocks.setZoom(blockItem.row, value) }
                    }
                }
            }
        }
    }

    // ---- the table form (CSV files, workbook fallback) ----------------------------------------
    Component {
        id: rowsComponent
        ColumnLayout {
            spacing: 10
            Flow {
                Layout.fillWidth: true
                spacing: 8
                visible: panel.screenState.rowChips.length > 0
                Repeater {
                    model: panel.screenState.rowChips
                    delegate: OfficeInfoChip {
                        required property string modelData
                        objectName: "rowChip"
                        text: modelData
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                radius: 12
                color: panel.sheetColor
                clip: true
                TableView {
                    id: rowsTable
                    objectName: "spreadsheetTable"
                    anchors.fill: parent
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: panel.screenState.rows
                    columnWidthProvider: function (column) { return panel.screenState.rows.columnWidth(column) }
                    Accessible.role: Accessible.Table
                    ScrollBar.horizontal: ScrollBar { objectName: "rowsHorizontalBar"; policy: ScrollBar.AlwaysOn; interactive: true }
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded; interactive: true }
                    delegate: Rectangle {
                        required property int column
                        required property string cellText
                        required property bool isHeader
                        required property bool shaded
                        required property int row
                        required property string cellPosition
                        implicitWidth: panel.screenState.rows.columnWidth(column)
                        Accessible.role: row === 0 ? Accessible.ColumnHeader
                                       : column === 0 ? Accessible.RowHeader : Accessible.Cell
                        Accessible.name: cellText
                        Accessible.description: cellPosition
                        implicitHeight: Math.max(42, label.implicitHeight + 18)
                        color: row === 0 ? panel.headerTint : (shaded ? panel.rowTint : "white")
                        border.width: 1
                        border.color: panel.gridLine
                        PlainText {
                            id: label
                            x: 10
                            y: 9
                            width: parent.width - 20
                            height: parent.height - 18
                            verticalAlignment: Text.AlignVCenter
                            text: parent.cellText === "" ? " " : parent.cellText
                            textFormat: Text.PlainText
                            wrapMode: parent.isHeader ? Text.NoWrap : Text.Wrap
                            maximumLineCount: parent.isHeader ? 1 : 4
                            elide: Text.ElideRight
                            color: panel.nearBlack
                            font.pixelSize: parent.isHeader ? 12 : 13
                            font.weight: parent.isHeader ? 800 : 500
                            lineHeightMode: Text.ProportionalHeight
                            lineHeight: 1.3
                        }
                    }
                }
            }
            PlainLabel {
                objectName: "rowsNote"
                Layout.fillWidth: true
                text: panel.screenState.rowsNote
                wrapMode: Text.Wrap
                color: Theme.onSurfaceVariant
                font.pixelSize: 12
            }
        }
    }

    Component {
        id: workbookComponent
        ExcelWorkbookPreviewCard {
            cardState: panel.screenState.workbook
        }
    }
}
