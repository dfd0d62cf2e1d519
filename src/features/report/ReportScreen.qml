import QtQuick
import VekRezed.Widgets

PlaceholderPage {
    objectName: "ReportScreen"
    expects: "Job"
}
