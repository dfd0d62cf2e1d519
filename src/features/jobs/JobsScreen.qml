import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Jobs

// "/jobs": the signed-in user's job list (top bar with avatar, search and refresh; the unread
// banner; the job cards; the bottom bar; the user drawer), or, while nobody is signed in, the
// projects held offline on this device.
Item {
    id: page
    objectName: "JobsScreen"
    property var route

    readonly property color pageColor: "#07131D"
    readonly property color refreshColor: "#83F2D0"
    readonly property color textColor: "#F4FCFF"

    JobsScreenState {
        id: jobsState
        objectName: "jobsState"
    }

    Rectangle {
        anchors.fill: parent
        color: page.pageColor
    }
    JobsBackground {
        anchors.fill: parent
    }

    Loader {
        id: content
        objectName: "jobsContent"
        anchors.fill: parent
        sourceComponent: jobsState.signedIn ? jobListPage : offlinePage
    }

    Component {
        id: offlinePage
        OfflineProjectsView {
            screenState: jobsState
        }
    }

    Component {
        id: jobListPage

        Item {
            id: listPage
            // Signing out waits for the last saves; nothing new starts meanwhile.
            enabled: !jobsState.leaving

            UserDrawer {
                id: drawer
                screenState: jobsState
                // Only the page on top may be swiped open.
                interactive: page.StackView.status === StackView.Active
                onChangePasswordRequested: {
                    drawer.close()
                    if (!jobsState.changingPassword)
                        passwordDialog.openFresh()
                }
            }

            ChangePasswordDialog {
                id: passwordDialog
                screenState: jobsState
            }

            LeaveJobDialog {
                id: leaveDialog
                onAnswered: (confirmed, row) => {
                    if (confirmed)
                        jobsState.confirmLeave()
                }
            }

            // Top bar, banner and list are one pull-to-refresh area: a pull down on the bars, or
            // past the top of the list, shows the indicator and reloads when let go far enough down.
            readonly property real pullDistance: Math.max(-jobList.verticalOvershoot,
                                                          barsPull.active ? barsPull.activeTranslation.y : 0)

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                ColumnLayout {
                    objectName: "pullBars"
                    Layout.fillWidth: true
                    spacing: 0

                    DragHandler {
                        id: barsPull
                        target: null
                        xAxis.enabled: false
                        property bool pulled: false
                        onActiveTranslationChanged: if (active && activeTranslation.y > 80) pulled = true
                        onActiveChanged: {
                            if (!active && pulled) {
                                pulled = false
                                jobsState.refresh()
                            }
                        }
                    }

                    // The top bar: avatar (opens the drawer), search and refresh.
                    RowLayout {
                        objectName: "topControlBar"
                        Layout.fillWidth: true
                        Layout.leftMargin: 14
                        Layout.rightMargin: 14
                        Layout.topMargin: 12
                        Layout.bottomMargin: 10
                        spacing: 12

                        AbstractButton {
                            id: avatar
                            objectName: "avatarButton"
                            implicitWidth: 42
                            implicitHeight: 42
                            Accessible.role: Accessible.Button
                            Accessible.name: "Åpne meny"
                            ToolTip.text: "Åpne meny" // fixed text
                            ToolTip.visible: hovered
                            ToolTip.delay: 600
                            onClicked: drawer.open()
                            background: Rectangle {
                                radius: 21
                                color: avatar.down ? "#C9ECE6" : "#E6F7F4"
                            }
                            contentItem: PlainLabel {
                                objectName: "avatarLabel"
                                text: jobsState.avatarLabel
                                textFormat: Text.PlainText
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                color: "#08202A"
                                font.pixelSize: 16
                                font.weight: Font.ExtraBold
                            }
                        }

                        TextField {
                            id: searchField
                            objectName: "searchField"
                            Layout.fillWidth: true
                            Layout.preferredHeight: 46
                            placeholderText: "Søk..."
                            Accessible.name: placeholderText
                            selectByMouse: true
                            leftPadding: 46
                            verticalAlignment: TextInput.AlignVCenter
                            color: page.textColor
                            text: jobsState.searchText
                            onTextChanged: jobsState.searchText = text
                            background: Rectangle {
                                radius: 23
                                color: "#0F2131"
                                border.width: searchField.activeFocus ? 1 : 0
                                border.color: Qt.rgba(0.51, 0.95, 0.82, 0.5)
                                Icon {
                                    x: 14
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "search"
                                    size: 22
                                    color: Qt.rgba(1, 1, 1, 0.6)
                                }
                            }
                        }

                        AbstractButton {
                            id: refreshButton
                            objectName: "refreshButton"
                            implicitWidth: 44
                            implicitHeight: 44
                            Accessible.role: Accessible.Button
                            Accessible.name: "Oppdater"
                            ToolTip.text: "Oppdater" // fixed text
                            ToolTip.visible: hovered
                            ToolTip.delay: 600
                            onClicked: jobsState.refresh()
                            background: Rectangle {
                                radius: 22
                                color: refreshButton.down ? Qt.rgba(1, 1, 1, 0.12) : (refreshButton.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent")
                            }
                            contentItem: Item {
                                Icon {
                                    anchors.centerIn: parent
                                    name: "refresh"
                                    size: 26
                                    color: page.textColor
                                }
                            }
                        }
                    }

                    // The unread banner: fades in and out over 220 ms; a new count fades in anew.
                    Item {
                        id: bannerArea
                        objectName: "unreadBannerArea"
                        Layout.fillWidth: true
                        Layout.preferredHeight: shownCount > 0 ? banner.height + 10 : 0
                        readonly property int count: jobsState.unreadCount
                        property int shownCount: 0

                        Component.onCompleted: shownCount = count
                        onCountChanged: {
                            if (count > 0) {
                                fadeOut.stop()
                                shownCount = count
                                banner.opacity = 0
                                fadeIn.restart()
                            } else if (shownCount > 0) {
                                fadeIn.stop()
                                fadeOut.restart()
                            }
                        }
                        NumberAnimation {
                            id: fadeIn
                            target: banner
                            property: "opacity"
                            to: 1
                            duration: 220 * Theme.motionScale
                            easing.type: Easing.OutCubic
                        }
                        SequentialAnimation {
                            id: fadeOut
                            NumberAnimation {
                                target: banner
                                property: "opacity"
                                to: 0
                                duration: 220 * Theme.motionScale
                                easing.type: Easing.InCubic
                            }
                            ScriptAction { script: bannerArea.shownCount = 0 }
                        }

                        AbstractButton {
                            id: banner
                            objectName: "unreadBanner"
                            visible: bannerArea.shownCount > 0
                            x: 14
                            width: parent.width - 28
                            height: 50
                            text: jobsState.bannerText(bannerArea.shownCount)
                            Accessible.role: Accessible.Button
                            Accessible.name: text
                            onClicked: Navigator.pushBottomBarScreen("qrc:/VekRezed/Features/Tools/DeviationsScreen.qml")
                            background: Item {
                                Rectangle {
                                    anchors.fill: parent
                                    anchors.margins: -4
                                    radius: 20
                                    color: "#FF9F43"
                                    opacity: 0.16
                                }
                                Rectangle {
                                    anchors.fill: parent
                                    radius: 16
                                    color: Qt.rgba(1, 0.624, 0.263, 0.96)
                                    border.width: 1
                                    border.color: "#FFC48A"
                                }
                            }
                            contentItem: RowLayout {
                                spacing: 10
                                Icon {
                                    Layout.leftMargin: 14
                                    name: "mark_email_unread"
                                    size: 22
                                    color: "#3A1D02"
                                }
                                PlainLabel {
                                    objectName: "unreadBannerText"
                                    Layout.fillWidth: true
                                    text: banner.text
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: "#3A1D02"
                                    font.pixelSize: 15
                                    font.weight: Font.ExtraBold
                                }
                                Icon {
                                    Layout.rightMargin: 14
                                    name: "arrow_forward"
                                    size: 20
                                    color: "#3A1D02"
                                }
                            }
                        }
                    }

                }

                // The list area.
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    ListView {
                        id: jobList
                        objectName: "jobList"
                        anchors.fill: parent
                        clip: true
                        topMargin: 8
                        bottomMargin: 130
                        spacing: 16
                        flickableDirection: Flickable.VerticalFlick
                        boundsBehavior: Flickable.DragAndOvershootBounds
                        // Bound for good: a list being read again stays, hidden only while
                        // the area shows its progress or a message.
                        model: jobsState.jobs
                        visible: jobsState.listState === "list"
                        Accessible.role: Accessible.List
                        Accessible.name: "Oppdrag"
                        ScrollBar.vertical: ScrollBar {}

                        // A pull past the top of the list reloads when released.
                        property bool pulled: false
                        onVerticalOvershootChanged: if (dragging && verticalOvershoot < -80) pulled = true
                        onDraggingChanged: {
                            if (!dragging && pulled) {
                                pulled = false
                                jobsState.refresh()
                            }
                        }

                        header: Item {
                            width: jobList.width
                            height: jobsState.showsFallbackBanner ? fallbackBanner.height + 16 : 0
                            Rectangle {
                                id: fallbackBanner
                                objectName: "offlineFallbackBanner"
                                visible: jobsState.showsFallbackBanner
                                x: 14
                                width: parent.width - 28
                                height: fallbackRow.implicitHeight + 24
                                radius: 16
                                color: "#153E2F"
                                border.width: 1
                                border.color: "#72F0A8"
                                RowLayout {
                                    id: fallbackRow
                                    x: 14
                                    y: 12
                                    width: parent.width - 28
                                    spacing: 10
                                    Icon {
                                        name: "cloud_off"
                                        size: 22
                                        oddEvenFill: true
                                        color: "#9BF7C4"
                                    }
                                    PlainLabel {
                                        objectName: "offlineFallbackText"
                                        Layout.fillWidth: true
                                        text: "Viser lokale offline-prosjekter fordi enheten er uten dekning."
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        color: "#D8FCE8"
                                        font.pixelSize: 14
                                        font.weight: Font.DemiBold
                                    }
                                }
                            }
                        }

                        delegate: JobCard {
                            id: cardDelegate
                            required property int index
                            required title
                            required customer
                            required projectNumber
                            required scheduledDate
                            required creator
                            required offline
                            required hasSession
                            required checkInText
                            required overdue
                            required canLeave
                            objectName: "jobCard_" + index
                            x: 14
                            width: jobList.width - 28
                            onClicked: jobsState.openJob(index)
                            onSoloWorkTapped: jobsState.openSoloWork(index)
                            onLeaveTapped: leaveDialog.ask(jobsState.prepareLeave(index), index)
                        }
                    }

                    Rectangle {
                        objectName: "pullIndicator"
                        // Also while a list on screen is read again.
                        visible: listPage.pullDistance > 8 || jobsState.reloadingList
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: Math.max(jobsState.reloadingList ? 12 : 0, Math.min(60, listPage.pullDistance / 2))
                        width: 40
                        height: 40
                        radius: 20
                        color: "#0F2131"
                        BusyIndicator {
                            anchors.fill: parent
                            anchors.margins: 4
                            running: parent.visible
                            Material.accent: page.refreshColor
                        }
                    }

                    BusyIndicator {
                        objectName: "jobsProgress"
                        anchors.centerIn: parent
                        anchors.verticalCenterOffset: -65
                        visible: jobsState.listState === "loading"
                        running: visible
                        Material.accent: page.refreshColor
                    }

                    JobsMessage {
                        objectName: "jobsMessage"
                        anchors.fill: parent
                        visible: jobsState.listState !== "list" && jobsState.listState !== "loading"
                        title: jobsState.messageTitle
                        text: jobsState.messageText
                        buttonLabel: jobsState.messageButton
                        onActivated: jobsState.messageAction()
                    }
                }
            }

            MainBottomBar {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                active: true
            }
        }
    }
}
