import QtQuick
import VekRezed.Widgets

PlaceholderPage {
    objectName: "HistoryScreen"
    expects: ""
    title: "/history"
}
