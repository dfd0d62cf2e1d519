import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Checklists

// The lift sketch editor, opened full-screen by the lift-operations checklist with its sketch:
// colours, eraser and stroke widths over the drawing pad, "Tøm skisse", and "Bruk skisse" (or, for
// an approved checklist, "Lukk") that hands the strokes back. The back arrow hands nothing back.
AppShell {
    id: editor
    objectName: "LiftSketchEditorScreen"
    title: "Skisse av løftet"
    padBody: true
    property var route

    readonly property color padFill: "#08131B"
    readonly property color chipFill: "#12283A"
    readonly property color widthDotColor: "#D9FFF8"

    LiftSketchEditorScreenState {
        id: editorState
        objectName: "editorState"
    }
    Component.onCompleted: editorState.start(editor.route ? editor.route.argument : undefined)

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        // The tools, centred while they fit on one line.
        Flow {
            id: tools
            objectName: "sketchTools"
            visible: editorState.editable
            Layout.fillWidth: true
            spacing: 10
            readonly property real naturalWidth: {
                let total = -spacing
                for (let i = 0; i < children.length; ++i) {
                    if (children[i].visible && children[i].width > 0)
                        total += children[i].width + spacing
                }
                return total
            }
            leftPadding: Math.max(0, (width - naturalWidth) / 2)

            Repeater {
                model: editorState.colorOptions
                AbstractButton {
                    id: dot
                    required property int index
                    required property color modelData
                    readonly property bool selected: editorState.selectedColorIndex === index
                    objectName: "colorDot_" + index
                    width: 40
                    height: 40
                    Accessible.role: Accessible.Button
                    Accessible.name: "Farge " + (index + 1)
                    onClicked: editorState.selectColor(index)
                    background: Item {
                        Rectangle {
                            anchors.centerIn: parent
                            width: inner.width + 8
                            height: width
                            radius: width / 2
                            color: dot.modelData
                            opacity: dot.selected ? 0.35 : 0.1
                        }
                        Rectangle {
                            id: inner
                            anchors.centerIn: parent
                            width: dot.selected ? 36 : 30
                            height: width
                            radius: width / 2
                            color: dot.modelData
                            border.width: dot.selected ? 2.5 : 1
                            border.color: dot.selected ? "white" : Qt.rgba(1, 1, 1, 0.25)
                            Behavior on width { NumberAnimation { duration: 160 * Theme.motionScale } }
                        }
                    }
                }
            }

            AbstractButton {
                id: eraserChip
                objectName: "eraserChip"
                readonly property bool selected: editorState.eraserEnabled
                height: 40
                leftPadding: 12
                rightPadding: 14
                text: selected ? "Visklær på" : "Visklær"
                Accessible.role: Accessible.Button
                Accessible.name: text
                onClicked: editorState.toggleEraser()
                background: Rectangle {
                    radius: height / 2
                    color: eraserChip.selected ? Theme.primary : editor.chipFill
                    border.width: 1
                    border.color: eraserChip.selected ? Theme.primary : "#2A4A5E"
                }
                contentItem: Row {
                    spacing: 6
                    Icon {
                        name: "eraser"
                        oddEvenFill: true
                        size: 20
                        color: eraserChip.selected ? Theme.onPrimary : "#F4FCFF"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    PlainLabel {
                        text: eraserChip.text
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        color: eraserChip.selected ? Theme.onPrimary : "#F4FCFF"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }

            Repeater {
                model: editorState.widthOptions
                AbstractButton {
                    id: widthChip
                    required property int index
                    required property real modelData
                    readonly property bool selected: editorState.selectedWidthIndex === index
                    objectName: "widthChip_" + index
                    width: 48
                    height: 40
                    Accessible.role: Accessible.Button
                    Accessible.name: "Strekbredde " + modelData
                    onClicked: editorState.selectWidth(index)
                    background: Rectangle {
                        radius: height / 2
                        color: widthChip.selected ? Theme.primary : editor.chipFill
                        border.width: 1
                        border.color: widthChip.selected ? Theme.primary : "#2A4A5E"
                        Rectangle {
                            anchors.centerIn: parent
                            width: widthChip.modelData + 6
                            height: width
                            radius: width / 2
                            color: editor.widthDotColor
                        }
                    }
                }
            }
        }

        Rectangle {
            id: padFrame
            objectName: "sketchPadFrame"
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 24
            color: editor.padFill
            border.width: 1
            border.color: "#1E3A4C"
            clip: true
            LiftSketchPicture {
                objectName: "sketchPadPicture"
                anchors.fill: parent
                source: editorState.picture
            }
            LiftSketchPad {
                id: pad
                objectName: "sketchPad"
                anchors.fill: parent
                Accessible.role: Accessible.Graphic
                Accessible.name: "Tegneflate for skissen"
                samples: editorState.points
                editable: editorState.editable
                color: editorState.selectedColor
                strokeWidth: editorState.selectedStrokeWidth
                eraser: editorState.eraserEnabled
                onEdited: (samples) => editorState.setPoints(samples)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            LiftSketchButton {
                objectName: "clearPadButton"
                visible: editorState.editable
                text: "Tøm skisse"
                onClicked: editorState.clear()
            }
            Item { Layout.fillWidth: true }
            LiftSketchButton {
                objectName: "useSketchButton"
                text: editorState.editable ? "Bruk skisse" : "Lukk"
                look: editorState.editable && editorState.hasSketch ? "accent" : "grey"
                enabled: !editorState.editable || editorState.hasSketch
                Layout.preferredWidth: 220
                onClicked: editorState.saveAndClose()
            }
        }
    }
}
