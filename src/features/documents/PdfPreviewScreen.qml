import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import VekRezed.Widgets
import VekRezed.Features.Documents

// A PDF file shown from memory: its pages one under the other in one scroll, fitted to the width
// at zoom 1.0; "Zoom ut" and "Zoom inn" in the title bar step the zoom by 0.1 between 1.0 and 3.0,
// a pinch or Ctrl + wheel zooms too, dragging pans, and a tapped link opens outside the program.
AppShell {
    id: page
    objectName: "PdfPreviewScreen"
    property var route

    readonly property color textColor: "#F4FCFF"
    readonly property color dimmedColor: "#5A7384"
    readonly property color paperColor: "#FFFFFF"
    readonly property color errorRed: "#FF8A80"

    title: screenState.title
    padBody: false
    // The keys scroll the document as soon as it is shown.
    StackView.onActivated: viewer.forceActiveFocus()

    PdfPreviewScreenState {
        id: screenState
        objectName: "pdfPreviewState"
        argument: page.route ? page.route.argument : undefined
        window: page.Window.window
        onPageRequested: function (index) { viewer.showPage(index) }
    }

    actions: [
        ToolButton {
            id: zoomOutButton
            objectName: "zoomOutButton"
            enabled: screenState.canZoomOut
            focusPolicy: Qt.TabFocus
            Accessible.name: "Zoom ut"
            ToolTip.text: "Zoom ut" // fixed text
            ToolTip.visible: hovered
            ToolTip.delay: 600
            onClicked: screenState.zoomOut()
            contentItem: Icon {
                name: "remove"
                color: zoomOutButton.enabled ? page.textColor : page.dimmedColor
            }
        },
        ToolButton {
            id: zoomInButton
            objectName: "zoomInButton"
            enabled: screenState.canZoomIn
            focusPolicy: Qt.TabFocus
            Accessible.name: "Zoom inn"
            ToolTip.text: "Zoom inn" // fixed text
            ToolTip.visible: hovered
            ToolTip.delay: 600
            onClicked: screenState.zoomIn()
            contentItem: Icon {
                name: "add"
                color: zoomInButton.enabled ? page.textColor : page.dimmedColor
            }
        },
        Item { width: 4; height: 1 }
    ]

    Shortcut {
        sequences: [StandardKey.ZoomIn]
        enabled: screenState.canZoomIn
        onActivated: screenState.zoomIn()
    }
    Shortcut {
        sequences: [StandardKey.ZoomOut]
        enabled: screenState.canZoomOut
        onActivated: screenState.zoomOut()
    }

    BusyIndicator {
        objectName: "pdfLoading"
        anchors.centerIn: parent
        running: screenState.loading
        visible: running
    }

    PlainLabel {
        objectName: "pdfError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        visible: screenState.errorText !== ""
        text: screenState.errorText
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: page.errorRed
        font.pixelSize: 16
    }

    PdfDocumentView {
        id: viewer
        anchors.fill: parent
        document: screenState
        paperColor: page.paperColor
    }
}
