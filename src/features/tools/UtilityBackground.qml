import QtQuick
import VekRezed.Widgets

// The utility pages' backdrop: a dark vertical gradient with two large soft glows. Decoration only.
Rectangle {
    objectName: "utilityBackground"
    gradient: Gradient {
        GradientStop { position: 0.0; color: "#0A1824" }
        GradientStop { position: 0.5; color: "#061119" }
        GradientStop { position: 1.0; color: "#050C13" }
    }
    GlowCircle {
        diameter: 520
        x: -diameter * 0.35
        y: -diameter * 0.3
        glow: Qt.rgba(0.20, 0.88, 0.76, 0.16)
    }
    GlowCircle {
        diameter: 560
        x: parent.width - diameter * 0.6
        y: parent.height - diameter * 0.55
        glow: Qt.rgba(0.23, 0.51, 0.96, 0.15)
    }
}
