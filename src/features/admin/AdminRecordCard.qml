import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// The card of an instruction, a module access rule or a useful link: the title, the address or
// a line under it as selectable grey text, "Rediger" and "Slett" ("Sletter..." while this record
// is deleted), and the record's chips ([{text, color}]).
Rectangle {
    id: card
    property string title: ""
    property string subtitle: ""
    property var chips: []
    property bool deleting: false
    signal editClicked()
    signal deleteClicked()

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 28
    radius: 14
    color: "#0E2230"
    border.width: 1
    border.color: "#1F3A4D"

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: card.width - 28
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                PlainLabel {
                    objectName: "recordTitle"
                    Layout.fillWidth: true
                    text: card.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "#FFFFFF"
                    font.pixelSize: 16
                    font.bold: true
                }
                TextEdit {
                    objectName: "recordSubtitle"
                    Layout.fillWidth: true
                    text: card.subtitle
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    color: "#9FB3C3"
                    selectionColor: Theme.primary
                    font.pixelSize: 13
                    Accessible.name: text
                }
            }
            AdminOutlinedButton {
                objectName: "editRecord"
                Layout.alignment: Qt.AlignTop
                text: "Rediger"
                iconName: "edit"
                onClicked: card.editClicked()
            }
            AdminOutlinedButton {
                objectName: "deleteRecord"
                Layout.alignment: Qt.AlignTop
                text: card.deleting ? "Sletter..." : "Slett"
                iconName: "delete"
                tone: "#F06D6D"
                enabled: !card.deleting
                onClicked: card.deleteClicked()
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: card.chips
                delegate: AdminTabChip {
                    required property var modelData
                    text: modelData.text
                    tone: modelData.color
                }
            }
        }
    }
}
