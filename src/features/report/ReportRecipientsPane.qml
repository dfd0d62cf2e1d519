import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Report

// The recipients of a report the server e-mails: the directory search, an address typed by hand,
// the recently used customer addresses and the chosen addresses. The site report dialog shows the
// user's own address as a separate copy chip; the risk report dialog lists it first among the
// chosen addresses.
ColumnLayout {
    id: pane
    required property ReportRecipientsState recipients
    // true: the risk report dialog's column; false: the site report dialog's.
    property bool riskLayout: false

    readonly property color chipFill: Qt.rgba(1, 1, 1, 0.08)
    readonly property color chipBorder: Qt.rgba(1, 1, 1, 0.18)

    spacing: 8

    // A rounded chip: an optional leading icon, the text and an optional delete icon.
    component Chip: Rectangle {
        id: chip
        property string label: ""
        property string leadingIcon: ""
        property bool deletable: false
        property bool highlight: false
        // Only the remembered addresses are chosen by a tap; the other chips just show an address.
        property bool tappable: false
        property string deleteName: ""
        property string deleteLabel: "Fjern"
        signal tapped()
        signal deleteTapped()
        implicitWidth: Math.min(chipRow.implicitWidth + 20, pane.width)
        implicitHeight: 32
        radius: 16
        color: highlight ? Theme.primaryContainer : pane.chipFill
        border.color: highlight ? Theme.primary : pane.chipBorder
        Accessible.role: tappable ? Accessible.Button : Accessible.StaticText
        Accessible.name: label
        MouseArea {
            anchors.fill: parent
            enabled: chip.tappable
            onClicked: chip.tapped()
        }
        RowLayout {
            id: chipRow
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: chip.deletable ? 4 : 10
            spacing: 6
            Icon {
                visible: chip.leadingIcon !== ""
                name: chip.leadingIcon
                size: 16
                color: chip.highlight ? Theme.onPrimaryContainer : Theme.onSurfaceVariant
            }
            PlainLabel {
                Layout.fillWidth: true
                text: chip.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: chip.highlight ? Theme.onPrimaryContainer : Theme.onSurface
            }
            ToolButton {
                visible: chip.deletable
                objectName: chip.deleteName
                implicitWidth: 28
                implicitHeight: 28
                padding: 0
                Accessible.name: chip.deleteLabel + " " + chip.label
                onClicked: chip.deleteTapped()
                contentItem: Item {
                    Icon {
                        anchors.centerIn: parent
                        name: "close"
                        size: 16
                        color: Theme.onSurfaceVariant
                    }
                }
            }
        }
    }

    PlainLabel {
        text: pane.riskLayout ? "Legg til mottakere" : "Mottakere"
        font.bold: true
        font.pixelSize: 15
        textFormat: Text.PlainText
    }

    Chip {
        objectName: "ownEmailChip"
        visible: !pane.riskLayout && pane.recipients.hasOwnEmail
        label: pane.recipients.ownEmail + " (kopi til deg)"
        leadingIcon: "check"
        highlight: true
    }

    PlainLabel {
        visible: !pane.riskLayout
        text: "Legg til ekstra mottakere"
        color: Theme.onSurfaceVariant
        textFormat: Text.PlainText
    }

    TextField {
        id: searchField
        objectName: "recipientSearchField"
        Layout.fillWidth: true
        placeholderText: "Søk på navn eller e-post"
        Accessible.name: placeholderText
        leftPadding: pane.riskLayout ? 12 : 40
        selectByMouse: true
        text: pane.recipients.searchText
        onTextEdited: pane.recipients.searchText = text
        Icon {
            visible: !pane.riskLayout
            name: "search"
            size: 20
            color: Theme.onSurfaceVariant
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    ProgressBar {
        objectName: "directoryProgress"
        visible: pane.recipients.loadingDirectory
        Layout.fillWidth: true
        indeterminate: true
    }

    Rectangle {
        visible: !pane.recipients.loadingDirectory && pane.recipients.searchResults.length > 0
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(resultList.contentHeight, 180) + (pane.riskLayout ? 2 : 0)
        color: "transparent"
        radius: 8
        border.width: pane.riskLayout ? 1 : 0
        border.color: pane.chipBorder
        ListView {
            id: resultList
            objectName: "recipientSearchResults"
            anchors.fill: parent
            anchors.margins: pane.riskLayout ? 1 : 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            Accessible.name: "Søkeresultater"
            model: pane.recipients.searchResults
            ScrollBar.vertical: ScrollBar {}
            delegate: PlainItemDelegate {
                required property var modelData
                objectName: "searchResult_" + modelData.email
                width: ListView.view.width
                Accessible.name: modelData.name + " " + modelData.email
                onClicked: pane.recipients.addDirectoryUser(modelData.index)
                contentItem: RowLayout {
                    spacing: 8
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        PlainLabel {
                            Layout.fillWidth: true
                            text: modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                        }
                        PlainLabel {
                            Layout.fillWidth: true
                            text: modelData.email
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.onSurfaceVariant
                            font.pixelSize: 12
                        }
                    }
                    Icon {
                        visible: pane.riskLayout
                        name: "person_add"
                        size: 20
                        color: Theme.primary
                    }
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        TextField {
            id: manualField
            objectName: "recipientManualField"
            Layout.fillWidth: true
            placeholderText: "Legg til e-post manuelt"
            Accessible.name: placeholderText
            inputMethodHints: Qt.ImhEmailCharactersOnly
            selectByMouse: true
            text: pane.recipients.manualText
            onTextEdited: pane.recipients.manualText = text
            onAccepted: pane.recipients.addManualEmail()
        }
        Button {
            objectName: "recipientAddButton"
            text: pane.riskLayout ? "+" : ""
            Accessible.name: pane.riskLayout ? text : "Legg til e-post"
            implicitWidth: 48
            onClicked: pane.recipients.addManualEmail()
            Icon {
                visible: !pane.riskLayout
                anchors.centerIn: parent
                name: "add"
                size: 20
                color: Theme.onSurface
            }
        }
    }

    ProgressBar {
        objectName: "recentProgress"
        visible: pane.recipients.loadingRecent
        Layout.fillWidth: true
        indeterminate: true
    }

    PlainLabel {
        visible: !pane.recipients.loadingRecent && pane.recipients.recentEmails.length > 0
        text: "Nylig brukte kundemailer"
        color: Theme.onSurfaceVariant
        font.pixelSize: 12
        textFormat: Text.PlainText
    }
    Flow {
        objectName: "recentEmails"
        Accessible.role: Accessible.List
        Accessible.name: "Nylig brukte kundemailer"
        visible: !pane.recipients.loadingRecent && pane.recipients.recentEmails.length > 0
        Layout.fillWidth: true
        spacing: 6
        Repeater {
            model: pane.recipients.recentEmails
            Chip {
                required property string modelData
                objectName: "recentChip_" + modelData
                deleteName: "forgetRecent_" + modelData
                deleteLabel: "Glem"
                label: modelData
                leadingIcon: "history"
                tappable: true
                deletable: true
                onTapped: pane.recipients.addRecentCustomerEmail(modelData)
                onDeleteTapped: pane.recipients.forgetCustomerEmail(modelData)
            }
        }
    }

    Flow {
        objectName: "chosenEmails"
        readonly property var chips: pane.riskLayout
                                     ? pane.recipients.recipientChips
                                     : pane.recipients.extraEmails.map(email => ({ email: email, isOwn: false }))
        visible: chips.length > 0
        Accessible.role: Accessible.List
        Accessible.name: "Mottakere"
        Layout.fillWidth: true
        spacing: 6
        Repeater {
            model: parent.chips
            Chip {
                required property var modelData
                objectName: "recipientChip_" + modelData.email
                deleteName: "removeRecipient_" + modelData.email
                label: modelData.email
                highlight: modelData.isOwn
                deletable: !modelData.isOwn
                onDeleteTapped: pane.recipients.removeEmail(modelData.email)
            }
        }
    }
}
