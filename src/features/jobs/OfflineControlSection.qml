import QtQuick
import VekRezed.Widgets

// The job detail page's offline section (take offline, sync, remove). Stand-in until built.
Item {
    id: section
    objectName: "offlineControlSection"
    // The page's Job.
    property var job
    implicitHeight: 0
}
