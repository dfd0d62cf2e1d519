import QtQuick
import VekRezed.Widgets

PlaceholderPage {
    objectName: "JobsScreen"
    expects: ""
}
