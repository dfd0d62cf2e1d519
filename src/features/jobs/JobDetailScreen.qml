import QtQuick
import VekRezed.Widgets

PlaceholderPage {
    objectName: "JobDetailScreen"
    expects: "Job"
}
