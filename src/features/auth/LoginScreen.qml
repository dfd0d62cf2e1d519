import QtQuick
import VekRezed.Widgets

PlaceholderPage {
    objectName: "LoginScreen"
    expects: ""
}
