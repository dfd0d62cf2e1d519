import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Tools

// The history page ("/history"): the filter card, the matching earlier jobs newest first, and further
// pages loaded while less than 400 px of list lie below the visible part.
UtilityScreen {
    id: page
    objectName: "HistoryScreen"
    title: "Historikk"
    activeTab: UtilityTab.History

    readonly property bool showsFilters: screenState.status === "list" || screenState.status === "empty"

    // The list's extent below the visible part, at least 0.
    function remainingBelow() {
        const list = page.flickable
        return Math.max(0, list.contentHeight - list.height - list.contentY)
    }

    // After the next frame (when the rebuilt list has its size): load more when the list is short.
    property bool loadMoreCheckPending: false
    function scheduleLoadMoreCheck() {
        loadMoreCheckPending = true
        if (page.Window.window)
            page.Window.window.update()
    }
    Connections {
        target: page.Window.window
        enabled: page.loadMoreCheckPending
        function onFrameSwapped() {
            page.loadMoreCheckPending = false
            if (page.visible)
                screenState.checkRemaining(page.remainingBelow())
        }
    }
    Connections {
        target: page.flickable
        function onContentYChanged() { screenState.checkRemaining(page.remainingBelow()) }
    }

    HistoryScreenState {
        id: screenState
        objectName: "historyState"
        onLoadMoreCheckRequested: page.scheduleLoadMoreCheck()
    }

    ConfirmDialog {
        id: restoreDialog
        objectName: "historyRestoreDialog"
        title: screenState.restoreTitle()
        confirmText: "Hent tilbake"
        destructive: false
        confirmFill: Theme.primary
        onAnswered: (confirmed) => { if (confirmed) screenState.confirmRestore() }
    }

    BusyIndicator {
        objectName: "historyLoading"
        visible: screenState.status === "loading"
        running: visible
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 32
    }

    UtilityCard {
        objectName: "historyErrorCard"
        visible: screenState.status === "error"
        title: "Kunne ikke hente historikk"
        subtitle: screenState.errorText
    }

    UtilitySectionCard {
        id: filterCard
        objectName: "historyFilterCard"
        visible: page.showsFilters
        title: "Finn tidligere oppdrag"
        trailing: ToolButton {
            objectName: "historyRefreshButton"
            Accessible.name: "Oppdater"
            ToolTip.text: "Oppdater" // fixed text
            ToolTip.visible: hovered
            ToolTip.delay: 600
            contentItem: Item {
                implicitWidth: 24
                implicitHeight: 24
                Icon { anchors.centerIn: parent; name: "refresh"; color: "#F4FCFF"; size: 22 }
            }
            onClicked: screenState.reload()
        }

        HistoryTextField {
            objectName: "historySearchField"
            Layout.fillWidth: true
            label: "Søk på jobbnavn, kunde, prosjektnummer, sted eller opprettet av"
            prefixIcon: "search"
            onTextChanged: screenState.searchText = text
        }

        GridLayout {
            id: fields
            readonly property bool narrow: width < 560
            Layout.fillWidth: true
            columns: narrow ? 1 : 3
            columnSpacing: 12
            rowSpacing: 12

            HistoryDropdown {
                objectName: "historyLbuField"
                Layout.fillWidth: true
                Layout.preferredWidth: 100
                label: "LBU"
                options: screenState.lbuOptions
                selected: screenState.selectedLbu
                enabled: screenState.lbuEnabled
                narrow: fields.narrow
                onChosen: (option) => screenState.selectLbu(option)
            }
            HistoryDropdown {
                objectName: "historyLpgField"
                Layout.fillWidth: true
                Layout.preferredWidth: 100
                label: "LPG"
                options: screenState.lpgOptions
                selected: screenState.selectedLpg
                enabled: screenState.lpgEnabled
                narrow: fields.narrow
                onChosen: (option) => screenState.selectLpg(option)
            }
            HistoryDropdown {
                objectName: "historyYearField"
                Layout.fillWidth: true
                Layout.preferredWidth: 100
                label: "År"
                options: screenState.yearOptions
                selected: screenState.selectedYear
                narrow: fields.narrow
                onChosen: (option) => screenState.selectYear(option)
            }
        }

        Flow {
            Layout.fillWidth: true
            visible: screenState.showsScopeChips
            spacing: 10
            HistoryProjectScopeChip {
                objectName: "historyScopeMine"
                text: "Mine prosjekter"
                iconName: "person_search"
                selected: !screenState.includeAllProjects
                onClicked: screenState.setProjectScope(false)
            }
            HistoryProjectScopeChip {
                objectName: "historyScopeAll"
                text: "Alle prosjekter"
                iconName: "archive"
                selected: screenState.includeAllProjects
                onClicked: screenState.setProjectScope(true)
            }
        }

        PlainLabel {
            objectName: "historyHitCount"
            text: screenState.hitCountText
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.7)
            font.weight: Font.DemiBold
        }
    }

    ColumnLayout {
        objectName: "historyList"
        Layout.fillWidth: true
        visible: screenState.status === "list"
        spacing: 12
        Accessible.role: Accessible.List
        Accessible.name: "Historikk"

        Repeater {
            model: screenState.jobs
            delegate: HistoryJobCard {
                required property int index
                required property bool isArchived
                required property bool isRestoring
                required title
                required customer
                required projectNumber
                required scheduledDate
                required lbu
                required productGroup
                required year
                required createdByName
                required lastModifiedText
                objectName: "historyJobCard_" + index
                archived: isArchived
                restoring: isRestoring
                onOpened: screenState.openJob(index)
                onRestoreRequested: {
                    restoreDialog.message = screenState.prepareRestore(index)
                    restoreDialog.open()
                }
            }
        }

        BusyIndicator {
            objectName: "historyLoadingMore"
            visible: screenState.loadingMore
            running: visible
            Layout.alignment: Qt.AlignHCenter
        }
    }

    UtilityCard {
        objectName: "historyEmptyCard"
        visible: screenState.status === "empty"
        title: "Ingen jobber funnet"
        subtitle: "Prøv et annet søk eller juster filtrene for LBU, LPG og år."
    }
}
