import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Tools

UtilityScreen {
    id: page
    objectName: "DeviationsScreen"
    title: "Meldinger"
    activeTab: UtilityTab.Deviations
}
