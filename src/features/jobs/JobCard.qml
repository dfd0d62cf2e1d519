import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Jobs

// One job of a list: the solo-work banner and its status pill (only with an active session), the
// title, the "Offline" chip, customer, project number, scheduled date and creator, the "Forlat"
// button (jobs the user was invited to) and a decorative arrow. A tap anywhere else opens the job.
AbstractButton {
    id: card

    property string title: ""
    property string customer: "-"
    property string projectNumber: "-"
    property string scheduledDate: "-"
    property string creator: "-"
    property bool offline: false
    property bool hasSession: false
    property string checkInText: ""
    property bool overdue: false
    property bool canLeave: false

    signal soloWorkTapped()
    signal leaveTapped()

    readonly property color textColor: "#F4FCFF"
    readonly property color mutedColor: Qt.rgba(1, 1, 1, 0.72)
    readonly property color amber: "#F1C75A"
    readonly property color darkBrown: "#3A2605"
    readonly property color leaveRed: "#FF7A8A"

    Accessible.role: Accessible.Button
    Accessible.name: title
    focusPolicy: Qt.TabFocus
    implicitHeight: content.implicitHeight + 40
    padding: 0

    background: Item {
        // A soft glow around the card.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: 25
            color: "transparent"
            border.width: 3
            border.color: Qt.rgba(0.36, 0.85, 0.95, card.hovered ? 0.12 : 0.06)
        }
        Rectangle {
            id: face
            anchors.fill: parent
            radius: 22
            border.width: 1
            border.color: Qt.rgba(0.75, 0.93, 1, card.down ? 0.34 : 0.18)
            clip: true
            gradient: Gradient {
                GradientStop { position: 0.0; color: card.down ? "#173450" : "#12283F" }
                GradientStop { position: 1.0; color: card.down ? "#0D2034" : "#0A1A2B" }
            }
        }
        GlowOrb {
            anchors.verticalCenter: parent.verticalCenter
            x: parent.width - width * 0.62
            width: 200
            height: 200
            color: "#3FD6E8"
            strength: 0.12
        }
    }

    contentItem: Item {
        implicitHeight: content.implicitHeight

        ColumnLayout {
            id: content
            x: 20
            y: 20
            width: card.width - 40 - arrow.width - 16
            spacing: 0

            // The solo-work banner: a tap goes to the checklist, not to the job.
            AbstractButton {
                id: soloBanner
                objectName: "soloWorkBanner"
                visible: card.hasSession
                Layout.fillWidth: true
                implicitHeight: 44
                Accessible.role: Accessible.Button
                Accessible.name: "Alenearbeid pågår"
                onClicked: card.soloWorkTapped()
                background: Rectangle {
                    radius: 14
                    color: card.amber
                    opacity: soloBanner.down ? 0.85 : 1
                }
                contentItem: RowLayout {
                    spacing: 10
                    Icon {
                        Layout.leftMargin: 12
                        name: "warning"
                        size: 22
                        color: card.darkBrown
                    }
                    PlainLabel {
                        Layout.fillWidth: true
                        text: "Alenearbeid pågår"
                        textFormat: Text.PlainText
                        color: card.darkBrown
                        font.pixelSize: 15
                        font.weight: Font.ExtraBold
                        elide: Text.ElideRight
                    }
                    Icon {
                        Layout.rightMargin: 12
                        name: "arrow_forward"
                        size: 20
                        color: card.darkBrown
                    }
                }
            }

            Rectangle {
                id: pill
                objectName: "soloWorkStatusPill"
                visible: card.hasSession && card.checkInText !== ""
                Layout.topMargin: 10
                implicitWidth: pillRow.implicitWidth + 24
                implicitHeight: 30
                radius: 15
                color: card.overdue ? "#4C1E24" : "#18432B"
                border.width: 1
                border.color: card.overdue ? "#FF7A7A" : "#67E89C"
                Row {
                    id: pillRow
                    anchors.centerIn: parent
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: card.overdue ? "warning" : "check"
                        size: 16
                        color: pill.border.color
                    }
                    PlainLabel {
                        objectName: "soloWorkStatusText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.checkInText
                        textFormat: Text.PlainText
                        color: card.textColor
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                }
            }

            Item {
                visible: card.hasSession
                implicitHeight: 14
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Icon {
                    name: "handyman"
                    size: 24
                    color: "#83F2D0"
                }
                PlainLabel {
                    objectName: "jobCardTitle"
                    Layout.fillWidth: true
                    text: card.title
                    textFormat: Text.PlainText
                    color: card.textColor
                    font.pixelSize: 21
                    font.weight: Font.ExtraBold
                    elide: Text.ElideRight
                }
            }

            Rectangle {
                objectName: "offlineChip"
                visible: card.offline
                Layout.topMargin: 10
                implicitWidth: chipRow.implicitWidth + 22
                implicitHeight: 26
                radius: 13
                color: "#153E2F"
                border.width: 1
                border.color: "#72F0A8"
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 7
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: "#9BF7C4"
                    }
                    PlainLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Offline"
                        textFormat: Text.PlainText
                        color: "#C9FBDD"
                        font.pixelSize: 12
                        font.weight: Font.Bold
                    }
                }
            }

            GridLayout {
                Layout.fillWidth: true
                Layout.topMargin: 12
                columns: 2
                columnSpacing: 16
                rowSpacing: 8
                JobInfoLine { objectName: "infoCustomer"; Layout.fillWidth: true; Layout.preferredWidth: 1; icon: "business"; text: card.customer }
                JobInfoLine { objectName: "infoProjectNumber"; Layout.fillWidth: true; Layout.preferredWidth: 1; icon: "badge"; text: card.projectNumber }
                JobInfoLine { objectName: "infoScheduledDate"; Layout.fillWidth: true; Layout.preferredWidth: 1; icon: "event"; text: card.scheduledDate }
                JobInfoLine { objectName: "infoCreator"; Layout.fillWidth: true; Layout.preferredWidth: 1; icon: "person"; text: card.creator }
            }

            // "Forlat": leaves the job after a question; does not open it.
            AbstractButton {
                id: leaveButton
                objectName: "leaveJobButton"
                visible: card.canLeave
                Layout.topMargin: 12
                implicitWidth: leaveRow.implicitWidth + 28
                implicitHeight: 38
                text: "Forlat"
                Accessible.role: Accessible.Button
                Accessible.name: text
                onClicked: card.leaveTapped()
                background: Rectangle {
                    radius: 19
                    color: leaveButton.down ? Qt.rgba(1, 0.48, 0.54, 0.16) : "transparent"
                    border.width: 1.5
                    border.color: card.leaveRed
                }
                contentItem: Item {
                    Row {
                        id: leaveRow
                        anchors.centerIn: parent
                        spacing: 8
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "logout"
                            size: 18
                            color: card.leaveRed
                        }
                        PlainLabel {
                            anchors.verticalCenter: parent.verticalCenter
                            text: leaveButton.text
                            textFormat: Text.PlainText
                            color: card.leaveRed
                            font.pixelSize: 14
                            font.weight: Font.Bold
                        }
                    }
                }
            }
        }

        // Decoration: a glossy round arrow without an action of its own.
        Item {
            id: arrow
            width: 76
            height: 76
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.28)
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "#4FE3D0" }
                    GradientStop { position: 1.0; color: "#1F7FA8" }
                }
            }
            Rectangle {
                x: 12
                y: 7
                width: parent.width - 24
                height: parent.height * 0.42
                radius: height / 2
                color: Qt.rgba(1, 1, 1, 0.18)
            }
            Icon {
                anchors.centerIn: parent
                name: "arrow_forward"
                size: 34
                color: "#04222A"
            }
        }
    }
}
