import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Documents

// A picture of a Word document in a white box: fitted whole into its area, movable by dragging
// and zoomed with the buttons (and, when there is room, a slider and "100%"). Each zoom change
// starts again from the top left corner.
Rectangle {
    id: box
    property var image
    property string name: ""
    property real zoom: 1.0
    property color accent: Theme.primary
    // The zoom as the slider's label shows it ("140%").
    property string zoomText: ""
    signal zoomRequested(real value)

    readonly property color darkText: "#1E293B"
    readonly property bool wide: controls.width >= 460
    readonly property real minZoom: 0.8
    readonly property real maxZoom: 3.0

    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: "white"
    border.width: 1
    border.color: "#D5DEE8"

    onZoomChanged: {
        flick.contentX = 0
        flick.contentY = 0
    }

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: box.width - 24
        spacing: 8

        Item {
            objectName: "imageArea"
            visible: picture.hasImage
            Layout.fillWidth: true
            implicitHeight: Math.min(520, Math.max(220, width * 0.62))
            Flickable {
                id: flick
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                contentWidth: width * box.zoom
                contentHeight: height * box.zoom
                OfficePreviewImageItem {
                    id: picture
                    objectName: "imagePicture"
                    width: flick.contentWidth
                    height: flick.contentHeight
                    image: box.image
                }
            }
        }
        Rectangle {
            objectName: "imageFailure"
            visible: !picture.hasImage
            Layout.fillWidth: true
            implicitHeight: 180
            radius: 8
            color: "#F1F5F9"
            PlainLabel {
                anchors.centerIn: parent
                width: parent.width - 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Kunne ikke vise bildet " + box.name + "."
                textFormat: Text.PlainText
                color: box.darkText
            }
        }
        PlainLabel {
            objectName: "imageName"
            Layout.fillWidth: true
            text: box.name
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            color: box.darkText
            font.pixelSize: 12
        }
        RowLayout {
            id: controls
            Layout.fillWidth: true
            spacing: 4
            Item { visible: !box.wide; Layout.fillWidth: true }
            ToolButton {
                objectName: "zoomOutButton"
                enabled: box.zoom > box.minZoom
                Accessible.name: "Zoom ut"
                ToolTip.text: "Zoom ut" // fixed text
                ToolTip.visible: hovered
                ToolTip.delay: 600
                onClicked: box.zoomRequested(box.zoom - 0.2)
                contentItem: Item {
                    implicitWidth: 22
                    implicitHeight: 22
                    Icon { anchors.centerIn: parent; name: "remove"; color: box.darkText; size: 22; opacity: parent.parent.enabled ? 1 : 0.35 }
                }
            }
            Slider {
                id: slider
                objectName: "zoomSlider"
                visible: box.wide
                Layout.fillWidth: true
                from: box.minZoom
                to: box.maxZoom
                stepSize: 0.2
                snapMode: Slider.SnapAlways
                value: box.zoom
                Material.accent: box.accent
                Accessible.name: "Zoom " + zoomLabel.text
                onMoved: box.zoomRequested(value)
                PlainToolTip {
                    id: zoomLabel
                    objectName: "zoomLabel"
                    parent: slider.handle
                    visible: slider.pressed
                    text: box.zoomText
                }
            }
            ToolButton {
                objectName: "zoomInButton"
                enabled: box.zoom < box.maxZoom
                Accessible.name: "Zoom inn"
                ToolTip.text: "Zoom inn" // fixed text
                ToolTip.visible: hovered
                ToolTip.delay: 600
                onClicked: box.zoomRequested(box.zoom + 0.2)
                contentItem: Item {
                    implicitWidth: 22
                    implicitHeight: 22
                    Icon { anchors.centerIn: parent; name: "add"; color: box.darkText; size: 22; opacity: parent.parent.enabled ? 1 : 0.35 }
                }
            }
            Button {
                objectName: "zoomResetButton"
                visible: box.wide
                flat: true
                text: "100%"
                Accessible.name: text
                Material.foreground: box.darkText
                onClicked: box.zoomRequested(1.0)
            }
        }
    }
}
