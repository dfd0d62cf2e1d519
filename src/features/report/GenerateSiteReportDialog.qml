import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Report

// "Eksporter anleggsrapport": the Word report saved on this computer, stored among the job's
// documents or e-mailed by the server. Made anew for each opening and destroyed when closed;
// completedWith(text) when a delivery finished, with the page's snack bar text.
PlainDialog {
    id: dialog
    objectName: "generateSiteReportDialog"
    property alias job: exportState.job
    property alias reportState: exportState.reportState
    readonly property alias exportState: exportState
    signal completedWith(string snackText)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(340, parent ? parent.width - 32 : 340)
    modal: true
    padding: 20
    // A delivery under way keeps the dialog open until it has ended and shown its outcome.
    closePolicy: exportState.busy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.58) }
    onClosed: {
        exportState.markClosed()
        dialog.destroy()
    }

    GenerateSiteReportDialogState {
        id: exportState
        objectName: "siteReportExportState"
        onCompleted: snackText => {
            dialog.completedWith(snackText)
            dialog.close()
        }
    }

    component DeliveryChip: Button {
        property int mode: 0
        readonly property bool selected: exportState.deliveryMode === mode
        flat: !selected
        highlighted: selected
        enabled: !exportState.busy
        font.capitalization: Font.MixedCase
        Accessible.name: text
        Accessible.checkable: true
        Accessible.checked: selected
        Layout.fillWidth: true
        onClicked: exportState.selectDeliveryMode(mode)
    }

    header: PlainLabel {
        text: "Eksporter anleggsrapport"
        font.pixelSize: 20
        font.bold: true
        textFormat: Text.PlainText
        leftPadding: 20
        rightPadding: 20
        topPadding: 20
        wrapMode: Text.Wrap
    }

    // The error line stays below the scrolling part, so a small window never hides it.
    contentItem: ColumnLayout {
        spacing: 10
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
                spacing: 10
                PlainLabel {
                    Layout.fillWidth: true
                    text: "Velg om Word-rapporten skal lagres lokalt, legges i Dokumenter eller sendes på e-post."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.onSurfaceVariant
                }
                PlainLabel {
                    text: "Velg levering"
                    font.bold: true
                    textFormat: Text.PlainText
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    DeliveryChip { objectName: "deliveryDownload"; mode: 0; text: "Lagre lokalt" }
                    DeliveryChip { objectName: "deliveryDocuments"; mode: 1; text: "Lagre i Dokumenter" }
                    DeliveryChip { objectName: "deliveryEmail"; mode: 2; text: "Send på e-post" }
                }
                ReportRecipientsPane {
                    objectName: "siteRecipientsPane"
                    visible: exportState.deliveryMode === 2
                    Layout.fillWidth: true
                    recipients: exportState.recipients
                }
            }
        }
        PlainLabel {
            id: errorLine
            objectName: "generateErrorText"
            visible: text !== ""
            Layout.fillWidth: true
            text: exportState.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.error
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "generateCloseButton"
            text: "Lukk"
            flat: true
            enabled: !exportState.busy
            font.capitalization: Font.MixedCase
            Accessible.name: text
            onClicked: dialog.close()
        }
        PlainButton {
            objectName: "generateActionButton"
            text: exportState.actionLabel
            highlighted: true
            enabled: !exportState.busy
            font.capitalization: Font.MixedCase
            Accessible.name: text
            onClicked: exportState.submit()
        }
    }
}
