import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Tools

// The frame of the utility pages (tools, courses, messages, history, the generator): background,
// header with the back button "Tilbake" and the title, one scrolling list with the page's content,
// and the utility bottom bar below the list.
//
// A page is a UtilityScreen with its title, its tab and its content:
//
//     UtilityScreen {
//         objectName: "HistoryScreen"
//         title: "Historikk"
//         activeTab: UtilityTab.History
//
//         UtilitySectionCard { title: "Filter"; ... }
//         UtilityActionCard { title: "..."; subtitle: "..."; iconName: "link"; onClicked: ... }
//         Label { Layout.fillWidth: true; ... }
//     }
//
// - Every child declared inside the page goes into the list, top to bottom in that order (a
//   ColumnLayout at least 16 from the sides, at most 960 wide and centred, `spacing` apart, 12 by
//   default), from right below the header, with free room after the last one. The Utility* cards
//   fill the width themselves; a plain item that should sets Layout.fillWidth: true.
// - activeTab: UtilityTab.Tools, .Courses, .Deviations (messages) or .History; that tab's icon is
//   drawn brighter. Every tab tap, the active tab's too, puts a fresh page in place of this one;
//   "+" pushes the new-job form above it. The back button pops this page.
// - flickable: the list's Flickable, for a page that follows the scrolling (contentY, atYEnd,
//   contentHeight), e.g. to load more near the end.
// - route: the page's route, set by the window (the utility pages take no argument).
FocusScope {
    id: screen
    property var route
    property string title: ""
    property int activeTab: UtilityTab.Tools
    default property alias content: column.data
    property alias spacing: column.spacing
    readonly property alias flickable: list

    UtilityBackground {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        UtilityHeader {
            objectName: "utilityHeader"
            Layout.fillWidth: true
            title: screen.title
            onBackClicked: Navigator.pop()
        }

        Flickable {
            id: list
            objectName: "utilityList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: column.implicitHeight + 8 + 40
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                objectName: "utilityContent"
                // At most 960 wide, centred in a wider window.
                width: Math.min(list.width - 32, 960)
                x: (list.width - width) / 2
                y: 8
                spacing: 12
            }
        }

        UtilityBottomBar {
            Layout.fillWidth: true
            activeTab: screen.activeTab
        }
    }
}
