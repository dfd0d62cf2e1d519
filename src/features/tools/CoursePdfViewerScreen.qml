import QtQuick
import QtQuick.Controls
import VekRezed.Widgets
import VekRezed.Features.Tools

// An opened PDF certificate, read from memory, with the PDF view's own scrolling and zoom.
CourseViewerFrame {
    id: page
    objectName: "CoursePdfViewerScreen"

    StackView.onActivated: viewer.forceActiveFocus()

    PdfPreviewScreenState {
        id: pdfState
        objectName: "coursePdfState"
        argument: page.document
        window: page.Window.window
        onPageRequested: function (index) { viewer.showPage(index) }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: pdfState.loading
        visible: running
    }
    PlainLabel {
        objectName: "coursePdfError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        visible: pdfState.errorText !== ""
        text: pdfState.errorText
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: "#FF8A80"
        font.pixelSize: 16
    }
    PdfDocumentView {
        id: viewer
        anchors.fill: parent
        document: pdfState
    }
}
