import QtQuick
import VekRezed.Widgets

PlaceholderPage {
    objectName: "ConfinedSpaceChecklistScreen"
    expects: "ConfinedSpaceChecklistArgs"
}
