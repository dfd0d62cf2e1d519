import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// Stands in for a page that is not built yet: shows its route and the argument it was given.
Page {
    id: page
    property var route
    // The argument type this page reads from its route ("" for none).
    property string expects: ""
    title: route && route.name ? route.name : ""
    // What the back button returns to the caller.
    property var result: undefined
    readonly property string argumentType: route ? Navigator.argumentTypeName(route.argument) : ""
    readonly property bool hasArgument: expects !== "" && argumentType === expects

    objectName: "placeholderPage"

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "backButton"
                visible: Navigator.canPop
                text: "\u2190"
                Accessible.name: "Tilbake"
                ToolTip.text: "Tilbake"
                onClicked: Navigator.pop(page.result)
            }
            Label {
                text: page.title
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
                font.pixelSize: 20
            }
        }
    }

    Label {
        objectName: "argumentLabel"
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: page.expects === "" ? ""
              : (page.hasArgument ? page.expects : "Ingen " + page.expects)
    }
}
