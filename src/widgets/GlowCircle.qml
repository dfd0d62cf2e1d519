import QtQuick
import QtQuick.Shapes

// A soft glow circle of the page backgrounds: its colour at the centre, fading out.
Shape {
    id: orb
    property color glow
    property real diameter: 400
    width: diameter
    height: diameter
    ShapePath {
        strokeWidth: -1
        strokeColor: "transparent"
        fillGradient: RadialGradient {
            centerX: orb.diameter / 2; centerY: orb.diameter / 2; centerRadius: orb.diameter / 2
            focalX: centerX; focalY: centerY
            GradientStop { position: 0.0; color: orb.glow }
            GradientStop { position: 0.45; color: Qt.rgba(orb.glow.r, orb.glow.g, orb.glow.b, orb.glow.a * 0.5) }
            GradientStop { position: 1.0; color: "transparent" }
        }
        PathAngleArc {
            centerX: orb.diameter / 2; centerY: orb.diameter / 2
            radiusX: orb.diameter / 2; radiusY: orb.diameter / 2
            startAngle: 0; sweepAngle: 360
        }
    }
}
