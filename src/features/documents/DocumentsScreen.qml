import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Documents

// The document store of one job: one folder at a time with breadcrumbs back to the top, a grid of
// folder and document cards with their actions, upload and new folder, and the switch between the
// titles "Dokumenter" and "VEK Tavle". Closed by its back button it answers the title choice.
AppShell {
    id: page
    objectName: "DocumentsScreen"
    property var route

    readonly property color textColor: "#F4FCFF"
    readonly property color folderAccent: "#8CE9FF"
    readonly property color offlineGreen: "#63E3A7"
    readonly property color errorRed: "#FF8A80"
    readonly property color deleteRed: "#B3261E"

    title: screenState.title
    result: !screenState.isGuest && screenState.showBoardTitle

    DocumentsScreenState {
        id: screenState
        objectName: "documentsState"
        job: page.route ? page.route.argument : undefined
        onFolderCreated: newFolderDialog.close()
        onMoveDialogReady: function (info) { moveDialog.show(info) }
        onPsiDialogRequested: page.showPsiDialog()
    }

    // The PSI board's dialog: made for each opening and dropped when it closes.
    Component {
        id: psiDialogComponent
        PsiChecklistDialog {
            onClosed: {
                screenState.psiDialogClosed()
                destroy()
            }
        }
    }
    function showPsiDialog() {
        const dialog = psiDialogComponent.createObject(page)
        screenState.startPsiDialog(dialog.dialogState)
        dialog.begin()
    }

    actions: [
        // The job's scheduled date as the job holds it; an empty pill when it has none.
        Rectangle {
            objectName: "datePillBox"
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.08)
            border.color: Qt.rgba(1, 1, 1, 0.35)
            implicitWidth: Math.max(datePill.implicitWidth + 24, 48)
            implicitHeight: 30
            PlainLabel {
                id: datePill
                objectName: "datePill"
                anchors.centerIn: parent
                text: screenState.dateText
                textFormat: Text.PlainText
                color: page.textColor
            }
        },
        Button {
            objectName: "titleToggle"
            visible: !screenState.isGuest
            flat: true
            text: screenState.showBoardTitle ? "Dokumenter" : "VEK Tavle"
            icon.source: ""
            Accessible.name: text
            onClicked: screenState.toggleTitlePreference()
            contentItem: Row {
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: screenState.showBoardTitle ? "folder" : "dashboard"
                    color: page.textColor
                    size: 18
                }
                PlainLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    text: screenState.showBoardTitle ? "Dokumenter" : "VEK Tavle"
                    color: page.textColor
                }
            }
            background: Rectangle {
                radius: height / 2
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.35)
            }
        }
    ]

    // ---- parts of the page -------------------------------------------------------------------

    // A round icon button of a card.
    component EntryIconButton: RoundButton {
        property string iconName: ""
        property color iconColor: page.textColor
        property string actionName: ""
        implicitWidth: 40
        implicitHeight: 40
        flat: true
        Accessible.name: actionName
        contentItem: Item {
            Icon { anchors.centerIn: parent; name: iconName; color: iconColor; size: 20 }
        }
        background: Rectangle { radius: width / 2; color: Qt.rgba(1, 1, 1, parent.hovered ? 0.14 : 0.07) }
    }

    // A folder or document: badge, title over subtitle, and its actions (a ring while busy).
    component EntryCard: Rectangle {
        id: card
        property var entry
        readonly property bool isFolder: entry.isFolder
        readonly property bool busy: screenState.busyRevision >= 0 && screenState.isBusy(isFolder, entry.id)
        readonly property bool compact: width < 760
        readonly property bool mayDelete: !screenState.isGuest
        readonly property bool mayChange: !screenState.isGuest && !screenState.offlineCacheMode
        objectName: "entry_" + entry.key
        radius: 18
        color: Qt.rgba(1, 1, 1, 0.05)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.10)
        Accessible.role: Accessible.Button
        Accessible.name: entry.title

        MouseArea {
            anchors.fill: parent
            enabled: !card.busy
            cursorShape: Qt.PointingHandCursor
            onClicked: card.isFolder ? screenState.openFolder(card.entry.id) : screenState.openDocument(card.entry.id)
        }

        Rectangle {
            id: badge
            x: 16; y: 16
            width: 52; height: 52
            radius: 14
            color: Qt.rgba(0, 0, 0, 0.25)
            border.width: 1
            border.color: card.entry.accent
            clip: true
            // Picture documents show their own picture once it has loaded: a tinted badge with a
            // small ring while it loads, the kind icon when it cannot be read.
            readonly property bool picture: !card.isFolder && card.entry.icon === "image"
            readonly property int thumbStatus: {
                screenState.thumbnailRevision
                return picture ? screenState.thumbnailStatus(card.entry.id) : 0
            }
            Component.onCompleted: if (picture) screenState.requestThumbnail(card.entry.id)
            Icon {
                anchors.centerIn: parent
                visible: badge.thumbStatus !== 1 && badge.thumbStatus !== 2
                name: card.entry.icon
                color: card.isFolder ? card.entry.accent : "#FFFFFF"
                size: 28
            }
            BusyIndicator {
                anchors.centerIn: parent
                width: 24; height: 24
                running: badge.thumbStatus === 1
                visible: running
            }
            Image {
                objectName: "entryThumbnail"
                anchors.fill: parent
                anchors.margins: 1
                visible: badge.thumbStatus === 2
                source: badge.thumbStatus === 2 ? screenState.thumbnailSource(card.entry.id) : ""
                sourceSize: Qt.size(104, 104)
                fillMode: Image.PreserveAspectCrop
                asynchronous: false
            }
        }
        Column {
            anchors.left: badge.right
            anchors.leftMargin: 14
            anchors.right: card.compact ? parent.right : actionRow.left
            anchors.rightMargin: 14
            anchors.top: badge.top
            spacing: 4
            PlainLabel {
                objectName: "entryTitle"
                width: parent.width
                text: card.entry.title
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 16
                color: page.textColor
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            PlainLabel {
                objectName: "entrySubtitle"
                width: parent.width
                text: card.entry.subtitle
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        BusyIndicator {
            objectName: "entryBusy"
            visible: card.busy
            running: visible
            width: 36; height: 36
            anchors.right: parent.right
            anchors.rightMargin: 16
            y: card.compact ? parent.height - height - 14 : 16
        }
        Row {
            id: actionRow
            visible: !card.busy
            spacing: 4
            anchors.right: parent.right
            anchors.rightMargin: 12
            y: card.compact ? parent.height - height - 12 : 16
            EntryIconButton {
                objectName: "deleteButton"
                visible: card.mayDelete
                iconName: "delete"; iconColor: "#FF8C8C"; actionName: "Slett"
                onClicked: page.askDelete(card.isFolder, card.entry.id)
            }
            EntryIconButton {
                objectName: "renameButton"
                visible: card.mayChange
                iconName: "edit"; actionName: "Gi nytt navn"
                onClicked: renameDialog.show(card.isFolder, card.entry.id)
            }
            EntryIconButton {
                objectName: "moveButton"
                visible: card.mayChange && !card.isFolder
                iconName: "drive_file_move"; actionName: "Flytt"
                onClicked: screenState.prepareMove(card.entry.id)
            }
            EntryIconButton {
                objectName: "downloadButton"
                visible: !card.isFolder
                iconName: "download"; actionName: "Last ned"
                onClicked: screenState.downloadDocument(card.entry.id)
            }
            EntryIconButton {
                objectName: "openButton"
                iconName: "arrow_forward"; iconColor: card.entry.accent; actionName: "Åpne"
                onClicked: card.isFolder ? screenState.openFolder(card.entry.id) : screenState.openDocument(card.entry.id)
            }
        }
    }

    // A chip of the breadcrumb bar.
    component BreadcrumbChip: Rectangle {
        id: chip
        property string label: ""
        property bool current: false
        property bool tappable: false
        signal tapped()
        implicitWidth: chipLabel.implicitWidth + 24
        implicitHeight: 32
        radius: 16
        color: current ? Qt.rgba(0.55, 0.91, 1, 0.22) : Qt.rgba(1, 1, 1, 0.06)
        Accessible.role: Accessible.Button
        Accessible.name: label
        PlainLabel {
            id: chipLabel
            anchors.centerIn: parent
            text: chip.label
            textFormat: Text.PlainText
            font.bold: chip.current
            color: page.textColor
        }
        MouseArea { anchors.fill: parent; enabled: chip.tappable; onClicked: chip.tapped() }
    }

    function askDelete(isFolder, id) {
        deleteDialog.isFolder = isFolder
        deleteDialog.entryId = id
        deleteDialog.title = isFolder ? "Slette mappe?" : "Slette dokument?"
        deleteDialog.confirmText = isFolder ? "Slett mappe" : "Slett dokument"
        deleteDialog.message = screenState.deleteQuestion(isFolder, id)
        deleteDialog.open()
    }

    // ---- body --------------------------------------------------------------------------------

    PlainLabel {
        objectName: "noJobText"
        visible: !screenState.hasJob
        anchors.centerIn: parent
        text: screenState.errorText !== "" ? screenState.errorText : "Ingen oppdrag valgt."
        textFormat: Text.PlainText
        color: "#FFFFFF"
    }

    GridView {
        id: grid
        objectName: "documentsGrid"
        visible: screenState.hasJob
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        Accessible.role: Accessible.List
        readonly property int columns: width >= 1100 ? 3 : width >= 760 ? 2 : 1
        readonly property int rowHeight: columns >= 3 ? 160 : columns === 2 ? 172 : 188
        cellWidth: Math.floor(width / columns)
        cellHeight: rowHeight + 14
        // Rows kept by key: a listing read again (after an upload, a rename, a pull) leaves the
        // cards and the place scrolled to; another folder starts at its top.
        model: KeyedListModel { rows: screenState.entries; keyField: "key" }
        readonly property real shownFolder: screenState.breadcrumbs.length > 0
                                           ? screenState.breadcrumbs[screenState.breadcrumbs.length - 1].id : -1
        onShownFolderChanged: positionViewAtBeginning()
        cacheBuffer: 400
        // Pull-down refresh: only a pull past the top of the content (the header included) by
        // more than the threshold reloads, when released; an ordinary scroll drag does not.
        property bool pulled: false
        onVerticalOvershootChanged: if (dragging && verticalOvershoot < -80) pulled = true
        onDraggingChanged: {
            if (!dragging && pulled) {
                pulled = false
                screenState.reload()
            }
        }

        delegate: Item {
            required property var modelData
            width: grid.cellWidth
            height: grid.cellHeight
            EntryCard {
                entry: parent.modelData
                width: parent.width * (grid.columns === 1 ? 0.92 : 0.89)
                height: grid.rowHeight
                anchors.horizontalCenter: parent.horizontalCenter
            }
        }

        header: Column {
            width: grid.width
            spacing: 12
            bottomPadding: 12
            // The view keeps its cards in place when the header grows (the PSI bar appearing, an
            // error line): a view that was at the top stays at the top, with the job line shown.
            property real lastHeight: 0
            onHeightChanged: {
                const grown = height - lastHeight
                lastHeight = height
                if (grown > 0 && grid.contentY - grid.originY <= grown + 1)
                    Qt.callLater(grid.positionViewAtBeginning)
            }
            PlainLabel {
                objectName: "jobLine"
                width: parent.width
                text: screenState.jobLine
                textFormat: Text.PlainText
                font.pixelSize: 22
                font.bold: true
                color: page.textColor
                wrapMode: Text.Wrap
                // A long title would push the documents out of sight.
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Rectangle {
                objectName: "offlinePill"
                visible: screenState.offlineCacheMode
                width: offlineLabel.implicitWidth + 28
                height: 30
                radius: 15
                color: Qt.rgba(0.39, 0.89, 0.65, 0.18)
                border.color: page.offlineGreen
                PlainLabel {
                    id: offlineLabel
                    anchors.centerIn: parent
                    text: "Offline dokumentcache"
                    color: page.offlineGreen
                    font.bold: true
                }
            }
            Rectangle {
                objectName: "breadcrumbBar"
                visible: screenState.showBreadcrumbs
                width: parent.width
                height: 50
                radius: 16
                color: Qt.rgba(1, 1, 1, 0.05)
                RoundButton {
                    id: crumbBack
                    objectName: "breadcrumbBack"
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 34; height: 34
                    enabled: screenState.inFolder
                    opacity: enabled ? 1 : 0.4
                    flat: true
                    Accessible.name: "Tilbake til forrige mappe"
                    contentItem: Item { Icon { anchors.centerIn: parent; name: "arrow_back"; color: page.textColor; size: 18 } }
                    onClicked: screenState.openParentFolder()
                }
                ListView {
                    anchors.left: crumbBack.right
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    height: 32
                    orientation: ListView.Horizontal
                    clip: true
                    spacing: 4
                    Accessible.role: Accessible.List
                    model: [{ id: -1, name: page.title }].concat(screenState.breadcrumbs)
                    delegate: Row {
                        required property var modelData
                        required property int index
                        spacing: 4
                        Icon {
                            visible: index > 0
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chevron_right"; color: Theme.onSurfaceVariant; size: 18
                        }
                        BreadcrumbChip {
                            objectName: index === 0 ? "crumbRoot" : "crumb_" + modelData.id
                            label: modelData.name
                            current: index === 0 ? !screenState.inFolder : index === screenState.breadcrumbs.length
                            tappable: !current
                            onTapped: index === 0 ? screenState.openRootFolder() : screenState.openFolder(modelData.id)
                        }
                    }
                }
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                BusyIndicator {
                    objectName: "loadingRing"
                    visible: screenState.loading
                    running: visible
                    width: 36; height: 36
                }
                RoundButton {
                    objectName: "refreshButton"
                    visible: !screenState.loading
                    flat: true
                    Accessible.name: "Oppdater"
                    contentItem: Item { Icon { anchors.centerIn: parent; name: "refresh"; color: page.textColor; size: 20 } }
                    onClicked: screenState.reload()
                }
                Button {
                    objectName: "uploadButton"
                    text: screenState.uploading ? "Laster opp..." : "Last opp"
                    highlighted: true
                    icon.source: ""
                    enabled: !screenState.offlineCacheMode && !screenState.uploading
                    Accessible.name: text
                    onClicked: screenState.uploadFiles()
                }
                Button {
                    objectName: "newFolderButton"
                    text: "Ny mappe"
                    enabled: !screenState.offlineCacheMode && !screenState.creatingFolder
                    Accessible.name: text
                    onClicked: newFolderDialog.open()
                }
            }
            PsiBoardBar {
                objectName: "psiBoardBar"
                visible: screenState.showPsiBar
                width: parent.width
                signed: screenState.psiSigned
                statusLine: screenState.psiStatusLine
                onActivated: screenState.openPsiChecklist()
            }
            PlainLabel {
                objectName: "errorLine"
                visible: screenState.errorText !== ""
                width: parent.width
                text: screenState.errorText
                textFormat: Text.PlainText
                color: page.errorRed
                wrapMode: Text.Wrap
            }
            Item {
                visible: screenState.loading && !screenState.hasListing
                width: parent.width
                height: grid.height * 0.55
                BusyIndicator { anchors.centerIn: parent; running: parent.visible }
            }
            Column {
                objectName: "emptyState"
                // Also after a failed first load with nothing cached: the error line above says why.
                visible: !(screenState.loading && !screenState.hasListing) && grid.count === 0
                width: parent.width
                topPadding: 120
                spacing: 8
                Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "folder"; color: page.folderAccent; size: 48 }
                PlainLabel {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Last opp dokumenter som kan deles med interne og eksterne aktører."
                    font.bold: true
                    color: page.textColor
                    wrapMode: Text.Wrap
                }
                PlainLabel {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Opprett mapper eller last opp bilder, PDF, Word- og Excel-filer."
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    // ---- dialogs -----------------------------------------------------------------------------

    PlainDialog {
        id: newFolderDialog
        objectName: "newFolderDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: "Ny mappe"
        width: Math.min(420, parent ? parent.width - 48 : 420)
        closePolicy: screenState.creatingFolder ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onAboutToShow: { screenState.clearFolderDialogError(); folderName.text = ""; folderName.forceActiveFocus() }
        contentItem: Column {
            spacing: 6
            TextField {
                id: folderName
                objectName: "newFolderName"
                width: parent.width
                placeholderText: "Mappenavn"
                Accessible.name: "Mappenavn"
                focus: true
            }
            PlainLabel {
                objectName: "newFolderError"
                visible: screenState.folderDialogError !== ""
                width: parent.width
                text: screenState.folderDialogError
                textFormat: Text.PlainText
                color: page.errorRed
                wrapMode: Text.Wrap
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "newFolderCancel"
                text: "Avbryt"; flat: true
                enabled: !screenState.creatingFolder
                Accessible.name: text
                onClicked: newFolderDialog.close()
            }
            Button {
                objectName: "newFolderCreate"
                text: "Opprett"; flat: true
                enabled: !screenState.creatingFolder
                Accessible.name: text
                onClicked: screenState.submitNewFolder(folderName.text)
            }
        }
    }

    PlainDialog {
        id: renameDialog
        objectName: "renameDialog"
        property bool isFolder: false
        property var entryId: 0
        property string error: ""
        function show(folder, id) {
            isFolder = folder
            entryId = id
            error = ""
            title = folder ? "Gi nytt navn til mappe" : "Gi nytt navn til dokument"
            renameField.text = screenState.entryName(folder, id)
            open()
            renameField.forceActiveFocus()
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(420, parent ? parent.width - 48 : 420)
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        contentItem: Column {
            spacing: 6
            TextField {
                id: renameField
                objectName: "renameField"
                width: parent.width
                placeholderText: renameDialog.isFolder ? "Mappenavn" : "Filnavn"
                Accessible.name: placeholderText
            }
            PlainLabel {
                objectName: "renameError"
                visible: renameDialog.error !== ""
                text: renameDialog.error
                textFormat: Text.PlainText
                color: page.errorRed
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "renameCancel"
                text: "Avbryt"; flat: true
                Accessible.name: text
                onClicked: renameDialog.close()
            }
            Button {
                objectName: "renameSave"
                text: "Lagre navn"; flat: true
                Accessible.name: text
                onClicked: {
                    renameDialog.error = screenState.renameError(renameField.text)
                    if (renameDialog.error !== "")
                        return
                    renameDialog.close()
                    screenState.renameEntry(renameDialog.isFolder, renameDialog.entryId, renameField.text)
                }
            }
        }
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        property bool isFolder: false
        property var entryId: 0
        confirmFill: page.deleteRed
        onAnswered: function (confirmed) {
            if (confirmed)
                screenState.deleteEntry(isFolder, entryId)
        }
    }

    PlainDialog {
        id: moveDialog
        objectName: "moveDialog"
        property var info: ({})
        property var selection: -1
        function show(value) {
            info = value
            selection = value.currentFolderId
            open()
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: "Flytt dokument"
        width: Math.min(480, parent ? parent.width - 48 : 480)
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        component MoveOption: Rectangle {
            id: option
            property string optionTitle: ""
            property string optionSubtitle: ""
            property bool selected: false
            signal tapped()
            width: parent ? parent.width : 0
            implicitHeight: optionColumn.implicitHeight + 16
            radius: 12
            color: selected ? Qt.rgba(0.55, 0.91, 1, 0.18) : Qt.rgba(1, 1, 1, 0.04)
            Accessible.role: Accessible.RadioButton
            Accessible.name: optionTitle
            Accessible.checked: selected
            Rectangle {
                id: radio
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 18; height: 18; radius: 9
                color: "transparent"
                border.width: 2
                border.color: page.folderAccent
                Rectangle { anchors.centerIn: parent; width: 8; height: 8; radius: 4; color: page.folderAccent; visible: option.selected }
            }
            Column {
                id: optionColumn
                anchors.left: radio.right
                anchors.leftMargin: 10
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                PlainLabel { width: parent.width; text: option.optionTitle; textFormat: Text.PlainText; font.bold: option.selected; color: page.textColor; wrapMode: Text.Wrap }
                PlainLabel {
                    visible: option.optionSubtitle.trim() !== ""
                    width: parent.width
                    text: option.optionSubtitle
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: Theme.onSurfaceVariant
                }
            }
            MouseArea { anchors.fill: parent; onClicked: option.tapped() }
        }

        contentItem: Column {
            spacing: 10
            PlainLabel {
                objectName: "moveFileName"
                width: parent.width
                text: moveDialog.info.fileName || ""
                textFormat: Text.PlainText
                font.bold: true
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                color: page.textColor
            }
            Rectangle {
                width: parent.width
                height: locationColumn.implicitHeight + 16
                radius: 10
                color: Qt.rgba(1, 1, 1, 0.05)
                Column {
                    id: locationColumn
                    x: 10; y: 8
                    width: parent.width - 20
                    PlainLabel { text: "Nåværende plassering"; font.pixelSize: 11; color: Theme.onSurfaceVariant }
                    PlainLabel { objectName: "moveCurrentLabel"; width: parent.width; text: moveDialog.info.currentLabel || ""; textFormat: Text.PlainText; font.bold: true; color: page.textColor; wrapMode: Text.Wrap }
                }
            }
            MoveOption {
                objectName: "moveOptionRoot"
                optionTitle: moveDialog.info.rootTitle || ""
                optionSubtitle: moveDialog.info.rootSubtitle || ""
                selected: moveDialog.selection === -1
                onTapped: moveDialog.selection = -1
            }
            ListView {
                objectName: "moveOptions"
                width: parent.width
                height: Math.min(320, contentHeight)
                clip: true
                spacing: 8
                Accessible.role: Accessible.List
                model: moveDialog.info.options || []
                delegate: MoveOption {
                    required property var modelData
                    objectName: "moveOption_" + modelData.id
                    width: ListView.view.width
                    optionTitle: modelData.title
                    optionSubtitle: modelData.subtitle
                    selected: moveDialog.selection === modelData.id
                    onTapped: moveDialog.selection = modelData.id
                }
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "moveCancel"
                text: "Avbryt"; flat: true
                Accessible.name: text
                onClicked: moveDialog.close()
            }
            Button {
                objectName: "moveConfirm"
                text: "Flytt dokument"; flat: true
                enabled: moveDialog.selection !== moveDialog.info.currentFolderId
                Accessible.name: text
                onClicked: {
                    moveDialog.close()
                    screenState.moveDocument(moveDialog.info.documentId, moveDialog.selection)
                }
            }
        }
    }
}
