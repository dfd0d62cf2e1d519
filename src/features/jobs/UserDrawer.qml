import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Jobs

// The job list's side drawer: who is signed in and in which role, e-mail, BU code and product
// group, the password card with "Bytt", "Admin" for administrators and "Logg ut".
Drawer {
    id: drawer
    objectName: "userDrawer"
    property JobsScreenState screenState
    signal changePasswordRequested()
    property bool adminRequested: false

    onClosed: {
        if (adminRequested && screenState) {
            adminRequested = false
            screenState.openAdmin()
        }
    }

    readonly property color textColor: "#F4FCFF"
    readonly property color captionColor: "#8FA3B3"
    readonly property color cardColor: Qt.rgba(1, 1, 1, 0.05)

    edge: Qt.LeftEdge
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }
    width: 304
    height: parent ? parent.height : 0

    background: Item {
        clip: true
        Rectangle {
            // Rounded on the right only: the left corners run past the edge.
            anchors.fill: parent
            anchors.leftMargin: -28
            radius: 28
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#14203A" }
                GradientStop { position: 1.0; color: "#111A28" }
            }
        }
        GlowOrb { x: -90; y: -70; width: 260; height: 260; color: "#33E0C2"; strength: 0.16 }
        GlowOrb { x: 120; y: drawer.height - 220; width: 280; height: 280; color: "#3B82F6"; strength: 0.12 }
    }

    component InfoCard: Rectangle {
        id: info
        property string caption: ""
        property string value: ""
        Layout.fillWidth: true
        implicitHeight: infoColumn.implicitHeight + 24
        radius: 16
        color: drawer.cardColor
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
        Column {
            id: infoColumn
            x: 14
            y: 12
            width: parent.width - 28
            spacing: 3
            PlainLabel {
                text: info.caption
                textFormat: Text.PlainText
                color: drawer.captionColor
                font.pixelSize: 12
            }
            PlainLabel {
                objectName: info.objectName + "Value"
                width: parent.width
                text: info.value
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: drawer.textColor
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 24
        anchors.bottomMargin: 20
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 8
            spacing: 14
            Rectangle {
                implicitWidth: 54
                implicitHeight: 54
                radius: 27
                color: "#E6F7F4"
                PlainLabel {
                    objectName: "drawerInitials"
                    anchors.centerIn: parent
                    text: drawer.screenState ? drawer.screenState.drawerInitials : ""
                    textFormat: Text.PlainText
                    color: "#08202A"
                    font.pixelSize: 19
                    font.weight: Font.ExtraBold
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                PlainLabel {
                    objectName: "drawerName"
                    Layout.fillWidth: true
                    text: drawer.screenState ? drawer.screenState.drawerName : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: drawer.textColor
                    font.pixelSize: 20
                    font.weight: Font.ExtraBold
                }
                PlainLabel {
                    objectName: "drawerRole"
                    Layout.fillWidth: true
                    text: drawer.screenState ? drawer.screenState.drawerRole : ""
                    textFormat: Text.PlainText
                    color: "#83F2D0"
                    font.pixelSize: 14
                }
            }
        }

        InfoCard { objectName: "drawerEmail"; caption: "E-post"; value: drawer.screenState ? drawer.screenState.drawerEmail : "" }
        InfoCard { objectName: "drawerBuCode"; caption: "BU Code"; value: drawer.screenState ? drawer.screenState.drawerBuCode : "" }
        InfoCard { objectName: "drawerProductGroup"; caption: "Product Group"; value: drawer.screenState ? drawer.screenState.drawerProductGroup : "" }

        Rectangle {
            objectName: "drawerPasswordCard"
            Layout.fillWidth: true
            implicitHeight: passwordRow.implicitHeight + 24
            radius: 16
            color: drawer.cardColor
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.08)
            RowLayout {
                id: passwordRow
                x: 14
                y: 12
                width: parent.width - 28
                spacing: 10
                Column {
                    Layout.fillWidth: true
                    spacing: 3
                    PlainLabel {
                        text: "Passord"
                        textFormat: Text.PlainText
                        color: drawer.captionColor
                        font.pixelSize: 12
                    }
                    PlainLabel {
                        objectName: "drawerPassword"
                        width: parent.width
                        text: drawer.screenState ? drawer.screenState.maskedPassword : ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: drawer.textColor
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                }
                Button {
                    objectName: "changePasswordButton"
                    text: "Bytt"
                    highlighted: true
                    Accessible.name: text
                    font.capitalization: Font.MixedCase
                    onClicked: drawer.changePasswordRequested()
                }
            }
        }

        Button {
            objectName: "adminButton"
            visible: drawer.screenState ? drawer.screenState.canOpenAdmin : false
            Layout.fillWidth: true
            text: "Admin"
            flat: true
            Accessible.name: text
            font.capitalization: Font.MixedCase
            background: Rectangle {
                radius: 20
                color: "transparent"
                border.width: 1
                border.color: Theme.primary
            }
            // The admin page opens once the drawer is shut: a drawer still closing while its page
            // leaves the screen would stay open under the next page.
            onClicked: {
                drawer.adminRequested = true
                drawer.close()
            }
        }

        Item { Layout.fillHeight: true }

        Button {
            id: logoutButton
            objectName: "logoutButton"
            Layout.fillWidth: true
            text: "Logg ut"
            flat: true
            Accessible.name: text
            font.capitalization: Font.MixedCase
            Material.foreground: "#FF7A7A"
            background: Rectangle {
                radius: 20
                color: logoutButton.down ? Qt.rgba(1, 0.48, 0.48, 0.12) : "transparent"
                border.width: 1
                border.color: "#FF7A7A"
            }
            onClicked: {
                drawer.close()
                drawer.screenState.logout()
            }
        }
    }
}
