import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Report

// The read-only risk report of a job: confirmed ABRAs with their reflections, other risks with
// their residual risk, completed checklists and the participants' signatures, then "Generer PDF".
Item {
    id: page
    objectName: "RiskReportScreen"
    property var route

    // The PDF export of this job: its dialog, then the way out of the report.
    function openGenerateDialog() {
        riskExport.open(page.route ? page.route.argument : undefined)
    }

    RiskReportExport { id: riskExport }

    readonly property color textColor: "#F4FCFF"
    readonly property color mutedText: Qt.rgba(1, 1, 1, 0.7)
    readonly property color panelBorder: Qt.rgba(1, 1, 1, 0.12)
    readonly property color boxFill: Qt.rgba(1, 1, 1, 0.05)
    readonly property color readGreen: "#57D978"
    // The residual-risk bar: green, amber and red, or a neutral translucent white.
    readonly property color lowFill: "#1E6E47"
    readonly property color lowBorder: "#57D978"
    readonly property color mediumFill: "#E0A400"
    readonly property color mediumBorder: "#FFD15A"
    readonly property color mediumText: "#1A1300"
    readonly property color highFill: "#D73A34"
    readonly property color highBorder: "#FF8B86"
    readonly property color signatureStroke: "#D4F8EE"

    RiskReportScreenState {
        id: screenState
        objectName: "riskReportState"
        job: page.route ? page.route.argument : undefined
    }

    // ---- parts -----------------------------------------------------------------------------------

    component ReportSectionCard: Rectangle {
        id: sectionCard
        property string title
        default property alias content: sectionColumn.data
        Layout.fillWidth: true
        implicitHeight: sectionColumn.implicitHeight + 32
        radius: 20
        color: Qt.rgba(1, 1, 1, 0.06)
        border.color: page.panelBorder
        ColumnLayout {
            id: sectionColumn
            x: 16; y: 16
            width: sectionCard.width - 32
            spacing: 10
            PlainLabel {
                text: sectionCard.title
                textFormat: Text.PlainText
                color: page.textColor
                font.pixelSize: 20
                font.bold: true
                Layout.fillWidth: true
                wrapMode: Text.Wrap
            }
        }
    }

    component BodyText: PlainLabel {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: page.textColor
    }

    component EmptyText: BodyText { color: page.mutedText }

    component Box: Rectangle {
        id: box
        default property alias content: boxColumn.data
        Layout.fillWidth: true
        implicitHeight: boxColumn.implicitHeight + 24
        radius: 14
        color: page.boxFill
        border.color: page.panelBorder
        ColumnLayout {
            id: boxColumn
            x: 12; y: 12
            width: box.width - 24
            spacing: 6
        }
    }

    component ResidualRiskChip: Rectangle {
        id: chip
        property string label
        property string tone
        Layout.fillWidth: true
        implicitHeight: chipText.implicitHeight + 16
        radius: 10
        color: tone === "low" ? page.lowFill : tone === "medium" ? page.mediumFill
             : tone === "high" ? page.highFill : Qt.rgba(1, 1, 1, 0.08)
        border.color: tone === "low" ? page.lowBorder : tone === "medium" ? page.mediumBorder
                    : tone === "high" ? page.highBorder : Qt.rgba(1, 1, 1, 0.22)
        PlainLabel {
            id: chipText
            objectName: "residualText"
            anchors.verticalCenter: parent.verticalCenter
            x: 12
            width: chip.width - 24
            text: "Restrisiko: " + chip.label
            textFormat: Text.PlainText
            font.bold: true
            color: chip.tone === "medium" ? page.mediumText : "white"
            elide: Text.ElideRight
        }
    }

    // A stored signature: "-" when empty, drawn when it decodes to entries, else its text.
    component SignaturePreview: Item {
        id: preview
        property string signature
        Layout.fillWidth: true
        implicitHeight: 120
        ReportSignaturePainter {
            id: painter
            objectName: "signaturePainter"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            height: 120
            signature: preview.signature
            visible: preview.signature !== "" && hasEntries
        }
        PlainLabel {
            objectName: "signatureText"
            anchors.centerIn: parent
            width: parent.width - 24
            horizontalAlignment: Text.AlignHCenter
            visible: !painter.visible
            text: preview.signature === "" ? "-" : preview.signature
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 3
            elide: Text.ElideRight
            color: page.textColor
            font.pixelSize: 26
            font.weight: Font.Light
        }
    }

    component RiskReportGlassButton: AbstractButton {
        id: glass
        Layout.fillWidth: true
        implicitHeight: 54
        Accessible.name: text
        Accessible.role: Accessible.Button
        background: Rectangle {
            radius: 18
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: glass.down ? "#2E8C78" : "#267A69" }
                GradientStop { position: 1.0; color: glass.down ? "#2D6E9E" : "#245E8A" }
            }
            border.color: glass.visualFocus ? "white" : Qt.rgba(1, 1, 1, 0.25)
        }
        contentItem: PlainLabel {
            text: glass.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: "white"
            font.pixelSize: 17
            font.bold: true
        }
    }

    // ---- the page --------------------------------------------------------------------------------

    ReportBackground { anchors.fill: parent }

    // Header: back, title, date pill.
    Item {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 64
        AbstractButton {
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
            visible: screenState.hasJob
            anchors.centerIn: parent
            text: "Risikorapport"
            color: page.textColor
            font.pixelSize: 20
            font.bold: true
        }
        Rectangle {
            visible: screenState.hasJob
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

    PlainLabel {
        objectName: "noJobText"
        visible: !screenState.hasJob
        anchors.centerIn: parent
        text: "Ingen jobb valgt."
        color: page.textColor
    }

    BusyIndicator {
        objectName: "loadProgress"
        visible: screenState.hasJob && screenState.loading
        running: visible
        anchors.centerIn: parent
    }

    PlainLabel {
        objectName: "loadFailedText"
        visible: screenState.hasJob && screenState.loadFailed
        anchors.centerIn: parent
        text: "Kunne ikke laste risikorapporten."
        color: Theme.error
    }

    ScrollView {
        id: scroll
        objectName: "reportBody"
        visible: screenState.hasJob && screenState.loaded
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: availableWidth

        ColumnLayout {
            x: 16
            width: scroll.availableWidth - 32
            spacing: 16

            PlainLabel {
                objectName: "jobTitle"
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: screenState.jobTitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: page.textColor
                font.pixelSize: 26
                font.bold: true
            }

            ReportSectionCard {
                objectName: "abraSection"
                title: "ABRA"
                BodyText { objectName: "jobLine"; text: screenState.jobLine; color: page.mutedText }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: page.panelBorder }
                EmptyText {
                    objectName: "abraEmpty"
                    visible: screenState.abras.length === 0
                    text: "Ingen ABRA registrert ennå."
                }
                Repeater {
                    model: screenState.abras
                    delegate: Box {
                        objectName: "abraBox" + index
                        required property var modelData
                        required property int index
                        BodyText { text: modelData.title; font.bold: true; font.pixelSize: 16 }
                        BodyText { text: "Lest og forstått"; color: page.readGreen; font.bold: true }
                        BodyText {
                            visible: modelData.confirmedText !== ""
                            text: "Bekreftet: " + modelData.confirmedText
                            color: page.mutedText
                        }
                        Repeater {
                            model: modelData.reflections
                            delegate: Rectangle {
                                id: reflectionBox
                                required property var modelData
                                Layout.fillWidth: true
                                implicitHeight: reflectionColumn.implicitHeight + 16
                                radius: 10
                                color: Qt.rgba(1, 1, 1, 0.05)
                                ColumnLayout {
                                    id: reflectionColumn
                                    x: 10; y: 8
                                    width: reflectionBox.width - 20
                                    spacing: 2
                                    BodyText { objectName: "reflectionText"; text: "Refleksjon: " + reflectionBox.modelData.text }
                                    BodyText {
                                        visible: reflectionBox.modelData.time !== ""
                                        text: reflectionBox.modelData.time
                                        color: page.mutedText
                                        font.pixelSize: 12
                                    }
                                }
                            }
                        }
                    }
                }
            }

            ReportSectionCard {
                objectName: "otherRiskSection"
                title: "SJA - andre risikoer"
                EmptyText {
                    visible: screenState.otherRisks.length === 0
                    text: "Ingen andre risikoer registrert."
                }
                Repeater {
                    model: screenState.otherRisks
                    delegate: Box {
                        objectName: "otherRiskBox" + index
                        required property var modelData
                        required property int index
                        BodyText { text: modelData.heading; font.bold: true; font.pixelSize: 16 }
                        BodyText { text: "Oppgave: " + modelData.task }
                        BodyText { text: "Risiko: " + modelData.risk }
                        BodyText { text: "Tiltak: " + modelData.action }
                        BodyText { text: modelData.levels; color: page.mutedText }
                        ResidualRiskChip { label: modelData.residual; tone: modelData.tone }
                    }
                }
            }

            ReportSectionCard {
                objectName: "checklistSection"
                title: "Gjennomførte sjekklister"
                EmptyText {
                    visible: screenState.checklists.length === 0
                    text: "Ingen sjekklister fullført ennå."
                }
                Repeater {
                    model: screenState.checklists
                    delegate: RowLayout {
                        objectName: "checklistRow" + index
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        spacing: 10
                        Icon { name: "check"; color: page.readGreen; size: 22; Layout.alignment: Qt.AlignTop }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            BodyText { text: modelData.name; font.bold: true }
                            BodyText {
                                visible: modelData.date !== ""
                                text: "Dato: " + modelData.date
                                color: page.mutedText
                            }
                        }
                    }
                }
            }

            ReportSectionCard {
                objectName: "signatureSection"
                title: "Signaturer"
                BodyText { text: "Bekreftede signaturer fra SJA"; color: page.mutedText }
                EmptyText {
                    visible: screenState.signatures.length === 0
                    text: "Ingen signaturer registrert ennå."
                }
                Repeater {
                    model: screenState.signatures
                    delegate: ColumnLayout {
                        objectName: "signatureBox" + index
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        spacing: 6
                        BodyText { text: modelData.name; font.bold: true }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: Math.max(120, preview.implicitHeight)
                            radius: 12
                            color: Qt.rgba(0, 0, 0, 0.25)
                            border.color: page.panelBorder
                            SignaturePreview {
                                id: preview
                                anchors.fill: parent
                                signature: modelData.data
                            }
                        }
                    }
                }
            }

            RiskReportGlassButton {
                objectName: "generatePdfButton"
                text: "Generer PDF"
                onClicked: page.openGenerateDialog()
            }

            Item { implicitHeight: 16 }
        }
    }
}
