import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Tools

// The tools page: useful links for everybody, the instructions once the server says the user's
// unit has them, and the document generator for leaders and administrators.
UtilityScreen {
    id: page
    objectName: "ToolsScreen"
    title: "Verktøy"
    activeTab: UtilityTab.Tools

    ToolsScreenState {
        id: toolsState
        objectName: "toolsState"
    }
    Component.onCompleted: toolsState.checkInstructionsAccess()

    // A fresh dialog for each opening; it loads its rows when it opens and goes when it closes.
    function openDialog(kind) {
        linksDialog.createObject(page, { kind: kind })
    }
    Component {
        id: linksDialog
        ToolLinksDialog {}
    }

    UtilityActionCard {
        objectName: "usefulLinksCard"
        title: "Nyttige lenker"
        subtitle: "BU-spesifikke lenker"
        iconName: "link"
        onClicked: page.openDialog(ToolLinksDialogState.UsefulLinks)
    }
    UtilityActionCard {
        objectName: "instructionsCard"
        visible: toolsState.showsInstructions
        title: "Instrukser"
        subtitle: "Dokumentinstrukser"
        iconName: "book"
        iconColor: "#8FB8FF"
        circleColor: Qt.rgba(0.56, 0.72, 1.0, 0.16)
        glowColor: Qt.rgba(0.56, 0.72, 1.0, 0.12)
        onClicked: page.openDialog(ToolLinksDialogState.Instructions)
    }
    UtilityActionCard {
        objectName: "generatorCard"
        visible: toolsState.showsGenerator
        title: "VEK generator"
        subtitle: "Generer VEK Dokumenter"
        iconName: "auto_awesome"
        iconColor: "#FFC46B"
        circleColor: Qt.rgba(1.0, 0.77, 0.42, 0.16)
        glowColor: Qt.rgba(1.0, 0.77, 0.42, 0.12)
        onClicked: Navigator.openNamed("/tools/vek-generator")
    }
}
