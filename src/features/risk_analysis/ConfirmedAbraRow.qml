import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// One confirmed ABRA: its title, "Lest og forstått", the reflections with their dates, and
// "Slett" (disabled for a snapshot without id).
Rectangle {
    id: row
    property var snapshot: ({})
    signal deleteRequested()

    readonly property color checkGreen: "#87F2BE"
    readonly property color deleteRed: "#E57373"
    readonly property var shownEntries: {
        const withText = (snapshot.entries || []).filter(entry => entry.text !== "")
        if (withText.length > 0)
            return withText
        return snapshot.reflectionText ? [{ text: snapshot.reflectionText, date: "" }] : []
    }

    Layout.fillWidth: true
    implicitHeight: layout.implicitHeight + 24
    radius: 12
    color: "#10283A"
    border.width: 1
    border.color: "#1E3A4C"

    RowLayout {
        id: layout
        x: 12
        y: 12
        width: row.width - 24
        spacing: 10
        Icon {
            name: "check"
            color: row.checkGreen
            size: 24
            Layout.alignment: Qt.AlignTop
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            PlainLabel {
                text: row.snapshot.title || ""
                textFormat: Text.PlainText
                font.weight: Font.Bold
                color: "#FFFFFF"
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            PlainLabel {
                text: "Lest og forstått"
                textFormat: Text.PlainText
                color: row.checkGreen
                font.pixelSize: 13
            }
            Repeater {
                model: row.shownEntries
                delegate: ColumnLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 4
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: entryLabel.implicitHeight + 16
                        radius: 8
                        color: Qt.rgba(0, 0, 0, 0.22)
                        PlainLabel {
                            id: entryLabel
                            objectName: "confirmedReflection"
                            x: 10
                            y: 8
                            width: parent.width - 20
                            text: "Refleksjon: " + modelData.text
                            textFormat: Text.PlainText
                            color: "#FFFFFF"
                            wrapMode: Text.Wrap
                        }
                    }
                    Rectangle {
                        visible: modelData.date !== ""
                        implicitWidth: dateLabel.implicitWidth + 16
                        implicitHeight: 24
                        radius: 12
                        color: "#163044"
                        PlainLabel {
                            id: dateLabel
                            objectName: "confirmedReflectionDate"
                            anchors.centerIn: parent
                            text: modelData.date
                            textFormat: Text.PlainText
                            color: "#B8CBD6"
                            font.pixelSize: 12
                        }
                    }
                }
            }
        }
        Button {
            objectName: row.objectName + "Delete"
            text: "Slett"
            flat: true
            enabled: row.snapshot.id !== -1
            Accessible.name: text
            Layout.alignment: Qt.AlignTop
            contentItem: PlainLabel {
                text: "Slett"
                textFormat: Text.PlainText
                color: parent.enabled ? row.deleteRed : Qt.rgba(1, 1, 1, 0.38)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 10
                color: "transparent"
                border.width: 1
                border.color: parent.enabled ? row.deleteRed : Qt.rgba(1, 1, 1, 0.2)
            }
            onClicked: row.deleteRequested()
        }
    }
}
