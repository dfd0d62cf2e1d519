import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Report

// The report menu of a job: "Risikorapport" for everybody, "Anleggsrapport" once the access check
// has found that the user may use the site report.
Item {
    id: page
    objectName: "ReportScreen"
    property var route

    readonly property color textColor: "#F4FCFF"
    readonly property color mutedText: Qt.rgba(1, 1, 1, 0.7)
    readonly property color panelBorder: Qt.rgba(1, 1, 1, 0.12)
    readonly property color cardFill: Qt.rgba(1, 1, 1, 0.06)
    readonly property color accent: "#7EE0C3"

    ReportScreenState {
        id: screenState
        objectName: "reportState"
    }

    // The check starts once, as soon as the page can read its route.
    function beginCheck() {
        if (page.route)
            screenState.begin(page.route.argument)
    }
    Component.onCompleted: beginCheck()
    onRouteChanged: beginCheck()

    // ---- parts -----------------------------------------------------------------------------------

    // The circular arrow at the right end of a card: decoration, not a button of its own.
    component ReportGlassActionButton: Rectangle {
        width: 44; height: 44; radius: 22
        color: Qt.rgba(1, 1, 1, 0.08)
        border.color: page.panelBorder
        Icon { anchors.centerIn: parent; name: "arrow_forward"; color: page.textColor; size: 22 }
    }

    component ReportMenuCard: AbstractButton {
        id: card
        property string iconName
        Layout.fillWidth: true
        implicitHeight: 96
        Accessible.name: text
        Accessible.role: Accessible.Button
        background: Rectangle {
            radius: 20
            color: card.down ? Qt.rgba(1, 1, 1, 0.12) : card.hovered ? Qt.rgba(1, 1, 1, 0.09) : page.cardFill
            border.color: card.visualFocus ? page.accent : page.panelBorder
        }
        contentItem: RowLayout {
            spacing: 16
            Rectangle {
                Layout.leftMargin: 4
                width: 52; height: 52; radius: 16
                color: Qt.rgba(0.49, 0.88, 0.76, 0.14)
                Icon { anchors.centerIn: parent; name: card.iconName; color: page.accent; size: 30; oddEvenFill: true }
            }
            PlainLabel {
                Layout.fillWidth: true
                text: card.text
                textFormat: Text.PlainText
                color: page.textColor
                font.pixelSize: 22
                font.bold: true
                elide: Text.ElideRight
            }
            ReportGlassActionButton { Layout.rightMargin: 4 }
        }
        leftPadding: 16
        rightPadding: 16
    }

    // ---- the page --------------------------------------------------------------------------------

    ReportBackground { anchors.fill: parent }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header: back, title, date pill.
        Item {
            Layout.fillWidth: true
            implicitHeight: 64
            AbstractButton {
                id: backButton
                objectName: "backButton"
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 40; height: 40
                Accessible.name: "Tilbake"
                ToolTip.text: "Tilbake" // fixed text
                ToolTip.visible: hovered
                ToolTip.delay: 500
                background: Rectangle { radius: width / 2; color: Qt.rgba(1, 1, 1, 0.08); border.color: page.panelBorder }
                contentItem: Item {
                    Icon { anchors.centerIn: parent; name: "arrow_back"; color: "white"; size: 20 }
                }
                onClicked: Navigator.pop()
            }
            PlainLabel {
                anchors.centerIn: parent
                text: "Rapport"
                color: page.textColor
                font.pixelSize: 20
                font.bold: true
            }
            Rectangle {
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                radius: height / 2
                color: Qt.rgba(1, 1, 1, 0.08)
                border.color: page.panelBorder
                implicitWidth: Math.max(datePill.implicitWidth + 24, 48)
                implicitHeight: 30
                PlainLabel {
                    id: datePill
                    objectName: "datePill"
                    anchors.centerIn: parent
                    text: screenState.datePill
                    color: page.textColor
                    textFormat: Text.PlainText
                }
            }
        }

        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth

            ColumnLayout {
                width: scroll.availableWidth
                spacing: 16

                Item { implicitHeight: 4 }

                PlainLabel {
                    objectName: "headingLine"
                    visible: screenState.hasJob
                    Layout.fillWidth: true
                    Layout.leftMargin: 20
                    Layout.rightMargin: 20
                    text: screenState.headingLine
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: page.textColor
                    font.pixelSize: 17
                    font.weight: Font.Black
                }

                ReportMenuCard {
                    objectName: "riskReportCard"
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    text: "Risikorapport"
                    iconName: "description_outline"
                    onClicked: Navigator.openNamed("/report/risk", screenState.routeArgument())
                }

                BusyIndicator {
                    objectName: "accessProgress"
                    visible: screenState.loading
                    running: visible
                    Layout.alignment: Qt.AlignHCenter
                }

                ReportMenuCard {
                    objectName: "siteReportCard"
                    visible: screenState.showSiteReport
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    text: "Anleggsrapport"
                    iconName: "article_outline"
                    onClicked: Navigator.openNamed("/site-report", screenState.routeArgument())
                }

                Item { implicitHeight: 16 }
            }
        }
    }
}
