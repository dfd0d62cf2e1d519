import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Jobs

// "Del oppdrag" with an internal user: search, choose one of the shareable users, "Del". The share
// itself is sent after the dialog has closed.
PlainDialog {
    id: dialog
    objectName: "internalShareDialog"
    property ShareJobState shareState

    property bool m_confirmed: false

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(520, parent ? parent.width - 48 : 520)
    modal: true
    title: "Del oppdrag"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
    onAboutToShow: {
        m_confirmed = false
        searchField.text = ""
    }
    onClosed: {
        if (m_confirmed && shareState)
            shareState.shareSelected()
        m_confirmed = false
    }

    contentItem: ColumnLayout {
        spacing: 12
        BusyIndicator {
            objectName: "shareUsersProgress"
            visible: dialog.shareState && dialog.shareState.usersLoading
            running: visible
            Layout.alignment: Qt.AlignHCenter
        }
        PlainLabel {
            objectName: "shareIntro"
            visible: dialog.shareState && dialog.shareState.hasUsers
            Layout.fillWidth: true
            text: "Velg hvem du vil dele oppdraget med."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
        }
        TextField {
            id: searchField
            objectName: "shareSearchField"
            visible: dialog.shareState && dialog.shareState.hasUsers
            Layout.fillWidth: true
            placeholderText: "Søk bruker"
            Accessible.name: placeholderText
            leftPadding: 40
            onTextChanged: if (dialog.shareState) dialog.shareState.query = text
            Icon {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 22
                color: Theme.onSurfaceVariant
            }
        }
        PlainLabel {
            visible: userBox.visible
            text: "Bruker"
            textFormat: Text.PlainText
            color: Theme.onSurfaceVariant
            font.pixelSize: 13
        }
        PlainComboBox {
            id: userBox
            objectName: "shareUserBox"
            visible: dialog.shareState && dialog.shareState.hasUsers
            Layout.fillWidth: true
            Accessible.name: "Bruker"
            Accessible.description: displayText
            model: dialog.shareState ? dialog.shareState.matchLabels : []
            currentIndex: dialog.shareState ? dialog.shareState.selectedIndex : -1
            enabled: count > 0
            displayText: currentIndex >= 0 ? currentText : "Bruker"
            onActivated: index => dialog.shareState.select(index)
            delegate: PlainItemDelegate {
                required property int index
                required property string modelData
                width: userBox.width
                text: modelData
                Accessible.name: text
                contentItem: PlainLabel {
                    text: modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                highlighted: userBox.highlightedIndex === index
            }
        }
        PlainLabel {
            objectName: "shareNoMatches"
            visible: dialog.shareState && dialog.shareState.hasUsers && userBox.count === 0
            Layout.fillWidth: true
            text: "Ingen brukere matcher søket ditt."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
        }
        PlainLabel {
            objectName: "shareNoUsers"
            visible: dialog.shareState && !dialog.shareState.usersLoading && !dialog.shareState.hasUsers
            Layout.fillWidth: true
            text: "Ingen flere aktive brukere er tilgjengelige for deling."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "shareCancel"
            text: "Avbryt"
            flat: true
            Accessible.name: text
            onClicked: dialog.close()
        }
        Button {
            objectName: "shareConfirm"
            text: "Del"
            highlighted: true
            enabled: dialog.shareState !== null && dialog.shareState.canShare
            Accessible.name: text
            onClicked: {
                dialog.m_confirmed = true
                dialog.close()
            }
        }
    }
}
