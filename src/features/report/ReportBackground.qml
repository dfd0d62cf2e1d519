import QtQuick
import VekRezed.Widgets

// The dark background of the report menu and the risk report: a vertical gradient with a teal glow
// near the top right and a blue one at the lower left.
Rectangle {
    gradient: Gradient {
        GradientStop { position: 0.0; color: "#0C1D2A" }
        GradientStop { position: 0.55; color: "#08141E" }
        GradientStop { position: 1.0; color: "#050D14" }
    }
    GlowCircle {
        diameter: 460
        x: parent.width - diameter * 0.7
        y: -diameter * 0.4
        glow: Qt.rgba(0.30, 0.85, 0.75, 0.20)
    }
    GlowCircle {
        diameter: 520
        x: -diameter * 0.45
        y: parent.height - diameter * 0.6
        glow: Qt.rgba(0.30, 0.55, 1.0, 0.18)
    }
}
