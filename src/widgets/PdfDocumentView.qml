import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import VekRezed.Widgets

// The pages of a PDF read by a PdfPreviewScreenState, one under the other in one scroll, fitted to
// the width at zoom 1.0: a pinch or Ctrl + wheel zooms, dragging pans, the keys scroll, and a
// tapped link goes to the state. showPage(index) scrolls to a page.
Flickable {
    id: viewer
    objectName: "pdfViewer"
    // The document's state (PdfPreviewScreenState): pages, pictures, links and zoom.
    required property PdfPreviewScreenState document
    readonly property PdfPreviewScreenState screenState: document
    property color paperColor: "#FFFFFF"
    visible: screenState.pageCount > 0
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.AutoFlickIfNeeded
    Accessible.role: Accessible.List
    Accessible.name: screenState.title
    focus: true
    // Arrow keys, Page Up/Down, Home and End scroll like in any document.
    Keys.onPressed: function (event) {
        const step = 48
        const maxY = Math.max(0, contentHeight - height)
        const maxX = Math.max(0, contentWidth - width)
        let y = contentY
        let x = contentX
        switch (event.key) {
        case Qt.Key_Down: y += step; break
        case Qt.Key_Up: y -= step; break
        case Qt.Key_PageDown: y += height - step; break
        case Qt.Key_PageUp: y -= height - step; break
        case Qt.Key_Home: y = 0; break
        case Qt.Key_End: y = maxY; break
        case Qt.Key_Right: x += step; break
        case Qt.Key_Left: x -= step; break
        default: return
        }
        contentY = Math.max(0, Math.min(maxY, y))
        contentX = Math.max(0, Math.min(maxX, x))
        event.accepted = true
    }

    readonly property real margin: 12
    readonly property real zoom: screenState.controller.zoomLevel
    // Points to pixels at zoom 1.0: the widest page fills the width.
    readonly property real fitScale: screenState.maxPageWidth > 0
        ? Math.max(0.05, (width - 2 * margin) / screenState.maxPageWidth) : 1
    readonly property real pixelsPerPoint: fitScale * zoom
    // The view has its size and the pages theirs: until then every page would seem near.
    readonly property bool laidOut: width > 2 * margin && height > 0 && screenState.maxPageWidth > 0
    readonly property real deviceRatio: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1
    readonly property real renderZoom: screenState.renderZoom

    contentWidth: Math.max(width, screenState.maxPageWidth * pixelsPerPoint + 2 * margin)
    contentHeight: pageColumn.height + 2 * margin

    ScrollBar.vertical: ScrollBar { objectName: "pdfVerticalScrollBar" }
    ScrollBar.horizontal: ScrollBar { objectName: "pdfHorizontalScrollBar" }

    function showPage(index) {
        const item = pages.itemAt(index)
        if (item)
            contentY = Math.max(0, Math.min(contentHeight - height, pageColumn.y + item.y - margin))
    }

    // Keeps the point in the middle of the view in the middle while the zoom changes.
    property real lastPixelsPerPoint: pixelsPerPoint
    onPixelsPerPointChanged: {
        if (lastPixelsPerPoint > 0 && width > 0 && height > 0) {
            const ratio = pixelsPerPoint / lastPixelsPerPoint
            const cx = (contentX + width / 2) * ratio - width / 2
            const cy = (contentY + height / 2 - margin) * ratio + margin - height / 2
            contentX = Math.max(0, Math.min(contentWidth - width, cx))
            contentY = Math.max(0, Math.min(contentHeight - height, cy))
        }
        lastPixelsPerPoint = pixelsPerPoint
    }

    Column {
        id: pageColumn
        y: viewer.margin
        width: viewer.contentWidth
        spacing: viewer.margin

        Repeater {
            id: pages
            model: screenState.pageCount
            delegate: Item {
                id: pageItem
                required property int index
                objectName: "pdfPage_" + index
                readonly property real pointWidth: screenState.pageWidth(index)
                readonly property real pointHeight: screenState.pageHeight(index)
                x: (pageColumn.width - width) / 2
                width: Math.round(pointWidth * viewer.pixelsPerPoint)
                height: Math.round(pointHeight * viewer.pixelsPerPoint)
                // Pages within a screen of the visible part are drawn; the others wait.
                readonly property bool near: viewer.laidOut
                    && pageColumn.y + y + height >= viewer.contentY - viewer.height
                    && pageColumn.y + y <= viewer.contentY + 2 * viewer.height
                Accessible.role: Accessible.Graphic
                Accessible.name: "Side " + (index + 1)

                // Only pages near the visible part have content: a long document opens at once.
                Loader {
                    anchors.fill: parent
                    active: pageItem.near
                    sourceComponent: Item {
                        Rectangle {
                            anchors.fill: parent
                            color: viewer.paperColor
                        }
                        // The page fitted to the width: always there, so a zoom never shows a blank page.
                        Image {
                            id: basePicture
                            objectName: "pdfPageBase"
                            anchors.fill: parent
                            asynchronous: true
                            cache: false
                            smooth: true
                            source: pageItem.near
                                ? screenState.pageImageUrl(pageItem.index, Math.ceil(pageItem.pointWidth * viewer.fitScale * viewer.deviceRatio))
                                : ""
                        }
                        // The page at the zoom's resolution, over the fitted one once it is drawn.
                        Image {
                            id: sharpPicture
                            objectName: "pdfPageSharp"
                            anchors.fill: parent
                            asynchronous: true
                            cache: false
                            smooth: true
                            visible: status === Image.Ready
                            source: pageItem.near && viewer.renderZoom > 1
                                ? screenState.pageImageUrl(pageItem.index, Math.ceil(pageItem.pointWidth * viewer.fitScale * viewer.renderZoom * viewer.deviceRatio))
                                : ""
                        }
                        Repeater {
                            model: {
                                screenState.linksRevision
                                return pageItem.near ? screenState.linksOf(pageItem.index) : []
                            }
                            delegate: MouseArea {
                                required property var modelData
                                required property int index
                                objectName: "pdfLink_" + pageItem.index + "_" + index
                                x: modelData.x * pageItem.width
                                y: modelData.y * pageItem.height
                                width: modelData.width * pageItem.width
                                height: modelData.height * pageItem.height
                                cursorShape: Qt.PointingHandCursor
                                Accessible.role: Accessible.Link
                                Accessible.name: modelData.url !== "" ? modelData.url : "Side " + (modelData.page + 1)
                                onClicked: screenState.openLink(modelData.url, modelData.page)
                            }
                        }
                    }
                }
            }
        }
    }

    // A tap on the document gives the keys back to it.
    TapHandler {
        onTapped: viewer.forceActiveFocus()
    }
    PinchHandler {
        target: null
        property real startZoom: 1
        property real startScale: 1
        onActiveChanged: {
            if (active) {
                startZoom = viewer.zoom
                startScale = scale > 0 ? scale : 1
            }
        }
        onScaleChanged: {
            if (active)
                screenState.controller.reportUserZoom(Math.max(1, Math.min(3, startZoom * scale / startScale)))
        }
    }
    WheelHandler {
        target: null
        acceptedModifiers: Qt.ControlModifier
        onWheel: function (event) {
            const factor = event.angleDelta.y > 0 ? 1.1 : event.angleDelta.y < 0 ? 1 / 1.1 : 1
            screenState.controller.reportUserZoom(Math.max(1, Math.min(3, viewer.zoom * factor)))
        }
    }
}
