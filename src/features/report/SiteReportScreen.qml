import QtQuick
import VekRezed.Widgets

PlaceholderPage {
    objectName: "SiteReportScreen"
    expects: "Job"
}
