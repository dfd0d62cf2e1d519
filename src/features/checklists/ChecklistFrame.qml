import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// The frame of a work-permit checklist page: "Sjekkliste" in the bar, then one scrolling column
// with the checklist's name, the display name of this entry, the page's sections and, at the end,
// the page's buttons or, for an approved entry, its locked banner. Leaving by the back button
// hands nothing back, so the caller keeps the entry as it was.
AppShell {
    id: frame
    title: "Sjekkliste"
    padBody: true

    // The user dropped the job's kept edits on the card, and with them what this page shows. The
    // frame then closes the page with nothing; a page that decides itself when it closes
    // (closeAllowed false) is told instead and closes through its own guard.
    signal keptEditsDropped()
    // Dropped while another page lay over this one: it closes once it is the current page again.
    property bool closeOnReturn: false

    function closeAfterDrop() {
        if (Navigator.current === frame.route)
            Navigator.pop()
        else
            frame.closeOnReturn = true
    }

    Connections {
        target: Navigator
        enabled: frame.closeOnReturn
        function onStackChanged() {
            if (Navigator.current !== frame.route)
                return
            frame.closeOnReturn = false
            Qt.callLater(frame.closeAfterDrop)
        }
    }

    // The route the page was opened with (Navigator).
    property var route
    property string heading: ""
    property string displayName: ""
    // The sections, in order.
    default property alias sections: sectionColumn.data
    // Shown below the sections: the buttons, or the banner of an approved entry.
    property alias footer: footerArea.data

    readonly property color headingColor: "#F4FCFF"

    Flickable {
        id: scroller
        objectName: "checklistScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            width: scroller.width
            spacing: 16

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                PlainLabel {
                    objectName: "checklistHeading"
                    text: frame.heading
                    textFormat: Text.PlainText
                    color: frame.headingColor
                    font.pixelSize: 26
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                PlainLabel {
                    objectName: "checklistDisplayName"
                    text: frame.displayName
                    textFormat: Text.PlainText
                    color: Theme.onSurfaceVariant
                    font.pixelSize: 15
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }

            // The job's kept edits met newer work elsewhere, or the server refused them: send them
            // or drop them. Sent (or tried once more), the page stays as it is, and what it shows
            // goes back through its own buttons, over the job's state as it is after the choice.
            // Dropped, what it shows goes too: the page closes with nothing (once the choice's own
            // code has returned), and its caller opens it again on the job's state as it is then.
            KeptConflictCard {
                routeArgument: frame.route ? frame.route.argument : undefined
                Layout.fillWidth: true
                onDropped: {
                    if (frame.closeAllowed)
                        Qt.callLater(frame.closeAfterDrop)
                    else
                        frame.keptEditsDropped()
                }
            }

            ColumnLayout {
                id: sectionColumn
                Layout.fillWidth: true
                spacing: 16
            }

            ColumnLayout {
                id: footerArea
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                spacing: 12
            }
        }
    }
}
