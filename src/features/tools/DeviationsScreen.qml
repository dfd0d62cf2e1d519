import QtQuick
import VekRezed.Widgets

PlaceholderPage {
    objectName: "DeviationsScreen"
    expects: ""
    title: "/deviations"
}
