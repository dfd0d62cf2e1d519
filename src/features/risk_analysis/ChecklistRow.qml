import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets

// One work-permit checklist of the job: its name in bold, a green tick when approved, and the
// buttons "Åpne" and "Slett". Green when approved, amber with saved work, red when untouched.
Rectangle {
    id: row
    property string displayName: ""
    property bool completed: false
    property bool saved: false
    signal openRequested()
    signal deleteRequested()

    readonly property color completedBorder: "#66BB6A"
    readonly property color completedFill: "#123322"
    readonly property color savedBorder: "#FFB74D"
    readonly property color savedFill: "#33270F"
    readonly property color newBorder: "#EF5350"
    readonly property color newFill: "#331417"

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 24
    radius: 14
    border.width: 1
    border.color: completed ? completedBorder : (saved ? savedBorder : newBorder)
    color: completed ? completedFill : (saved ? savedFill : newFill)

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: row.width - 24
        spacing: 8
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            PlainLabel {
                objectName: "checklistName"
                text: row.displayName
                textFormat: Text.PlainText
                font.weight: Font.Bold
                font.pixelSize: 15
                color: "#FFFFFF"
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Rectangle {
                objectName: "checklistCompletedTick"
                visible: row.completed
                width: 22
                height: 22
                radius: 11
                color: row.completedBorder
                Icon {
                    anchors.centerIn: parent
                    name: "check"
                    size: 16
                    color: "#0B1F12"
                }
            }
        }
        RowLayout {
            spacing: 8
            Button {
                objectName: row.objectName + "Open"
                text: "Åpne"
                Accessible.name: text
                onClicked: row.openRequested()
            }
            Button {
                objectName: row.objectName + "Delete"
                text: "Slett"
                flat: true
                Material.foreground: Theme.error
                Accessible.name: text
                onClicked: row.deleteRequested()
            }
        }
    }
}
