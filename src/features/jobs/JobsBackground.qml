import QtQuick
import VekRezed.Features.Jobs

// The job list's backdrop: a dark vertical gradient, three large soft glows and a layer of faint
// dots. Decoration only; it takes no input.
Item {
    id: background
    objectName: "jobsBackground"

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#08121C" }
            GradientStop { position: 0.5; color: "#051018" }
            GradientStop { position: 1.0; color: "#07131D" }
        }
    }
    GlowOrb {
        x: -width * 0.35
        y: -height * 0.25
        width: 420
        height: 420
        color: "#33E0C2"
        strength: 0.14
    }
    GlowOrb {
        x: background.width - width * 0.6
        y: background.height * 0.28
        width: 380
        height: 380
        color: "#3B82F6"
        strength: 0.10
    }
    GlowOrb {
        x: background.width * 0.2
        y: background.height - height * 0.55
        width: 460
        height: 460
        color: "#2DD4BF"
        strength: 0.08
    }
    StarDust {
        anchors.fill: parent
        enabled: false
    }
}
