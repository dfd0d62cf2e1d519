import QtQuick
import VekRezed.Widgets

// A bare page that shows one unread-messages icon.
Item {
    objectName: "IconProbe"
    property var route

    UnreadMessagesIcon {
        objectName: "icon"
        x: 100
        y: 100
        size: 28
        color: "#F4FCFF"
    }
}
