import QtQuick
import VekRezed.Widgets

PlaceholderPage {
    objectName: "HotWorkChecklistScreen"
    expects: "HotWorkChecklistArgs"
}
