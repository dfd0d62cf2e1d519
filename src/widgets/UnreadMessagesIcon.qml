import QtQuick
import QtQuick.Controls
import VekRezed.Widgets

// The messages icon of the bottom bars: an outlined speech bubble with a red badge that shows the
// process-wide number of unread messages.
Item {
    id: icon
    property color color: "#F4FCFF"
    property real size: 28
    readonly property alias count: iconState.count
    readonly property alias badgeText: iconState.badgeText

    implicitWidth: size
    implicitHeight: size

    UnreadMessagesIconState {
        id: iconState
        // Effective visibility: false while the icon or anything above it is hidden.
        shown: icon.visible
    }

    Icon {
        objectName: "unreadMessagesGlyph"
        anchors.fill: parent
        name: "chat_bubble_outline"
        oddEvenFill: true
        color: icon.color
    }

    // Over the icon's top-right corner and not clipped: 6 above the top, 8 beyond the right edge.
    Item {
        id: badge
        objectName: "unreadBadge"
        visible: iconState.badgeVisible
        width: Math.max(18, badgeLabel.implicitWidth + 8)
        height: 18
        x: icon.width + 8 - width
        y: -6

        Rectangle {
            // A soft red glow.
            anchors.centerIn: parent
            width: parent.width + 6
            height: parent.height + 6
            radius: height / 2
            color: "#D84A4A"
            opacity: 0.28
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: "#D84A4A"
            border.width: 1.5
            border.color: "#122243"
        }
        PlainLabel {
            id: badgeLabel
            objectName: "unreadBadgeText"
            anchors.centerIn: parent
            text: iconState.badgeText
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 10
            font.weight: Font.ExtraBold
        }
    }
}
