import QtQuick
import VekRezed.Widgets

PlaceholderPage {
    objectName: "ToolsScreen"
    expects: ""
    title: "/tools"
}
