import QtQuick
import VekRezed.Widgets

PlaceholderPage {
    objectName: "AdminScreen"
    expects: ""
}
