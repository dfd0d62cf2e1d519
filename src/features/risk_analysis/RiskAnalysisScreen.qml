import QtQuick
import VekRezed.Widgets

PlaceholderPage {
    objectName: "RiskAnalysisScreen"
    expects: "Job"
}
