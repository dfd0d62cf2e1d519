import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Admin

// "Velg bruker": the active users, searched by name and e-mail on every keystroke. A tapped row
// chooses that user (the chosen one too, which loads the courses again); "Avbryt" chooses nobody.
PlainDialog {
    id: dialog
    objectName: "adminUserPicker"
    property CoursesAdminTabState tabState
    property string query: ""
    readonly property var rows: tabState ? tabState.matchingUsers(query) : []

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: "Velg bruker"
    width: Math.min(520, parent ? parent.width - 32 : 520)
    height: Math.min(460, parent ? parent.height - 32 : 460)
    padding: 16
    onOpened: searchField.forceActiveFocus()

    background: Rectangle {
        color: "#162233"
        radius: 22
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
    header: PlainLabel {
        text: dialog.title
        textFormat: Text.PlainText
        padding: 20
        bottomPadding: 4
        color: "#F4FCFF"
        font.pixelSize: 22
        font.weight: Font.Bold
    }

    contentItem: ColumnLayout {
        spacing: 8
        TextField {
            id: searchField
            objectName: "userPickerSearch"
            Layout.fillWidth: true
            placeholderText: "Søk etter navn eller e-post"
            Accessible.name: placeholderText
            leftPadding: 40
            color: "#FFFFFF"
            onTextEdited: dialog.query = text
            Icon {
                name: "search"
                size: 20
                color: Qt.rgba(1, 1, 1, 0.7)
                x: 10
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        PlainLabel {
            objectName: "userPickerNoHits"
            visible: dialog.rows.length === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "Ingen treff."
            textFormat: Text.PlainText
            color: Theme.onSurfaceVariant
        }
        ListView {
            objectName: "userPickerList"
            visible: dialog.rows.length > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: dialog.rows
            Accessible.role: Accessible.List
            Accessible.name: "Brukere"
            ScrollBar.vertical: ScrollBar {}
            delegate: PlainItemDelegate {
                required property var modelData
                required property int index
                objectName: "userPickerRow_" + index
                width: ListView.view.width
                Accessible.name: modelData.fullName
                onClicked: {
                    dialog.tabState.chooseUser(modelData.id)
                    dialog.close()
                }
                contentItem: RowLayout {
                    spacing: 10
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        PlainLabel {
                            Layout.fillWidth: true
                            text: modelData.fullName
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: "#FFFFFF"
                            font.weight: Font.DemiBold
                        }
                        PlainLabel {
                            Layout.fillWidth: true
                            text: modelData.email
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.onSurfaceVariant
                            font.pixelSize: 13
                        }
                    }
                    Icon {
                        visible: modelData.chosen
                        name: "check"
                        size: 20
                        color: Theme.primary
                    }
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
    footer: DialogButtonBox {
        background: null
        Button {
            objectName: "userPickerCancel"
            text: "Avbryt"
            flat: true
            Accessible.name: text
            onClicked: dialog.close()
        }
    }
}
