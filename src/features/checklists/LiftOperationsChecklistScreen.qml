import QtQuick
import VekRezed.Widgets

PlaceholderPage {
    objectName: "LiftOperationsChecklistScreen"
    expects: "LiftOperationsChecklistArgs"
}
