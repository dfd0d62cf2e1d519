import QtQuick
import VekRezed.Widgets
import VekRezed.Features.Tools

// The utility pages' bottom bar: the job pages' bar whose tabs put a fresh page in place of the one
// shown (the active tab's too), while "+" pushes the new-job form above it. The active tab's icon
// is drawn brighter.
MainBottomBar {
    property int activeTab: UtilityTab.Tools
    objectName: "utilityBottomBar"
    replacesPage: true
    currentTab: {
        switch (activeTab) {
        case UtilityTab.Courses: return "courses"
        case UtilityTab.Deviations: return "messages"
        case UtilityTab.History: return "history"
        default: return "tools"
        }
    }
}
