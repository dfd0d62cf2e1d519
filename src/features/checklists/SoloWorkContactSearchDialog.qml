import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// "Søk oppfølgingsperson": a search over the directory by name or e-mail; a tapped row is the
// answer (chosen(userId)), the close button and dismissing answer nothing.
PlainDialog {
    id: dialog
    objectName: "contactSearchDialog"
    // Called with the query; answers the rows to show.
    property var search: function(query) { return [] }
    signal chosen(var userId)

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(560, parent ? parent.width - 48 : 560)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 16

    property var rows: []
    function refresh() { rows = search(queryField.text) }
    onAboutToShow: { queryField.text = ""; refresh() }
    onOpened: queryField.forceActiveFocus()

    header: RowLayout {
        spacing: 8
        PlainLabel {
            text: "Søk oppfølgingsperson"
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.onSurface
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.topMargin: 16
        }
        ToolButton {
            objectName: "contactSearchClose"
            Accessible.name: "Lukk"
            ToolTip.text: "Lukk" // fixed text
            ToolTip.visible: hovered
            ToolTip.delay: 600
            Layout.rightMargin: 8
            Layout.topMargin: 8
            contentItem: Icon { name: "close"; color: Theme.onSurfaceVariant; size: 22 }
            onClicked: dialog.close()
        }
    }

    contentItem: ColumnLayout {
        spacing: 12
        TextField {
            id: queryField
            objectName: "contactSearchField"
            placeholderText: "Søk etter navn eller e-post"
            Accessible.name: placeholderText
            leftPadding: 40
            rightPadding: clearQuery.visible ? 44 : 12
            Layout.fillWidth: true
            onTextChanged: dialog.refresh()
            Icon {
                name: "search"
                color: Theme.onSurfaceVariant
                size: 20
                x: 10
                anchors.verticalCenter: parent.verticalCenter
            }
            ToolButton {
                id: clearQuery
                objectName: "contactSearchClear"
                visible: queryField.text !== ""
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: "Tøm søk"
                ToolTip.text: "Tøm søk" // fixed text
                ToolTip.visible: hovered
                ToolTip.delay: 600
                contentItem: Icon { name: "close"; color: Theme.onSurfaceVariant; size: 18 }
                onClicked: queryField.text = ""
            }
        }
        PlainLabel {
            objectName: "contactSearchEmpty"
            visible: dialog.rows.length === 0
            text: "Ingen treff."
            textFormat: Text.PlainText
            color: Theme.onSurfaceVariant
            Layout.topMargin: 8
            Layout.bottomMargin: 8
        }
        ListView {
            id: results
            objectName: "contactSearchResults"
            visible: dialog.rows.length > 0
            clip: true
            model: dialog.rows
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(360, contentHeight)
            Accessible.role: Accessible.List
            Accessible.name: "Treff"
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: ContactPersonResult {
                required property var modelData
                required property int index
                objectName: "contactResult_" + index
                fullName: modelData.fullName
                email: modelData.email
                isGuest: modelData.isGuest
                selected: modelData.selected
                onClicked: {
                    const id = modelData.userId
                    dialog.close()
                    dialog.chosen(id)
                }
                Rectangle {
                    visible: index > 0
                    width: parent.width
                    height: 1
                    color: Qt.rgba(1, 1, 1, 0.08)
                }
            }
        }
    }
}
