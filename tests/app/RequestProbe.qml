import QtQuick
import QtQuick.Controls
import VekRezedTest

// A page whose state has a request under way.
Page {
    objectName: "RequestProbe"
    property var route
    RequestProbeState { id: probeState; objectName: "probeState" }
    Component.onCompleted: probeState.load()
}
