import QtQuick
import VekRezed.Features.Report

// The risk report's PDF export, for the page's "Generer PDF": open(job) shows the export dialog;
// what follows it (snack bar, storing among the documents, the way on) runs on the exporter, which
// lives as long as the page.
Item {
    id: root
    readonly property alias exporter: exporter

    function open(job) {
        const dialog = dialogComponent.createObject(root, { job: job })
        dialog.open()
        return dialog
    }

    RiskReportExporter {
        id: exporter
        objectName: "riskReportExporter"
    }

    Component {
        id: dialogComponent
        GenerateRiskReportDialog {
            onCompletedWith: state => exporter.dialogCompleted(state)
        }
    }
}
