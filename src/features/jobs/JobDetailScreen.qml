import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import VekRezed.Widgets
import VekRezed.Features.Jobs

// The hub of one job: header with the "Offline" mark, the job's title line, the three action cards
// (risk analysis, report, documents) lit when the job already has that kind of content, the offline
// section, the job actions for users who are not guests, and the bottom bar to the utility pages.
Item {
    id: page
    objectName: "JobDetailScreen"
    property var route

    // The green of a card whose kind of content the job already has.
    readonly property color litAccent: "#63E3A7"
    readonly property color textColor: "#F4FCFF"
    readonly property color archiveOrange: "#FFB74D"
    readonly property color deleteRed: "#FF6B6B"
    readonly property color darkRed: "#B3261E"

    readonly property var flag: screenState.hasJob ? OfflineHeaderStateBus.flagFor(screenState.jobId) : null
    readonly property bool offline: flag !== null && flag.value

    JobDetailScreenState {
        id: screenState
        objectName: "jobDetailState"
        job: page.route ? page.route.argument : undefined
    }

    ShareJobState {
        id: shareState
        objectName: "shareState"
        jobId: screenState.jobId
        onChoiceReady: shareChoiceDialog.open()
    }

    // ---- parts of the page -------------------------------------------------------------------

    // A decorative arrow pill: bright when lit, faint otherwise.
    component ReferencePillArrow: Rectangle {
        property bool lit: false
        implicitWidth: 44
        implicitHeight: 28
        radius: height / 2
        color: lit ? Qt.rgba(0.39, 0.89, 0.65, 0.22) : Qt.rgba(1, 1, 1, 0.06)
        border.width: 1
        border.color: lit ? Qt.rgba(0.39, 0.89, 0.65, 0.65) : Qt.rgba(1, 1, 1, 0.14)
        Icon {
            anchors.centerIn: parent
            name: "chevron_right"
            size: 22
            color: parent.lit ? page.litAccent : Qt.rgba(1, 1, 1, 0.35)
        }
    }

    // One tap target: icon, bold title and the arrow pill; the accent colour marks existing content.
    component GlassActionCard: AbstractButton {
        id: card
        property string iconName: ""
        property color accent: "transparent"
        readonly property bool lit: accent.a > 0
        Layout.fillWidth: true
        implicitHeight: 78
        Accessible.name: text
        focusPolicy: Qt.TabFocus

        background: Rectangle {
            radius: 22
            gradient: Gradient {
                GradientStop { position: 0.0; color: card.down ? "#1A3345" : "#14293A" }
                GradientStop { position: 1.0; color: card.down ? "#112636" : "#0D1E2B" }
            }
            border.width: 1
            border.color: card.lit ? Qt.rgba(0.39, 0.89, 0.65, 0.35) : Qt.rgba(1, 1, 1, 0.10)
        }
        contentItem: RowLayout {
            spacing: 16
            Rectangle {
                Layout.leftMargin: 6
                width: 46
                height: 46
                radius: 14
                color: Qt.rgba(1, 1, 1, 0.06)
                Icon {
                    anchors.centerIn: parent
                    name: card.iconName
                    size: 26
                    color: card.lit ? card.accent : Qt.rgba(1, 1, 1, 0.92)
                }
            }
            PlainLabel {
                Layout.fillWidth: true
                text: card.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: page.textColor
                font.pixelSize: 18
                font.weight: Font.Bold
            }
            ReferencePillArrow {
                Layout.rightMargin: 6
                lit: true
            }
        }
        leftPadding: 14
        rightPadding: 14
    }

    // A full-width filled button with icon and bold label on a three-colour gradient with a glow.
    component FuturisticWideActionButton: AbstractButton {
        id: wide
        property string iconName: ""
        property color color1
        property color color2
        property color color3
        property color glow
        Layout.fillWidth: true
        implicitHeight: 54
        Accessible.name: text
        focusPolicy: Qt.TabFocus
        background: Item {
            Rectangle {
                anchors.fill: parent
                anchors.margins: -3
                radius: 20
                color: wide.glow
                opacity: 0.18
            }
            Rectangle {
                anchors.fill: parent
                radius: 18
                opacity: wide.down ? 0.85 : 1
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: wide.color1 }
                    GradientStop { position: 0.5; color: wide.color2 }
                    GradientStop { position: 1.0; color: wide.color3 }
                }
            }
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 10
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: wide.iconName
                    size: 22
                    color: "#FFFFFF"
                }
                PlainLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    text: wide.text
                    textFormat: Text.PlainText
                    color: "#FFFFFF"
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
            }
        }
    }

    // An outlined full-width button in one colour.
    component OutlinedActionButton: AbstractButton {
        id: outlined
        property string iconName: ""
        property color tint
        Layout.fillWidth: true
        implicitHeight: 50
        Accessible.name: text
        focusPolicy: Qt.TabFocus
        background: Rectangle {
            radius: 16
            color: outlined.down ? Qt.rgba(outlined.tint.r, outlined.tint.g, outlined.tint.b, 0.14) : "transparent"
            border.width: 1.5
            border.color: outlined.tint
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 10
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: outlined.iconName !== ""
                    name: outlined.iconName
                    size: 22
                    color: outlined.tint
                }
                PlainLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    text: outlined.text
                    textFormat: Text.PlainText
                    color: outlined.tint
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    // ---- the constant backdrop ---------------------------------------------------------------

    Rectangle {
        objectName: "detailBackground"
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#0A1C28" }
            GradientStop { position: 0.6; color: "#061019" }
            GradientStop { position: 1.0; color: "#07131D" }
        }
    }
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: page.width * 0.15; centerY: page.height * 0.2
                centerRadius: Math.max(page.width, page.height) * 0.35
                focalX: centerX; focalY: centerY
                GradientStop { position: 0.0; color: Qt.rgba(0.30, 0.71, 0.67, 0.20) }
                GradientStop { position: 1.0; color: Qt.rgba(0.30, 0.71, 0.67, 0.0) }
            }
            PathSvg { path: "M0 0H" + page.width + "V" + page.height + "H0Z" }
        }
        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: page.width * 0.88; centerY: page.height * 0.72
                centerRadius: Math.max(page.width, page.height) * 0.30
                focalX: centerX; focalY: centerY
                GradientStop { position: 0.0; color: Qt.rgba(0.25, 0.55, 0.78, 0.16) }
                GradientStop { position: 1.0; color: Qt.rgba(0.25, 0.55, 0.78, 0.0) }
            }
            PathSvg { path: "M0 0H" + page.width + "V" + page.height + "H0Z" }
        }
    }

    PlainLabel {
        objectName: "noJobText"
        visible: !screenState.hasJob
        anchors.centerIn: parent
        text: "Ingen oppdrag valgt."
        textFormat: Text.PlainText
        color: page.textColor
        font.pixelSize: 18
    }

    // ---- header ------------------------------------------------------------------------------

    Item {
        id: header
        objectName: "detailHeader"
        visible: screenState.hasJob
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: 8
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        height: 64

        AbstractButton {
            id: backButton
            objectName: "detailBackButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.Button
            Accessible.name: "Tilbake"
            ToolTip.text: "Tilbake" // fixed text
            ToolTip.visible: hovered
            ToolTip.delay: 600
            onClicked: Navigator.pop()
            background: Rectangle {
                radius: width / 2
                color: backButton.pressed ? "#24465E" : (backButton.hovered ? "#1D3B50" : "#163044")
                border.width: 1
                border.color: "#2A4A5E"
            }
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "arrow_back"
                    size: 24
                    color: page.textColor
                }
            }
        }

        Row {
            anchors.centerIn: parent
            spacing: 8
            PlainLabel {
                id: titleText
                objectName: "detailTitle"
                text: "Oppdrag"
                textFormat: Text.PlainText
                color: page.textColor
                font.pixelSize: 24
                font.weight: Font.Bold
            }
            PlainLabel {
                objectName: "offlineMark"
                visible: page.offline
                anchors.baseline: titleText.baseline
                text: "Offline"
                textFormat: Text.PlainText
                color: page.litAccent
                font.pixelSize: 18
                font.weight: Font.Bold
            }
        }

        Rectangle {
            objectName: "scheduledDatePill"
            visible: dateLabel.text !== ""
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: dateLabel.implicitWidth + 28
            height: 34
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.07)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.14)
            PlainLabel {
                id: dateLabel
                objectName: "scheduledDateLabel"
                anchors.centerIn: parent
                text: screenState.scheduledDate
                textFormat: Text.PlainText
                color: page.textColor
                font.pixelSize: 14
            }
        }
    }

    // ---- the list ----------------------------------------------------------------------------

    Flickable {
        id: scroller
        objectName: "detailScroll"
        visible: screenState.hasJob
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomBar.visible ? bottomBar.top : parent.bottom
        anchors.topMargin: 8
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(760, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: 12
            spacing: 14

            PlainLabel {
                objectName: "jobTitleLine"
                Layout.fillWidth: true
                Layout.bottomMargin: 6
                text: screenState.titleLine
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: page.textColor
                font.pixelSize: 24
                font.weight: Font.Bold
            }

            GlassActionCard {
                objectName: "riskAnalysisCard"
                text: "Risikoanalyse"
                iconName: "checklist"
                accent: screenState.riskAnalysisLit ? page.litAccent : "transparent"
                onClicked: screenState.openRiskAnalysis()
            }
            GlassActionCard {
                objectName: "reportCard"
                text: "Rapport"
                iconName: "badge"
                accent: screenState.reportLit ? page.litAccent : "transparent"
                onClicked: screenState.openReport()
            }
            GlassActionCard {
                objectName: "documentsCard"
                text: screenState.documentsTitle
                iconName: screenState.documentsIcon
                accent: screenState.documentsLit ? page.litAccent : "transparent"
                onClicked: screenState.openDocuments()
            }

            OfflineControlSection {
                Layout.fillWidth: true
                job: page.route ? page.route.argument : undefined
            }

            FuturisticWideActionButton {
                objectName: "editJobButton"
                visible: screenState.showEdit
                Layout.topMargin: 6
                text: "Rediger oppdrag"
                iconName: "edit"
                color1: "#1F8A7A"; color2: "#26A69A"; color3: "#2BB5A0"
                glow: "#4DB6AC"
                onClicked: screenState.openEditJob()
            }
            FuturisticWideActionButton {
                objectName: "shareJobButton"
                visible: screenState.showShare
                text: "Del oppdrag"
                iconName: "share"
                color1: "#1E5FA8"; color2: "#2979C9"; color3: "#3A8EDB"
                glow: "#4F9BE6"
                onClicked: shareState.start()
            }
            OutlinedActionButton {
                objectName: "archiveJobButton"
                visible: screenState.showArchive
                text: "Arkiver"
                iconName: "archive"
                tint: page.archiveOrange
                onClicked: archiveDialog.open()
            }
            OutlinedActionButton {
                objectName: "deleteJobButton"
                visible: screenState.showDelete
                text: "Slett jobb"
                iconName: "delete"
                tint: page.deleteRed
                onClicked: deleteDialog.open()
            }
        }
    }

    MainBottomBar {
        id: bottomBar
        objectName: "detailBottomBar"
        // Guests get none; without a job there is no offline flag to bind it to.
        visible: screenState.hasJob && !screenState.isGuest
        active: !page.offline
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }

    // ---- dialogs -----------------------------------------------------------------------------

    ConfirmDialog {
        id: deleteDialog
        objectName: "deleteJobDialog"
        title: "Slett jobb?"
        message: screenState.deleteQuestionText
        confirmText: "Slett"
        confirmFill: page.darkRed
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
        onAnswered: confirmed => { if (confirmed) screenState.deleteJob() }
    }

    ConfirmDialog {
        id: archiveDialog
        objectName: "archiveJobDialog"
        title: "Arkivere oppdrag?"
        message: screenState.archiveQuestionText
        confirmText: "Arkiver"
        destructive: false
        confirmFill: "#C77800"
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
        onAnswered: confirmed => { if (confirmed) screenState.archiveJob() }
    }

    ShareChoiceDialog {
        id: shareChoiceDialog
        guestEnabled: shareState.guestInvitesEnabled
        onChosen: choice => {
            if (choice === "internal") {
                shareState.startInternal()
                internalShareDialog.open()
            } else if (choice === "guest") {
                const dialog = inviteDialogComponent.createObject(page, { jobId: screenState.jobId })
                dialog.open()
            }
        }
    }

    InternalShareDialog {
        id: internalShareDialog
        shareState: shareState
    }

    Component {
        id: inviteDialogComponent
        InviteGuestDialog {
            onAnswered: accepted => {
                if (accepted)
                    shareState.guestInvited()
            }
        }
    }
}
