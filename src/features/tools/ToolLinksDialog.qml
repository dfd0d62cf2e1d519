import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Tools

// The useful links or the instructions of the tools page over a darkened page: the rows in the
// server's order, each with "Åpne". Opens itself when made and destroys itself when closed.
PlainDialog {
    id: dialog
    objectName: "toolLinksDialog"
    property int kind: ToolLinksDialogState.UsefulLinks

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: dialogState.title
    width: Math.min((kind === ToolLinksDialogState.Instructions ? 500 : 460) + leftPadding + rightPadding,
                    parent ? parent.width - 32 : 540)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: destroy()
    Component.onCompleted: {
        dialogState.load()
        open()
    }

    ToolLinksDialogState {
        id: dialogState
        objectName: "toolLinksState"
        kind: dialog.kind
    }

    contentItem: ColumnLayout {
        spacing: 12

        Item {
            visible: dialogState.status === "loading"
            Layout.fillWidth: true
            implicitHeight: 160
            BusyIndicator {
                objectName: "toolLinksProgress"
                anchors.centerIn: parent
                running: parent.visible
            }
        }
        PlainLabel {
            objectName: "toolLinksFailure"
            visible: dialogState.status === "failed"
            Layout.fillWidth: true
            text: dialogState.failureText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
        }
        PlainLabel {
            objectName: "toolLinksIntro"
            visible: dialogState.status === "ready" && dialogState.introText !== ""
            Layout.fillWidth: true
            text: dialogState.introText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
        }
        PlainLabel {
            objectName: "toolLinksEmpty"
            visible: dialogState.status === "ready" && dialogState.links.length === 0
            Layout.fillWidth: true
            text: dialogState.emptyText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.onSurface
        }
        ListView {
            id: rows
            objectName: "toolLinksList"
            visible: dialogState.status === "ready" && count > 0
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 420)
            clip: true
            spacing: 10
            boundsBehavior: Flickable.StopAtBounds
            model: dialogState.status === "ready" ? dialogState.links : []
            Accessible.role: Accessible.List
            Accessible.name: dialogState.title
            ScrollBar.vertical: ScrollBar {}

            delegate: Rectangle {
                id: row
                required property var modelData
                required property int index
                width: rows.width
                implicitHeight: rowColumn.implicitHeight + 28
                radius: 16
                color: Qt.rgba(1, 1, 1, 0.05)
                border.color: Qt.rgba(1, 1, 1, 0.10)

                ColumnLayout {
                    id: rowColumn
                    x: 14
                    y: 14
                    width: row.width - 28
                    spacing: 8
                    PlainLabel {
                        objectName: "toolLinkTitle_" + row.index
                        Layout.fillWidth: true
                        text: row.modelData.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.bold: true
                        color: Theme.onSurface
                    }
                    UtilityButton {
                        objectName: "toolLinkOpen_" + row.index
                        label: "Åpne"
                        iconName: dialog.kind === ToolLinksDialogState.Instructions ? "open_in_new" : ""
                        onClicked: dialogState.openLink(row.index)
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "toolLinksClose"
            text: "Lukk"
            flat: true
            Accessible.name: text
            onClicked: dialog.close()
        }
    }
}
