import QtQuick
import QtQuick.Controls
import VekRezed.Widgets

// The bottom bar of the job list and the job detail page: tools, courses, a large round "+" for a
// new job, messages (with the unread badge) and history, each pushed without a transition. While
// disabled it is drawn at 42 % opacity with faint icons and a grey "+", and takes no taps. The
// utility pages' bar is this bar with a current tab and tabs that replace the page shown.
Item {
    id: bar
    objectName: "mainBottomBar"
    property bool active: true
    // The key of the page shown ("tools", "courses", "messages", "history"; "" for none): its icon
    // is drawn brighter.
    property string currentTab: ""
    // true: a tab puts its page in place of the page shown; "+" always pushes the new-job form.
    property bool replacesPage: false

    readonly property color plusColor: "#63E3A7"
    readonly property color iconColor: Qt.rgba(1, 1, 1, bar.active ? 0.82 : 0.35)
    readonly property color currentIconColor: Qt.rgba(1, 1, 1, bar.active ? 0.96 : 0.35)

    function open(page, key) {
        if (bar.active)
            Navigator.pushBottomBarScreen(page, bar.replacesPage && key !== "newJob")
    }

    implicitHeight: 76
    opacity: active ? 1 : 0.42

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.bottomMargin: 10
        radius: 26
        color: Qt.rgba(0.06, 0.12, 0.17, 0.88)
        border.color: Qt.rgba(1, 1, 1, 0.08)

        Row {
            anchors.fill: parent
            Repeater {
                model: [
                    { key: "tools", icon: "handyman", tip: "Verktøy", page: "qrc:/VekRezed/Features/Tools/ToolsScreen.qml" },
                    { key: "courses", icon: "school", tip: "Kurs", page: "qrc:/VekRezed/Features/Tools/CoursesScreen.qml" },
                    { key: "newJob", icon: "add", tip: "Nytt oppdrag", page: "qrc:/VekRezed/Features/Jobs/NewJobScreen.qml" },
                    { key: "messages", icon: "", tip: "Meldinger", page: "qrc:/VekRezed/Features/Tools/DeviationsScreen.qml" },
                    { key: "history", icon: "history", tip: "Historikk", page: "qrc:/VekRezed/Features/Tools/HistoryScreen.qml" }
                ]
                delegate: Item {
                    id: tab
                    required property var modelData
                    readonly property color tabColor: modelData.key === bar.currentTab ? bar.currentIconColor
                                                                                        : bar.iconColor
                    width: parent.width / 5
                    height: parent.height

                    AbstractButton {
                        id: target
                        objectName: "bottomBar_" + modelData.key
                        anchors.centerIn: parent
                        width: modelData.key === "newJob" ? 66 : 48
                        height: width
                        enabled: bar.active
                        Accessible.name: modelData.tip
                        PlainToolTip {
                            text: modelData.tip
                            visible: target.hovered
                            delay: 600
                        }
                        onClicked: bar.open(modelData.page, modelData.key)

                        background: Rectangle {
                            radius: width / 2
                            color: modelData.key === "newJob" ? (bar.active ? bar.plusColor : "#5E6A70")
                                                              : (target.down ? Qt.rgba(1, 1, 1, 0.08) : "transparent")
                        }
                        contentItem: Item {
                            Icon {
                                visible: modelData.icon !== ""
                                anchors.centerIn: parent
                                name: modelData.icon
                                size: modelData.key === "newJob" ? 34 : 28
                                color: modelData.key === "newJob" ? "#062018" : tab.tabColor
                            }
                            UnreadMessagesIcon {
                                visible: modelData.key === "messages"
                                anchors.centerIn: parent
                                size: 28
                                color: tab.tabColor
                            }
                        }
                    }
                }
            }
        }
    }
}
