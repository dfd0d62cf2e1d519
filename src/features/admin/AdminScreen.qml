import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Admin

// The admin page: a dropdown of the areas, a header naming the chosen one and its content. All
// areas share one state; the embedded tabs are contents of their own, made anew whenever their
// area is shown.
AppShell {
    id: adminPage
    objectName: "AdminScreen"
    property var route

    title: "Admin"

    AdminScreenState {
        id: screenState
        objectName: "adminState"
    }
    Component.onCompleted: screenState.start()

    Connections {
        target: screenState
        function onMessage(text) { Navigator.showSnackBar(text, 4000) }
    }

    // Asks a question in the shared dialog and runs onYes only on its filled action button, onNo
    // (when given) on any other answer. question: { title, message, confirmText, fill }.
    property var pendingYes: null
    property var pendingNo: null
    function ask(question, onYes, onNo) {
        questionDialog.title = question.title
        questionDialog.message = question.message
        questionDialog.confirmText = question.confirmText
        questionDialog.confirmFill = question.fill
        adminPage.pendingYes = onYes
        adminPage.pendingNo = onNo === undefined ? null : onNo
        questionDialog.open()
    }
    // The ABRA delete is asked from the ABRA area and from the statistics' used-ABRA cards, so the
    // page, which is there whichever area shows, takes the question.
    Connections {
        target: screenState.abra
        function onQuestionAsked(title, text, confirmText) {
            adminPage.ask({ title: title, message: text, confirmText: confirmText, fill: "#C62828" },
                          () => screenState.abra.answerQuestion(true), () => screenState.abra.answerQuestion(false))
        }
    }
    ConfirmDialog {
        id: questionDialog
        objectName: "adminQuestion"
        destructive: false
        onAnswered: confirmed => {
            const run = confirmed ? adminPage.pendingYes : adminPage.pendingNo
            adminPage.pendingYes = null
            adminPage.pendingNo = null
            if (run)
                run()
        }
    }

    actions: [
        ToolButton {
            objectName: "adminRefreshButton"
            visible: screenState.hasAccess
            Accessible.name: "Oppdater"
            onClicked: screenState.refresh()
            contentItem: Icon { name: "refresh"; size: 24; color: adminPage.iconColor }
        }
    ]

    PlainLabel {
        objectName: "adminNoAccess"
        visible: !screenState.hasAccess
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 520)
        horizontalAlignment: Text.AlignHCenter
        text: screenState.noAccessText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.onSurface
        font.pixelSize: 17
    }

    BusyIndicator {
        objectName: "adminBodySpinner"
        visible: screenState.hasAccess && screenState.showsBodySpinner
        running: visible
        anchors.centerIn: parent
    }

    // The body goes while the user list loads in the areas that wait for it, and is made anew
    // afterwards (so are the embedded tabs of those areas).
    Loader {
        anchors.fill: parent
        active: screenState.hasAccess && !screenState.showsBodySpinner
        sourceComponent: bodyComponent
    }

    Component {
        id: bodyComponent
        Flickable {
            id: scroller
            objectName: "adminScroll"
            contentWidth: width
            contentHeight: column.implicitHeight + 24
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                width: Math.min(900, scroller.width)
                x: (scroller.width - width) / 2
                spacing: 16

                AdminDropdown {
                    label: "Velg område"
                    boxName: "adminAreaDropdown"
                    options: screenState.areaLabels.map((label, index) => index)
                    optionLabels: screenState.areaLabels
                    value: screenState.selectedTab
                    onChosen: option => screenState.setTab(option)
                }
                Rectangle {
                    objectName: "adminAreaHeader"
                    Layout.fillWidth: true
                    implicitHeight: Math.max(56, headerRow.implicitHeight + 24)
                    radius: 14
                    color: "#10263A"
                    border.width: 1
                    border.color: "#1F3A4D"
                    RowLayout {
                        id: headerRow
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 12
                        spacing: 12
                        PlainLabel {
                            objectName: "adminAreaTitle"
                            Layout.fillWidth: true
                            text: screenState.selectedLabel
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: "#FFFFFF"
                            font.pixelSize: 18
                            font.bold: true
                        }
                        AdminGuestSwitchButton {
                            visible: screenState.selectedTab === 7
                            guests: screenState.guests
                            page: adminPage
                        }
                    }
                }
                Loader {
                    objectName: "adminAreaContent"
                    Layout.fillWidth: true
                    sourceComponent: adminPage.areaComponent(screenState.selectedTab)
                }
            }
        }
    }

    // The content of each area, by number.
    function areaComponent(area) {
        switch (area) {
        case 0: return usersArea
        case 1: return coursesArea
        case 2: return linksArea
        case 3: return abraArea
        case 4: return statisticsArea
        case 5: return noticesArea
        case 6: return siteReportArea
        case 7: return guestsArea
        case 8: return documentDefaultsArea
        case 9: return aiArea
        case 10: return instructionsArea
        default: return placeholderArea
        }
    }

    Component {
        id: usersArea
        AdminUsersAreaView { adminState: screenState; page: adminPage }
    }
    Component {
        id: coursesArea
        AdminSectionCard { title: "Kurs"; CoursesAdminTab { Layout.fillWidth: true } }
    }
    Component {
        id: linksArea
        AdminSectionCard { title: "Lenker"; UsefulLinksAdminTab { Layout.fillWidth: true } }
    }
    Component {
        id: siteReportArea
        AdminSectionCard { title: "Anleggsrapport"; SiteReportAccessAdminTab { Layout.fillWidth: true } }
    }
    Component {
        id: instructionsArea
        AdminSectionCard { title: "Instrukser"; InstructionsAdminTab { Layout.fillWidth: true } }
    }
    Component {
        id: guestsArea
        AdminGuestsAreaView { guests: screenState.guests; page: adminPage }
    }
    Component {
        id: aiArea
        AdminAiAreaView { ai: screenState.ai }
    }
    Component {
        id: abraArea
        AdminAbraAreaView { abra: screenState.abra }
    }
    Component {
        id: statisticsArea
        AdminStatisticsAreaView { statistics: screenState.statistics; abra: screenState.abra }
    }
    Component {
        id: noticesArea
        AdminNoticesAreaView { notices: screenState.notices; page: adminPage }
    }
    Component {
        id: documentDefaultsArea
        AdminDocumentDefaultsAreaView { defaults: screenState.documentDefaults }
    }
    Component {
        id: placeholderArea
        AdminAreaPlaceholder { title: screenState.selectedLabel }
    }
}
