import QtQuick
import VekRezed.Widgets

PlaceholderPage {
    objectName: "DocumentsScreen"
    expects: "Job"
    // The board-title choice handed back to the job page (false for a guest).
    property bool boardTitle: false
    result: boardTitle

}
