import QtQuick
import VekRezed.Widgets

PlaceholderPage {
    objectName: "VekGeneratorScreen"
    expects: ""
    title: "/tools/vek-generator"
}
