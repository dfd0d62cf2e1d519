import QtQuick
import QtQuick.Controls
import VekRezed.Widgets

// A form-like page inside the frame, set up from its route argument.
AppShell {
    id: probe
    objectName: "ShellProbe"
    property var route
    property var cfg: route && route.argument ? route.argument : ({})

    title: cfg.title !== undefined ? cfg.title : "Sjekkliste"
    titleTopOffset: cfg.titleTopOffset || 0
    topMargin: cfg.topMargin || 0
    horizontalMargin: cfg.horizontalMargin || 0
    padBody: cfg.padBody !== false
    closeAllowed: cfg.closeAllowed !== false
    result: "probe result"
    leading: cfg.ownLeading ? ownBack : null

    property Item ownBack: ToolButton {
        objectName: "ownBack"
        x: 10
        text: "Lukk"
        Accessible.name: "Lukk"
    }

    actions: [
        ToolButton {
            objectName: "saveAction"
            visible: probe.cfg.withActions === true
            text: "Lagre"
            Accessible.name: "Lagre"
        },
        ToolButton {
            objectName: "helpAction"
            visible: probe.cfg.withActions === true
            text: "Hjelp"
            Accessible.name: "Hjelp"
        }
    ]

    Rectangle {
        objectName: "probeContent"
        anchors.fill: parent
        radius: 12
        color: "#0F2232"
        Label {
            anchors.centerIn: parent
            text: "Innhold"
            textFormat: Text.PlainText
        }
    }
}
