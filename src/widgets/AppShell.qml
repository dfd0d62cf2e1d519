import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import VekRezed.Widgets

// The frame of the form-like pages: a top bar with a centred title, the page's actions on the
// right and, on the left, the page's own leading control or a round back button while a page lies
// below; the page's body below the bar on the dark page background.
FocusScope {
    id: shell

    property string title: ""
    // The page's content: every child declared inside an AppShell.
    default property alias body: bodyArea.data
    // Shown at the right end of the bar, in list order.
    property alias actions: actionRow.data
    // Shown at the left end instead of the automatic back button.
    property Item leading: null
    // true: 16 on all sides of the body; false: 16 above and below only.
    property bool padBody: true
    // Moves the title, the actions and the back button down and makes the bar that much taller.
    property real titleTopOffset: 0
    property real topMargin: 0
    property real horizontalMargin: 0
    // What the back button gives to the page's caller.
    property var result: undefined
    // A page that must not be closed now sets this to false; the back button then does nothing.
    property bool closeAllowed: true

    readonly property real barHeight: 58 + titleTopOffset
    readonly property color iconColor: "#F4FCFF"
    readonly property int iconSize: 24
    readonly property bool showsBackButton: leading === null && Navigator.canPop

    function close() {
        if (closeAllowed && Navigator.canPop)
            Navigator.pop(shell.result)
    }

    function attachLeading() {
        if (!leading)
            return
        leading.parent = leadingArea
        leading.anchors.verticalCenter = leadingArea.verticalCenter
    }
    onLeadingChanged: attachLeading()
    Component.onCompleted: attachLeading()

    // The page background: a vertical gradient over the page colour.
    Rectangle {
        objectName: "appShellBackground"
        anchors.fill: parent
        color: "#07131D"
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#08121C" }
            GradientStop { position: 0.5; color: "#051018" }
            GradientStop { position: 1.0; color: "#07131D" }
        }
    }

    Item {
        id: bar
        objectName: "appShellBar"
        x: shell.horizontalMargin
        y: shell.topMargin
        width: Math.max(0, shell.width - 2 * shell.horizontalMargin)
        height: shell.barHeight
        Material.foreground: shell.iconColor

        // Decoration: a panel with rounded lower corners, a soft glow below it and a thin border.
        Rectangle {
            anchors.fill: panel
            anchors.topMargin: 6
            anchors.bottomMargin: -4
            radius: 24
            color: Theme.primary
            opacity: 0.10
        }
        Rectangle {
            id: panel
            anchors.fill: parent
            radius: 22
            border.width: 1
            border.color: "#1E3A4C"
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#0E2130" }
                GradientStop { position: 1.0; color: "#0A1A27" }
            }
        }
        // Square upper corners: the panel hangs from the top of its space.
        Rectangle {
            x: 0
            width: parent.width
            height: Math.min(parent.height / 2, 22)
            color: "#0E2130"
            Rectangle { width: 1; height: parent.height; color: panel.border.color }
            Rectangle { width: 1; height: parent.height; anchors.right: parent.right; color: panel.border.color }
        }

        Item {
            id: leadingArea
            objectName: "appShellLeading"
            x: 0
            y: shell.titleTopOffset
            width: 66
            height: 58

            AbstractButton {
                id: backButton
                objectName: "backButton"
                visible: shell.showsBackButton
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 42
                height: 42
                focusPolicy: Qt.TabFocus
                Accessible.role: Accessible.Button
                Accessible.name: "Tilbake"
                ToolTip.text: "Tilbake" // fixed text
                ToolTip.visible: hovered
                ToolTip.delay: 600
                onClicked: shell.close()

                background: Rectangle {
                    radius: width / 2
                    color: backButton.pressed ? "#24465E" : (backButton.hovered ? "#1D3B50" : "#163044")
                    border.width: 1
                    border.color: "#2A4A5E"
                }
                contentItem: Item {
                    Canvas {
                        id: arrow
                        anchors.centerIn: parent
                        width: shell.iconSize
                        height: shell.iconSize
                        // The first paint request is lost while the canvas has no window yet.
                        onAvailableChanged: requestPaint()
                        onPaint: {
                            const ctx = getContext("2d")
                            ctx.reset()
                            ctx.scale(width / 24, height / 24)
                            ctx.fillStyle = shell.iconColor
                            ctx.path = "M20 11H7.83l5.59-5.59L12 4l-8 8 8 8 1.41-1.41L7.83 13H20v-2z"
                            ctx.fill()
                        }
                    }
                }
            }
        }

        PlainLabel {
            id: titleLabel
            objectName: "appShellTitle"
            text: shell.title
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            y: shell.titleTopOffset + (58 - height) / 2
            // The same room on both sides, so the title stays in the middle of the bar.
            width: Math.max(0, bar.width - 2 * Math.max(leadingArea.width, actionRow.width + 8))
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            color: shell.iconColor
            font.pixelSize: 24
            font.weight: 700
        }

        Row {
            id: actionRow
            objectName: "appShellActions"
            anchors.right: parent.right
            anchors.rightMargin: 8
            y: shell.titleTopOffset + (58 - height) / 2
            spacing: 4
        }
    }

    Item {
        id: bodyArea
        objectName: "appShellBody"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        anchors.leftMargin: shell.padBody ? 16 : 0
        anchors.rightMargin: shell.padBody ? 16 : 0
    }
}
