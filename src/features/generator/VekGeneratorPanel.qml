import QtQuick

// The generator's panel look: dark, slightly translucent, rounded, a thin light border and a
// diagonal gradient. Children are placed by the user.
Rectangle {
    id: panel
    radius: 18
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.12)
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: Qt.rgba(0.10, 0.20, 0.27, 0.92) }
        GradientStop { position: 1.0; color: Qt.rgba(0.04, 0.10, 0.15, 0.92) }
    }
}
