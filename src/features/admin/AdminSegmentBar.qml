import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// Two counts side by side: the bold title, a bar of two segments sharing the width by their
// weights, and a legend pill for each.
ColumnLayout {
    id: bar
    property string title: ""
    property string leftLabel: ""
    property var leftCount: 0
    property color leftColour: "#50D66C"
    property string rightLabel: ""
    property var rightCount: 0
    property color rightColour: "#F06D6D"
    // [left weight, right weight]
    property var weights: [1, 1]
    readonly property real leftShare: (weights[0] + weights[1]) > 0 ? weights[0] / (weights[0] + weights[1]) : 0.5

    Layout.fillWidth: true
    spacing: 8
    PlainLabel {
        text: bar.title
        textFormat: Text.PlainText
        color: "#FFFFFF"
        font.bold: true
    }
    Item {
        Layout.fillWidth: true
        implicitHeight: 16
        Rectangle {
            objectName: "segmentLeft"
            width: parent.width * bar.leftShare
            height: parent.height
            radius: 8
            color: bar.leftColour
        }
        Rectangle {
            objectName: "segmentRight"
            x: parent.width * bar.leftShare
            width: parent.width - x
            height: parent.height
            radius: 8
            color: bar.rightColour
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Item {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            implicitHeight: leftPill.implicitHeight
            AdminMiniPill { id: leftPill; label: bar.leftLabel; value: String(bar.leftCount); tone: bar.leftColour }
        }
        Item {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            implicitHeight: rightPill.implicitHeight
            AdminMiniPill { id: rightPill; label: bar.rightLabel; value: String(bar.rightCount); tone: bar.rightColour }
        }
    }
}
