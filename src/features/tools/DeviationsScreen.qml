import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Tools

// The messages page: feedback to the administrators, the user's solo-work monitorings with the
// "Alt bra" check-in, and the messages sent to the user (marked as read when the page opens).
UtilityScreen {
    id: page
    objectName: "DeviationsScreen"
    title: "Meldinger"
    activeTab: UtilityTab.Deviations

    DeviationsScreenState {
        id: screenState
        objectName: "deviationsState"
    }

    readonly property bool ready: screenState.status === "ready"

    BusyIndicator {
        objectName: "messagesProgress"
        visible: screenState.status === "loading"
        running: visible
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 48
    }

    UtilityCard {
        objectName: "messagesFailedCard"
        visible: screenState.status === "failed"
        title: "Kunne ikke hente meldinger"
        subtitle: "Prøv igjen om litt, eller oppdater siden på nytt."
    }

    FeedbackPanel {
        objectName: "feedbackPanel"
        visible: page.ready
        screenState: screenState
    }

    RoundButton {
        objectName: "refreshButton"
        visible: page.ready
        Layout.alignment: Qt.AlignRight
        flat: true
        Accessible.name: "Oppdater"
        ToolTip.text: "Oppdater" // fixed text
        ToolTip.visible: hovered
        ToolTip.delay: 600
        onClicked: screenState.reload()
        contentItem: Item {
            implicitWidth: 24
            implicitHeight: 24
            Icon { anchors.centerIn: parent; name: "refresh"; size: 24; color: "#F4FCFF" }
        }
    }

    ColumnLayout {
        objectName: "soloWorkList"
        visible: page.ready && screenState.sessions.length > 0
        Layout.fillWidth: true
        spacing: 12
        Accessible.role: Accessible.List
        Accessible.name: "Alenearbeid"
        Repeater {
            model: page.ready ? screenState.sessions : []
            delegate: SoloWorkStatusCard {
                required property var modelData
                required property int index
                objectName: "soloWorkCard_" + index
                view: modelData
                running: screenState.runningActions.indexOf("session:" + modelData.id) >= 0
                onCheckInClicked: screenState.checkIn(index)
            }
        }
    }

    ColumnLayout {
        objectName: "messageList"
        visible: page.ready && screenState.messages.length > 0
        Layout.fillWidth: true
        spacing: 12
        Accessible.role: Accessible.List
        Accessible.name: "Meldinger"
        Repeater {
            model: page.ready ? screenState.messages : []
            delegate: UserMessageCard {
                required property var modelData
                required property int index
                objectName: "messageCard_" + index
                view: modelData
                running: screenState.runningActions.indexOf("message:" + modelData.id) >= 0
                onLinkClicked: screenState.openLink(index)
                onMarkAsReadClicked: screenState.markAsRead(index)
            }
        }
    }
}
