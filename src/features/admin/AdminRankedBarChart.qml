import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// A bordered box with the bold title and one bar per entry, largest first (the state ranks them):
// [{label, value, colour, fraction}].
Rectangle {
    id: chart
    property string title: ""
    property string emptyText: ""
    property var entries: []

    Layout.fillWidth: true
    implicitHeight: chartColumn.implicitHeight + 28
    radius: 14
    color: "transparent"
    border.width: 1
    border.color: "#1F3A4D"
    ColumnLayout {
        id: chartColumn
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 10
        Accessible.role: Accessible.List
        Accessible.name: chart.title
        PlainLabel {
            text: chart.title
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.bold: true
        }
        PlainLabel {
            objectName: "chartEmptyText"
            visible: chart.entries.length === 0
            Layout.fillWidth: true
            text: chart.emptyText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
        }
        Repeater {
            model: chart.entries
            delegate: ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 4
                RowLayout {
                    Layout.fillWidth: true
                    PlainLabel {
                        Layout.fillWidth: true
                        text: modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: "#E3EDF4"
                    }
                    PlainLabel {
                        text: String(modelData.value)
                        textFormat: Text.PlainText
                        color: modelData.colour
                        font.bold: true
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 12
                    radius: 6
                    color: "#0E1824"
                    Rectangle {
                        width: parent.width * modelData.fraction
                        height: parent.height
                        radius: 6
                        color: modelData.colour
                    }
                }
            }
        }
    }
}
