import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// One row of the follow-up person search: a check mark for the chosen person, the name in bold
// ("Gjest: " before a guest) and the e-mail under it.
PlainItemDelegate {
    id: row
    property string fullName: ""
    property string email: ""
    property bool isGuest: false
    property bool selected: false

    width: ListView.view ? ListView.view.width : implicitWidth
    text: (isGuest ? "Gjest: " : "") + fullName
    Accessible.name: text + ", " + email

    contentItem: RowLayout {
        spacing: 12
        Icon {
            name: row.selected ? "check" : "person_search"
            color: row.selected ? Theme.primary : Theme.onSurfaceVariant
            size: 22
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            PlainLabel {
                text: row.text
                textFormat: Text.PlainText
                font.weight: Font.Bold
                color: Theme.onSurface
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            PlainLabel {
                text: row.email
                textFormat: Text.PlainText
                color: Theme.onSurfaceVariant
                font.pixelSize: 13
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }
}
