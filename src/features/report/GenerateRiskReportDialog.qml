import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Report

// "Eksporter risikorapport": generate the PDF and have it e-mailed, or generate it for storing
// among the job's documents. Made anew for each opening and destroyed when closed;
// completedWith(state) when a request finished, before the dialog closes.
PlainDialog {
    id: dialog
    objectName: "generateRiskReportDialog"
    property alias job: exportState.job
    readonly property alias exportState: exportState
    signal completedWith(GenerateRiskReportDialogState state)

    readonly property color selectedEdge: "#4CD964"
    // The usual dimming of the page behind a dialog.
    readonly property color dimColor: Qt.rgba(0, 0, 0, 0.54)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 32 : 420)
    modal: true
    padding: 20
    // A delivery under way keeps the dialog open until it has ended and shown its outcome.
    closePolicy: exportState.busy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    Overlay.modal: Rectangle { color: dialog.dimColor }
    onClosed: {
        exportState.markClosed()
        dialog.destroy()
    }

    GenerateRiskReportDialogState {
        id: exportState
        objectName: "riskReportExportState"
        onCompleted: {
            dialog.completedWith(exportState)
            dialog.close()
        }
    }

    // An action button: a progress circle instead of its label while its own request runs, a
    // green edge while its pane is selected.
    component ActionButton: PlainButton {
        id: actionButton
        property int paneAction: 0
        property string label: ""
        readonly property bool running: exportState.submitAction === paneAction
        readonly property bool selected: exportState.selectedAction === paneAction
        text: running ? "" : label
        leftPadding: 8
        rightPadding: 8
        font.capitalization: Font.MixedCase
        enabled: !exportState.busy
        Accessible.name: label
        Layout.fillWidth: true
        BusyIndicator {
            anchors.centerIn: parent
            visible: actionButton.running
            running: visible
            implicitWidth: 24
            implicitHeight: 24
        }
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 6
            anchors.bottomMargin: 6
            visible: actionButton.selected
            color: "transparent"
            radius: 4
            border.width: 2
            border.color: dialog.selectedEdge
        }
    }

    header: PlainLabel {
        text: "Eksporter risikorapport"
        font.pixelSize: 20
        font.bold: true
        textFormat: Text.PlainText
        leftPadding: 20
        rightPadding: 20
        topPadding: 20
    }

    // The error line stays below the scrolling part, so a small window never hides it.
    contentItem: ColumnLayout {
        spacing: 12
        Flickable {
            Layout.fillWidth: true
            implicitHeight: Math.min(column.implicitHeight,
                                     (dialog.parent ? dialog.parent.height - 200 : 520)
                                     - (errorLine.visible ? errorLine.implicitHeight + parent.spacing : 0))
            contentHeight: column.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: column
                width: parent.width
                spacing: 12
                Item {
                    id: paneArea
                    Layout.fillWidth: true
                    implicitHeight: exportState.selectedAction === 0 ? recipientsPane.implicitHeight
                                                                     : savePane.implicitHeight
                    ReportRecipientsPane {
                        id: recipientsPane
                        objectName: "riskRecipientsPane"
                        width: parent.width
                        riskLayout: true
                        recipients: exportState.recipients
                        opacity: exportState.selectedAction === 0 ? 1 : 0
                        visible: opacity > 0
                        Behavior on opacity { NumberAnimation { duration: 220 * Theme.motionScale } }
                    }
                    ColumnLayout {
                        id: savePane
                        objectName: "riskSavePane"
                        width: parent.width
                        spacing: 8
                        opacity: exportState.selectedAction === 1 ? 1 : 0
                        visible: opacity > 0
                        Behavior on opacity { NumberAnimation { duration: 220 * Theme.motionScale } }
                        Icon {
                            Layout.alignment: Qt.AlignHCenter
                            name: "description"
                            size: 40
                            color: Theme.primary
                        }
                        PlainLabel {
                            Layout.fillWidth: true
                            text: "Lagre rapporten direkte i Dokumenter"
                            font.bold: true
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                        }
                        PlainLabel {
                            Layout.fillWidth: true
                            text: "Rapporten blir opprettet som PDF og lagret under prosjektets dokumenter uten mottakere."
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
            }
        }
        PlainLabel {
            id: errorLine
            objectName: "riskErrorText"
            visible: text !== ""
            Layout.fillWidth: true
            text: exportState.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.error
        }
    }

    footer: Pane {
        padding: 12
        background: null
        RowLayout {
            anchors.fill: parent
            spacing: 6
            ActionButton {
                objectName: "riskSaveButton"
                Layout.preferredWidth: 3
                paneAction: 1
                label: "Lagre i Dokumenter"
                onClicked: exportState.onSelectSaveToDocuments()
            }
            ActionButton {
                objectName: "riskGenerateButton"
                Layout.preferredWidth: 2.4
                paneAction: 0
                label: "Generer rapport"
                onClicked: exportState.onSelectGenerate()
            }
            Button {
                objectName: "riskCloseButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1.6
                text: "Lukk"
                flat: true
                font.capitalization: Font.MixedCase
                enabled: !exportState.busy
                Accessible.name: text
                onClicked: dialog.close()
            }
        }
    }
}
