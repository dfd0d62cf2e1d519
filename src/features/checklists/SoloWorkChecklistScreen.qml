import QtQuick
import VekRezed.Widgets

PlaceholderPage {
    objectName: "SoloWorkChecklistScreen"
    expects: "SoloWorkChecklistArgs"
}
