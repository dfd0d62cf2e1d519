import QtQuick
import VekRezed.Widgets

PlaceholderPage {
    objectName: "StopTake5ChecklistScreen"
    expects: "StopTake5ChecklistArgs"
}
