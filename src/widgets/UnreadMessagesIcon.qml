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
    }

    Canvas {
        id: bubble
        objectName: "unreadMessagesGlyph"
        anchors.fill: parent
        // The first paint request is lost while the canvas has no window yet.
        onAvailableChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.scale(width / 24, height / 24)
            ctx.fillStyle = icon.color
            ctx.fillRule = Qt.OddEvenFill
            ctx.path = "M21.99 4c0-1.1-.89-2-1.99-2H4c-1.1 0-2 .9-2 2v12c0 1.1.9 2 2 2h14l4 4-.01-18z"
                     + "M20 4v13.17L18.83 16H4V4h16z"
            ctx.fill()
        }
    }
    onColorChanged: bubble.requestPaint()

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
        Label {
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
