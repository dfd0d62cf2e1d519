import QtQuick
import QtQuick.Controls
import VekRezed.Widgets
import VekRezed.Features.Report

PlaceholderPage {
    id: page
    objectName: "RiskReportScreen"
    expects: "Job"

    function openGenerateDialog() {
        if (page.hasArgument)
            riskExport.open(page.route.argument)
    }

    RiskReportExport { id: riskExport }

    Button {
        objectName: "generatePdfButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        text: "Generer PDF"
        highlighted: true
        enabled: page.hasArgument
        Accessible.name: text
        onClicked: page.openGenerateDialog()
    }
}
