import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Jobs

// The job detail page's offline section: take the job offline, send its pending edits, take it
// off again. The logic lives in OfflineControlSectionState.
Item {
    id: section
    objectName: "offlineControlSection"
    // The page's Job.
    property var job

    readonly property color accent: "#4DB6AC"
    readonly property color pendingColor: "#80CBC4"
    readonly property color errorColor: "#FF8F8F"
    // Narrower than this, the two buttons are stacked at full width.
    readonly property bool wide: width >= 760

    implicitWidth: 360
    implicitHeight: card.implicitHeight

    OfflineControlSectionState {
        id: sectionState
        objectName: "offlineSectionState"
        job: section.job

        onConfirmRequested: (reply, title, message, destructive) => {
            confirmDialog.reply = reply
            confirmDialog.title = title
            confirmDialog.message = message
            confirmDialog.destructive = destructive
            confirmDialog.open()
        }
        onLoginRequested: (reply, serverUrl, email, password) => {
            const dialog = loginDialogComponent.createObject(section, {
                reply: reply,
                startServerUrl: serverUrl,
                startEmail: email,
                startPassword: password
            })
            dialog.open()
        }
    }

    Rectangle {
        id: card
        width: section.width
        implicitHeight: column.implicitHeight + 36
        radius: 20
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#12303A" }
            GradientStop { position: 1.0; color: "#0C1E28" }
        }
        border.width: 1
        border.color: sectionState.available ? Qt.rgba(0.30, 0.71, 0.67, 0.45) : Qt.rgba(1, 1, 1, 0.10)

        ColumnLayout {
            id: column
            x: 18
            y: 18
            width: card.width - 36
            spacing: 12

            RowLayout {
                spacing: 14
                Layout.fillWidth: true
                Rectangle {
                    implicitWidth: 46
                    implicitHeight: 46
                    radius: 14
                    color: Qt.rgba(0.30, 0.71, 0.67, sectionState.available ? 0.22 : 0.12)
                    Layout.alignment: Qt.AlignTop
                    Icon {
                        objectName: "offlineStatusIcon"
                        anchors.centerIn: parent
                        name: sectionState.available ? "cloud_done" : "cloud_download"
                        oddEvenFill: true
                        color: section.accent
                        size: 28
                    }
                }
                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true
                    PlainLabel {
                        objectName: "offlineSectionTitle"
                        text: sectionState.title
                        textFormat: Text.PlainText
                        font.pixelSize: 17
                        font.weight: Font.Bold
                        color: Theme.onSurface
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    PlainLabel {
                        objectName: "offlineSectionDescription"
                        text: sectionState.description
                        textFormat: Text.PlainText
                        color: Theme.onSurfaceVariant
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }

            ProgressBar {
                objectName: "offlineSectionProgress"
                visible: sectionState.loading
                indeterminate: true
                Layout.fillWidth: true
            }

            Flow {
                objectName: "offlineChips"
                visible: !sectionState.loading
                    && (sectionState.downloadedChip !== "" || sectionState.syncedChip !== "" || sectionState.pendingText !== "")
                spacing: 8
                Layout.fillWidth: true
                OfflineInfoChip {
                    objectName: "offlineDownloadedChip"
                    visible: sectionState.downloadedChip !== ""
                    icon: "download"
                    text: sectionState.downloadedChip
                }
                OfflineInfoChip {
                    objectName: "offlineSyncedChip"
                    visible: sectionState.syncedChip !== ""
                    icon: "sync"
                    text: sectionState.syncedChip
                }
                PlainLabel {
                    objectName: "offlinePendingLabel"
                    visible: sectionState.pendingText !== ""
                    text: sectionState.pendingText
                    textFormat: Text.PlainText
                    font.weight: Font.Bold
                    color: section.pendingColor
                    height: 26
                    verticalAlignment: Text.AlignVCenter
                }
            }

            PlainLabel {
                objectName: "offlineSectionError"
                visible: sectionState.error !== ""
                text: sectionState.error
                textFormat: Text.PlainText
                color: section.errorColor
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            // The server refused the pack's site report: it is dropped here, or with the pack.
            RowLayout {
                visible: sectionState.reportRefusedText !== ""
                Layout.fillWidth: true
                spacing: 10
                PlainLabel {
                    objectName: "offlineReportRefused"
                    text: sectionState.reportRefusedText
                    textFormat: Text.PlainText
                    color: section.errorColor
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                PlainButton {
                    objectName: "offlineDropRefusedReport"
                    text: "Forkast anleggsrapporten"
                    flat: true
                    enabled: !sectionState.processing && !sectionState.syncing
                    onClicked: sectionState.dropRefusedReport()
                }
            }

            Flow {
                id: buttons
                objectName: "offlineButtons"
                spacing: 10
                Layout.fillWidth: true
                OfflineActionButton {
                    objectName: "offlinePrimaryButton"
                    width: section.wide ? implicitWidth : buttons.width
                    variant: OfflineActionButton.Primary
                    iconName: sectionState.primaryIcon
                    label: sectionState.primaryLabel
                    handler: sectionState.primaryEnabled ? function() { sectionState.primaryAction() } : null
                }
                OfflineActionButton {
                    objectName: "offlineSyncButton"
                    width: section.wide ? implicitWidth : buttons.width
                    variant: OfflineActionButton.Secondary
                    iconName: "sync"
                    label: sectionState.secondaryLabel
                    handler: sectionState.secondaryEnabled ? function() { sectionState.syncNow() } : null
                }
            }
        }
    }

    ConfirmDialog {
        id: confirmDialog
        objectName: "offlineConfirmDialog"
        property var reply: null
        confirmText: "Slå av offline"
        onAnswered: confirmed => {
            const pending = reply
            reply = null
            if (pending)
                pending.answer(confirmed)
        }
    }

    Component {
        id: loginDialogComponent
        OfflineLoginDialog {}
    }
}
