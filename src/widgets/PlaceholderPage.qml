import QtQuick
import QtQuick.Controls
import VekRezed.Widgets

// Stands in for a page that is not built yet: shows its route and the argument it was given.
AppShell {
    id: page
    property var route
    // The argument type this page reads from its route ("" for none).
    property string expects: ""
    title: route && route.name ? route.name : ""
    readonly property string argumentType: route ? Navigator.argumentTypeName(route.argument) : ""
    readonly property bool hasArgument: expects !== "" && argumentType === expects

    objectName: "placeholderPage"

    PlainLabel {
        objectName: "argumentLabel"
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: page.expects === "" ? ""
              : (page.hasArgument ? page.expects : "Ingen " + page.expects)
    }
}
