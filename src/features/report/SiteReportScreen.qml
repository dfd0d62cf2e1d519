import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Report

// The site report form of one job: head fields, the sign photo, the performed activities with
// their photos, check points and deviations, and "Lagre" / "Generer rapport". The job's stored
// report is read right after the page is first shown.
Item {
    id: page
    objectName: "SiteReportScreen"
    property var route

    readonly property color textColor: "#F4FCFF"
    readonly property color mutedText: Qt.rgba(1, 1, 1, 0.7)
    readonly property color panelBorder: Qt.rgba(1, 1, 1, 0.12)
    readonly property color deleteRed: "#FF6B6B"
    readonly property color accent: "#7EC8FF"

    SiteReportScreenState {
        id: screenState
        objectName: "siteReportState"
        job: page.route ? page.route.argument : undefined
        onGenerateReportRequested: {
            const dialog = generateDialogComponent.createObject(page, { job: screenState.job, reportState: screenState })
            dialog.open()
        }
    }

    Component {
        id: generateDialogComponent
        GenerateSiteReportDialog {
            onCompletedWith: snackText => Navigator.showSnackBar(snackText, 4000)
        }
    }

    // ---- parts -----------------------------------------------------------------------------------

    component SectionLabel: PlainLabel {
        color: page.textColor
        font.pixelSize: 15
        font.bold: true
        textFormat: Text.PlainText
    }

    component ReportInput: ColumnLayout {
        id: input
        property alias label: inputLabel.text
        property alias placeholder: field.placeholderText
        property alias field: field
        property string value
        signal edited(string text)
        spacing: 4
        Layout.fillWidth: true
        PlainLabel { id: inputLabel; color: page.mutedText; textFormat: Text.PlainText }
        TextField {
            id: field
            objectName: input.objectName + "Field"
            Layout.fillWidth: true
            text: input.value
            Accessible.name: inputLabel.text
            Accessible.description: placeholderText
            onTextEdited: input.edited(text)
        }
    }

    component MultiLineInput: TextArea {
        id: area
        property int minLines: 3
        property int maxLines: 6
        property string value
        signal edited(string text)
        Layout.fillWidth: true
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        text: value
        Layout.minimumHeight: topPadding + bottomPadding + minLines * font.pixelSize * 1.4
        Layout.maximumHeight: topPadding + bottomPadding + maxLines * font.pixelSize * 1.4
        Accessible.name: placeholderText
        onTextChanged: if (text !== value) edited(text)
    }

    component EmptyImagePlaceholder: Column {
        property string text: "Legg til bilde"
        spacing: 6
        Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "add_photo"; color: page.mutedText; size: 32 }
        PlainLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: parent.text
            color: page.mutedText
            textFormat: Text.PlainText
        }
    }

    component RoundIconButton: AbstractButton {
        id: roundButton
        property string iconName
        property color fill: Qt.rgba(0, 0, 0, 0.65)
        property string tip
        width: 30; height: 30
        Accessible.name: tip
        PlainToolTip {
            text: roundButton.tip
            visible: roundButton.hovered
            delay: 500
        }
        background: Rectangle { radius: width / 2; color: roundButton.fill }
        contentItem: Item {
            Icon { anchors.centerIn: parent; name: roundButton.iconName; color: "white"; size: 18 }
        }
    }

    // ---- the page --------------------------------------------------------------------------------

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#0B1A26" }
            GradientStop { position: 1.0; color: "#06111A" }
        }
        Rectangle {
            x: -width / 3; y: -height / 4; width: 420; height: 420; radius: 210
            color: Qt.rgba(0.30, 0.65, 1.0, 0.08)
        }
        Rectangle {
            x: parent.width - width * 0.6; y: parent.height - height * 0.7; width: 360; height: 360; radius: 180
            color: Qt.rgba(0.39, 0.89, 0.65, 0.06)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header: back, title, date pill.
        Item {
            Layout.fillWidth: true
            implicitHeight: 64
            RoundIconButton {
                objectName: "backButton"
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 40; height: 40
                iconName: "arrow_back"
                tip: "Tilbake"
                fill: Qt.rgba(1, 1, 1, 0.08)
                onClicked: Navigator.pop()
            }
            PlainLabel {
                anchors.centerIn: parent
                text: "Anleggsrapport"
                color: page.textColor
                font.pixelSize: 20
                font.bold: true
            }
            Rectangle {
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                visible: datePill.text.length > 0
                radius: height / 2
                color: Qt.rgba(1, 1, 1, 0.08)
                border.color: page.panelBorder
                implicitWidth: datePill.implicitWidth + 24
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

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            visible: screenState.loading || screenState.saving
            spacing: 4
            ProgressBar { Layout.fillWidth: true; indeterminate: true }
            PlainLabel {
                objectName: "progressLine"
                text: screenState.progressText
                textFormat: Text.PlainText
                color: page.mutedText
            }
        }

        // The account's unsent draft met newer work, or the server refused it.
        KeptConflictCard {
            choice: screenState.keptChoice
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            visible: screenState.loadFailed
            PlainLabel {
                objectName: "loadError"
                Layout.fillWidth: true
                text: "Kunne ikke laste anleggsrapporten."
                color: Theme.error
                wrapMode: Text.Wrap
            }
            Button {
                objectName: "retryLoadButton"
                text: "Prøv igjen"
                Accessible.name: text
                onClicked: screenState.retryLoad()
            }
        }

        ScrollView {
            id: scroll
            objectName: "reportScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                objectName: "reportForm"
                width: scroll.availableWidth
                spacing: 0
                // The form takes input only once the stored report is in it: the load replaces
                // every field, so nothing typed or picked before would stay.
                enabled: screenState.loaded

                Rectangle {
                    Layout.fillWidth: true
                    Layout.margins: 16
                    implicitHeight: panel.implicitHeight + 40
                    radius: 22
                    color: Qt.rgba(1, 1, 1, 0.05)
                    border.color: page.panelBorder

                    ColumnLayout {
                        id: panel
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 20
                        spacing: 14

                        SectionLabel { text: "Anleggsrapport"; font.pixelSize: 18 }
                        ReportInput {
                            objectName: "jobName"
                            label: "Anlegg jobbnavn"
                            placeholder: "Skriv inn jobbnavn"
                            value: screenState.jobName
                            onEdited: (text) => screenState.jobName = text
                        }
                        ReportInput {
                            objectName: "date"
                            label: "Dato"
                            placeholder: "dd.mm.åååå"
                            value: screenState.date
                            onEdited: (text) => screenState.date = text
                        }
                        ReportInput {
                            objectName: "serialNumber"
                            label: "Serienummer"
                            placeholder: "Skriv inn serienummer"
                            value: screenState.serialNumber
                            onEdited: (text) => screenState.serialNumber = text
                        }
                        SectionLabel { text: "Beskrivelse" }
                        MultiLineInput {
                            objectName: "workDescriptionField"
                            placeholderText: "Skriv en kort beskrivelse"
                            minLines: 3; maxLines: 6
                            value: screenState.workDescription
                            onEdited: (text) => screenState.workDescription = text
                        }

                        SectionLabel { text: "Skilt" }
                        // The sign photo box.
                        Rectangle {
                            id: signBox
                            objectName: "signImageBox"
                            Layout.fillWidth: true
                            implicitHeight: 220
                            radius: 16
                            color: Qt.rgba(0, 0, 0, 0.25)
                            border.color: page.panelBorder
                            Accessible.role: Accessible.Button
                            Accessible.name: "Legg til bilde av skilt"
                            ReportImagePreview {
                                id: signPreview
                                anchors.fill: parent
                                anchors.margins: 6
                                crop: false
                                jobId: screenState.jobId
                                path: screenState.signImagePath
                                base64: screenState.signImageBase64
                                visible: hasImage
                            }
                            EmptyImagePlaceholder {
                                anchors.centerIn: parent
                                visible: !signPreview.hasImage
                                text: "Legg til bilde av skilt"
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: screenState.pickSignImage()
                            }
                            RoundIconButton {
                                objectName: "clearSignImageButton"
                                anchors.top: parent.top
                                anchors.right: parent.right
                                anchors.margins: 8
                                visible: screenState.signHasPath
                                iconName: "close"
                                tip: "Fjern bilde"
                                fill: "#D32F2F"
                                onClicked: screenState.clearSignImage()
                            }
                        }

                        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: page.panelBorder }
                        SectionLabel { text: "Utførte aktiviteter" }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 10
                            ReportInput {
                                objectName: "activityTitle"
                                label: "Aktivitet"
                                placeholder: "Beskriv utført aktivitet"
                                value: screenState.activityTitle
                                onEdited: (text) => screenState.activityTitle = text
                                field.onAccepted: screenState.addActivity()
                            }
                            Button {
                                objectName: "addActivityButton"
                                Layout.alignment: Qt.AlignBottom
                                implicitWidth: 52
                                implicitHeight: 52
                                Accessible.name: "Legg til aktivitet"
                                ToolTip.text: "Legg til aktivitet" // fixed text
                                ToolTip.visible: hovered
                                ToolTip.delay: 500
                                icon.source: ""
                                contentItem: Item {
                                    Icon { anchors.centerIn: parent; name: "add"; color: page.textColor; size: 26 }
                                }
                                onClicked: screenState.addActivity()
                            }
                        }

                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: 1
                            color: page.panelBorder
                            visible: activityRepeater.count > 0
                        }
                        ColumnLayout {
                            objectName: "activityList"
                            Layout.fillWidth: true
                            spacing: 12
                            Accessible.role: Accessible.List
                            // Keyed by the activity's uid: a change elsewhere in the list leaves
                            // a card, its focus and typed text alone.
                            Repeater {
                                id: activityRepeater
                                model: KeyedListModel { rows: screenState.activities; keyField: "uid" }
                                delegate: ActivityCard {
                                    required property var modelData
                                    required property int index
                                    Layout.fillWidth: true
                                    activity: modelData
                                    activityIndex: index
                                    reportState: screenState
                                }
                            }
                        }

                        RowLayout {
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            spacing: 12
                            Button {
                                objectName: "saveButton"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                implicitHeight: 52
                                text: "Lagre"
                                Accessible.name: text
                                enabled: screenState.canSave
                                highlighted: enabled
                                onClicked: screenState.saveReport()
                            }
                            Button {
                                objectName: "generateReportButton"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                implicitHeight: 52
                                text: "Generer rapport"
                                Accessible.name: text
                                enabled: screenState.canSave
                                highlighted: enabled
                                onClicked: screenState.openGenerateReportDialog()
                            }
                        }
                    }
                }
            }
        }
    }
}
