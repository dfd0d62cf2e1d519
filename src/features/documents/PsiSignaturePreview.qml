import QtQuick
import VekRezed.Features.Documents

// The thumbnail of one stored PSI signature on a light card.
Rectangle {
    id: preview
    property var points
    readonly property alias strokeCount: painter.strokeCount
    implicitWidth: 128
    implicitHeight: 46
    radius: 8
    color: "#F4F7FA"
    clip: true
    PsiSignaturePreviewPainter {
        id: painter
        objectName: "psiPreviewPainter"
        anchors.fill: parent
        points: preview.points
    }
}
