import QtQuick
import VekRezed.Widgets

PlaceholderPage {
    objectName: "NewJobScreen"
    expects: "Job"
}
