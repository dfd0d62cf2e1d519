import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Generator

// Which points of an added ABRA go into the document: a working copy that "Bruk valgte punkter"
// hands over; "Lukk", Escape or a tap outside leave the document as it was.
Popup {
    id: dialog
    objectName: "abraPointDialog"
    property VekAbraPointSelector selector
    readonly property real windowWidth: parent ? parent.width : 0
    readonly property real windowHeight: parent ? parent.height : 0

    parent: Overlay.overlay
    z: 20
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }
    width: Math.min(920, windowWidth - 32)
    height: Math.min(760, windowHeight - 32)
    x: (windowWidth - width) / 2
    y: (windowHeight - height) / 2
    onSelectorChanged: selector ? open() : close()
    onClosed: if (selector) selector.reject()

    background: Rectangle {
        color: "#0F1E29"
        radius: 20
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }

    contentItem: ColumnLayout {
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.leftMargin: 20
            Layout.rightMargin: 8
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                PlainLabel {
                    objectName: "pointDialogTitle"
                    Layout.fillWidth: true
                    text: dialog.selector ? dialog.selector.title : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "#FFFFFF"
                    font.weight: Font.Bold
                    font.pixelSize: 18
                }
                PlainLabel {
                    objectName: "pointDialogCount"
                    text: dialog.selector ? dialog.selector.countText : ""
                    textFormat: Text.PlainText
                    color: "#B8C8D2"
                }
            }
            ToolButton {
                objectName: "pointDialogClose"
                Accessible.name: "Lukk"
                ToolTip.visible: hovered
                ToolTip.text: "Lukk" // fixed text
                contentItem: Icon { name: "close"; color: "#FFFFFF"; size: 22 }
                onClicked: dialog.close()
            }
        }

        RowLayout {
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            spacing: 10
            Button {
                objectName: "pointDialogSelectAll"
                text: "Velg alle"
                Accessible.name: text
                onClicked: dialog.selector.selectAll()
            }
            Button {
                objectName: "pointDialogClearAll"
                text: "Fjern alle"
                Accessible.name: text
                onClicked: dialog.selector.clearAll()
            }
        }

        ListView {
            id: points
            objectName: "pointDialogList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            clip: true
            model: dialog.selector ? dialog.selector.points : []
            Accessible.role: Accessible.List
            ScrollBar.vertical: ScrollBar {}
            delegate: ColumnLayout {
                id: pointRow
                required property var modelData
                required property int index
                width: ListView.view.width
                spacing: 0
                Rectangle {
                    visible: pointRow.index > 0
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: Qt.rgba(1, 1, 1, 0.10)
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    Layout.bottomMargin: 6
                    spacing: 8
                    CheckBox {
                        id: tick
                        objectName: "pointCheck_" + pointRow.modelData.id
                        Layout.alignment: Qt.AlignTop
                        Accessible.name: pointRow.modelData.title
                        onToggled: dialog.selector.setSelected(pointRow.modelData.id, checked)
                        // The working copy decides, also after "Velg alle" or "Fjern alle".
                        Binding on checked {
                            value: dialog.selector ? dialog.selector.isSelected(pointRow.modelData.id, dialog.selector.revision) : false
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        PlainLabel {
                            Layout.fillWidth: true
                            text: pointRow.modelData.title
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: "#FFFFFF"
                            font.weight: Font.Bold
                        }
                        PlainLabel {
                            visible: text !== ""
                            Layout.fillWidth: true
                            text: pointRow.modelData.hazardLine
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: "#C9D6DE"
                        }
                        PlainLabel {
                            visible: text !== ""
                            Layout.fillWidth: true
                            text: pointRow.modelData.mitigationLine
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: "#C9D6DE"
                        }
                    }
                }
            }
        }

        Button {
            id: applyButton
            objectName: "pointDialogApply"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 16
            implicitHeight: 48
            text: "Bruk valgte punkter"
            Accessible.name: text
            contentItem: RowLayout {
                spacing: 8
                Item { Layout.fillWidth: true }
                Icon { name: "check"; color: "#0B1A24"; size: 20 }
                PlainLabel { text: applyButton.text; textFormat: Text.PlainText; color: "#0B1A24"; font.weight: Font.Bold }
                Item { Layout.fillWidth: true }
            }
            background: Rectangle { radius: 12; color: "#57D68D" }
            onClicked: dialog.selector.accept()
        }
    }
}
