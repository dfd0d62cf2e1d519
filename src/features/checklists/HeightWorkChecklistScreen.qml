import QtQuick
import VekRezed.Widgets

PlaceholderPage {
    objectName: "HeightWorkChecklistScreen"
    expects: "HeightWorkChecklistArgs"
}
