import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Jobs

// "/jobs" while nobody is signed in: the projects whose offline pack lies on this device, each
// opening its job page without the server, and the way back to the sign-in page.
Item {
    id: view
    objectName: "offlineProjectsView"
    property JobsScreenState screenState

    readonly property color refreshColor: "#83F2D0"
    readonly property string offlineState: screenState ? screenState.offlineState : "loading"

    BusyIndicator {
        objectName: "offlineProgress"
        anchors.centerIn: parent
        visible: view.offlineState === "loading"
        running: visible
        Material.accent: view.refreshColor
    }

    ListView {
        id: projectList
        objectName: "offlineProjectList"
        anchors.fill: parent
        visible: view.offlineState !== "loading"
        clip: true
        topMargin: 18
        bottomMargin: 24
        spacing: 16
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        model: view.offlineState === "list" ? view.screenState.offlineJobs : null
        Accessible.role: Accessible.List
        Accessible.name: "Offline-prosjekter"
        ScrollBar.vertical: ScrollBar {}

        property bool pulled: false
        onVerticalOvershootChanged: if (dragging && verticalOvershoot < -80) pulled = true
        onDraggingChanged: {
            if (!dragging && pulled) {
                pulled = false
                view.screenState.refreshOffline()
            }
        }

        header: Column {
            width: projectList.width
            spacing: 0

            RowLayout {
                x: 14
                width: parent.width - 28
                spacing: 12

                AbstractButton {
                    id: backButton
                    objectName: "offlineBackButton"
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 44
                    implicitHeight: 44
                    Accessible.role: Accessible.Button
                    Accessible.name: "Tilbake til innlogging"
                    ToolTip.text: "Tilbake til innlogging" // fixed text
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    onClicked: view.screenState.backToLogin()
                    background: Rectangle {
                        radius: 22
                        color: backButton.down ? Qt.rgba(1, 1, 1, 0.12) : (backButton.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent")
                    }
                    contentItem: Item {
                        Icon {
                            anchors.centerIn: parent
                            name: "arrow_back"
                            size: 24
                            color: "#F4FCFF"
                        }
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    PlainLabel {
                        objectName: "offlineTitle"
                        Layout.fillWidth: true
                        text: "Offline-prosjekter"
                        textFormat: Text.PlainText
                        color: "#F4FCFF"
                        font.pixelSize: 30
                        font.weight: Font.ExtraBold
                    }
                    PlainLabel {
                        Layout.fillWidth: true
                        text: "Åpne prosjekter som allerede er lastet ned på denne enheten."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.pixelSize: 15
                    }
                }
            }

            Item { width: 1; height: 18 }

            JobsMessage {
                objectName: "offlineMessage"
                visible: view.offlineState === "error" || view.offlineState === "empty"
                width: parent.width
                height: visible ? implicitCardHeight + 40 : 0
                readonly property real implicitCardHeight: 200
                title: view.offlineState === "error" ? "Kunne ikke lese offline-prosjekter" : "Ingen offline-prosjekter"
                text: view.offlineState === "error" ? "Prøv å oppdatere listen igjen."
                                                    : "Last ned et prosjekt for offline bruk før du åpner det her."
                buttonLabel: view.offlineState === "error" ? "Oppdater" : "Til innlogging"
                onActivated: {
                    if (view.offlineState === "error")
                        view.screenState.refreshOffline()
                    else
                        view.screenState.backToLogin()
                }
            }
        }

        delegate: JobCard {
            required property int index
            required title
            required customer
            required projectNumber
            required scheduledDate
            required creator
            required offline
            objectName: "offlineCard_" + index
            x: 14
            width: projectList.width - 28
            onClicked: view.screenState.openOfflineJob(index)
        }
    }
}
