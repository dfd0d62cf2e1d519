import QtQuick
import VekRezed.Widgets

PlaceholderPage {
    objectName: "RiskReportScreen"
    expects: "Job"
}
