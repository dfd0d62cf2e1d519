import QtQuick
import VekRezed.Widgets

PlaceholderPage {
    objectName: "ElectricalWorkChecklistScreen"
    expects: "ElectricalWorkChecklistArgs"
}
