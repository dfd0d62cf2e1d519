import QtQuick
import QtQuick.Controls
import VekRezed.Features.Jobs

// Hosts the job detail page's offline section with the Job of its route, as the page places it.
Page {
    objectName: "OfflineSectionProbe"
    property var route
    background: Rectangle { color: "#071118" }

    OfflineControlSection {
        objectName: "probedSection"
        x: 16
        y: 16
        width: parent.width - 32
        job: route ? route.argument : undefined
    }
}
