import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Tools

// The utility frame's parts as a page of their own places them.
UtilityScreen {
    objectName: "PartsProbe"
    title: "Deler"
    activeTab: UtilityTab.History

    UtilitySectionCard {
        objectName: "sectionCard"
        title: "Filter"
        trailing: Button { objectName: "sectionTrailing"; text: "Nullstill"; flat: true }
        HistoryTextField {
            objectName: "probeField"
            Layout.fillWidth: true
            label: "Søk"
            prefixIcon: "search"
        }
        HistoryComboBox {
            objectName: "probeChoice"
            Layout.fillWidth: true
            label: "År"
            model: ["Alle", "2025", "2026"]
        }
        Flow {
            id: chips
            objectName: "probeChips"
            Layout.preferredWidth: 260
            spacing: 8
            HistoryMetaChip { objectName: "blankChip"; iconName: "person"; text: "  \t" }
            HistoryMetaChip {
                objectName: "longChip"
                maximumWidth: chips.width
                iconName: "business"
                text: "Et svært langt kundenavn som ikke får plass på én linje i kortet"
            }
        }
    }
    UtilityCard {
        title: "Kort"
        subtitle: "Undertekst"
    }
}
