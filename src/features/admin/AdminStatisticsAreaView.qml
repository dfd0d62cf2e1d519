import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Admin

// The statistics area: the year filter, generated VEK documents, work-permit checklists, ABRA use
// and one card per used ABRA.
ColumnLayout {
    id: area
    property AdminStatisticsArea statistics
    property AdminAbraArea abra
    readonly property bool held: statistics.hasAbraStatistics

    spacing: 16

    BusyIndicator {
        objectName: "statisticsSpinner"
        visible: area.statistics.loading && !area.held
        running: visible
        Layout.alignment: Qt.AlignHCenter
    }
    AdminSectionCard {
        objectName: "statisticsErrorCard"
        visible: !area.statistics.loading && area.statistics.error !== "" && !area.held
        Layout.fillWidth: true
        title: "Statistikk"
        PlainLabel {
            objectName: "statisticsError"
            Layout.fillWidth: true
            text: area.statistics.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#FF9E9E"
        }
    }

    AdminSectionCard {
        objectName: "statisticsFilterCard"
        visible: area.held
        Layout.fillWidth: true
        title: "Filter"
        AdminDropdown {
            Layout.fillWidth: false
            Layout.preferredWidth: 220
            label: "År"
            boxName: "statisticsYearDropdown"
            options: area.statistics.yearChoices
            value: area.statistics.year
            onChosen: option => area.statistics.chooseYear(option)
        }
    }

    AdminSectionCard {
        objectName: "documentStatisticsCard"
        visible: area.held && area.statistics.documents.total !== undefined
        Layout.fillWidth: true
        title: "VEK dokumenter"
        trailing: AdminOutlinedButton {
            objectName: "documentDetailsButton"
            text: area.statistics.showDocumentDetails ? "Skjul" : "Vis"
            iconName: area.statistics.showDocumentDetails ? "visibility_off" : "visibility"
            onClicked: area.statistics.toggleDocumentDetails()
        }
        PlainLabel {
            Layout.fillWidth: true
            text: "Oversikt over hvem som har generert VEK-dokumenter til prosjekter, og hvor mange dokumenter hver bruker har generert."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
        }
        AdminStatChip {
            objectName: "documentTotalTile"
            caption: "Genererte VEK-dokumenter"
            value: String(area.statistics.documents.total)
            tone: "#7CEBDE"
        }
        PlainLabel {
            visible: !area.statistics.showDocumentDetails
            text: "Detaljer er skjult."
            textFormat: Text.PlainText
            color: Theme.onSurfaceVariant
        }
        ColumnLayout {
            objectName: "documentDetails"
            visible: area.statistics.showDocumentDetails
            Layout.fillWidth: true
            spacing: 10
            Accessible.role: Accessible.List
            Accessible.name: "Generert per bruker"
            AdminRankedBarChart {
                title: "Generert per bruker"
                emptyText: "Ingen VEK-dokumenter generert ennå."
                entries: area.statistics.documents.chart || []
            }
            PlainLabel {
                objectName: "noDocumentUsers"
                visible: (area.statistics.documents.users || []).length === 0
                text: "Ingen VEK-dokumenter generert ennå."
                textFormat: Text.PlainText
                color: Theme.onSurfaceVariant
            }
            Repeater {
                model: area.statistics.documents.users || []
                delegate: ColumnLayout {
                    id: userBlock
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 6
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 48
                        radius: 12
                        color: "#0E2230"
                        border.width: 1
                        border.color: "#1F3A4D"
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 12
                            anchors.rightMargin: 12
                            spacing: 10
                            Icon { name: "description"; size: 20; color: "#7CEBDE" }
                            PlainLabel {
                                Layout.fillWidth: true
                                text: userBlock.modelData.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: "#FFFFFF"
                                font.bold: true
                            }
                            AdminMiniPill { label: "Dokumenter"; value: String(userBlock.modelData.count); tone: "#7CEBDE" }
                        }
                    }
                    Repeater {
                        model: userBlock.modelData.documents
                        delegate: Rectangle {
                            required property var modelData
                            Layout.fillWidth: true
                            Layout.leftMargin: 16
                            implicitHeight: docColumn.implicitHeight + 20
                            radius: 10
                            color: "transparent"
                            border.width: 1
                            border.color: "#1F3A4D"
                            Icon {
                                x: 12
                                anchors.verticalCenter: parent.verticalCenter
                                name: "description_outline"
                                size: 18
                                color: "#9FB3C3"
                            }
                            ColumnLayout {
                                id: docColumn
                                x: 40
                                y: 10
                                width: parent.width - 52
                                spacing: 2
                                PlainLabel {
                                    Layout.fillWidth: true
                                    text: modelData.name
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                    color: "#FFFFFF"
                                    font.bold: true
                                }
                                PlainLabel {
                                    objectName: "generatedDocumentLine"
                                    Layout.fillWidth: true
                                    text: modelData.line
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    color: Theme.onSurfaceVariant
                                    font.pixelSize: 12
                                }
                            }
                        }
                    }
                    PlainLabel {
                        objectName: "missingFilenames"
                        visible: text !== ""
                        Layout.leftMargin: 16
                        text: userBlock.modelData.missing
                        textFormat: Text.PlainText
                        color: Theme.onSurfaceVariant
                        font.pixelSize: 12
                    }
                }
            }
        }
    }

    AdminSectionCard {
        objectName: "permitStatisticsCard"
        visible: area.held && area.statistics.permits.used !== undefined
        Layout.fillWidth: true
        title: "Work Permit - sjekklister"
        PlainLabel {
            Layout.fillWidth: true
            text: "Oversikt over hvor mange og hvilke Work Permit-sjekklister som blir brukt i løsningene."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AdminStatChip { caption: "Brukte sjekklister"; value: String(area.statistics.permits.used); tone: "#44D0C6" }
            AdminStatChip { caption: "Godkjente"; value: String(area.statistics.permits.completed); tone: "#50D66C" }
        }
        AdminSegmentBar {
            title: "Andel godkjente sjekklister"
            leftLabel: "Godkjent"
            leftCount: area.statistics.permits.completed
            leftColour: "#50D66C"
            rightLabel: "Ikke godkjent"
            rightCount: area.statistics.permits.notApproved
            rightColour: "#F0B35D"
            weights: area.statistics.permits.segment || [1, 1]
        }
        AdminRankedBarChart {
            title: "Mest brukte Work Permit-sjekklister"
            emptyText: "Ingen Work Permit-sjekklister registrert ennå."
            entries: area.statistics.permits.chart || []
        }
        PlainLabel {
            visible: (area.statistics.permits.rows || []).length === 0
            text: "Ingen Work Permit-sjekklister registrert ennå."
            textFormat: Text.PlainText
            color: Theme.onSurfaceVariant
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            Accessible.role: Accessible.List
            Accessible.name: "Work Permit-sjekklister"
            Repeater {
                model: area.statistics.permits.rows || []
                delegate: Rectangle {
                    required property var modelData
                    Layout.fillWidth: true
                    implicitHeight: permitRow.implicitHeight + 20
                    radius: 12
                    color: "#0E2230"
                    border.width: 1
                    border.color: "#1F3A4D"
                    RowLayout {
                        id: permitRow
                        x: 12
                        y: 10
                        width: parent.width - 24
                        spacing: 8
                        PlainLabel {
                            Layout.fillWidth: true
                            text: modelData.title
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: "#FFFFFF"
                            font.bold: true
                        }
                        AdminMiniPill { label: "Brukt"; value: String(modelData.used); tone: "#44D0C6" }
                        AdminMiniPill { label: "Godkjent"; value: String(modelData.completed); tone: "#4CD26B" }
                    }
                }
            }
        }
    }

    AdminSectionCard {
        objectName: "abraStatisticsCard"
        visible: area.held
        Layout.fillWidth: true
        title: "Statistikk"
        PlainLabel {
            Layout.fillWidth: true
            text: "Oversikt over hvilke ABRA-er som blir brukt når risikoanalysen godkjennes, og hvilke punkter som oftest kvitteres som OK eller NA."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AdminStatChip { caption: "Bekreftede ABRA-er"; value: String(area.statistics.abraUse.confirmed); tone: "#44D0C6" }
            AdminStatChip { caption: "OK"; value: String(area.statistics.abraUse.ok); tone: "#50D66C" }
            AdminStatChip { caption: "NA"; value: String(area.statistics.abraUse.na); tone: "#F06D6D" }
        }
        AdminSegmentBar {
            title: "Fordeling OK / NA"
            leftLabel: "OK"
            leftCount: area.statistics.abraUse.ok
            leftColour: "#50D66C"
            rightLabel: "NA"
            rightCount: area.statistics.abraUse.na
            rightColour: "#F06D6D"
            weights: area.statistics.abraUse.segment || [1, 1]
        }
        AdminRankedBarChart {
            objectName: "abraUseChart"
            title: "Mest brukte ABRA-er"
            emptyText: "Ingen ABRA-er registrert ennå."
            entries: area.statistics.abraUse.chart || []
        }
        AdminDropdown {
            label: "Velg brukt ABRA"
            boxName: "usedAbraDropdown"
            options: area.statistics.abraChoices
            value: area.statistics.selectedAbra === "" ? "Alle ABRA-er" : area.statistics.selectedAbra
            onChosen: option => area.statistics.chooseAbra(option)
        }
    }

    AdminSectionCard {
        objectName: "noUsedAbras"
        visible: area.held && area.statistics.usedAbraCards.length === 0
        Layout.fillWidth: true
        title: "Statistikk"
        PlainLabel {
            Layout.fillWidth: true
            text: "Fant ingen brukte ABRA-er for dette valget ennå."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
        }
    }
    Repeater {
        model: area.held ? area.statistics.usedAbraCards : []
        delegate: AdminSectionCard {
            id: usedCard
            required property var modelData
            required property int index
            objectName: "usedAbraCard_" + index
            Layout.fillWidth: true
            title: modelData.title
            trailing: [
                AdminOutlinedButton {
                    objectName: "usedAbraExpandButton"
                    text: usedCard.modelData.expanded ? "Skjul" : "Vis"
                    iconName: usedCard.modelData.expanded ? "visibility_off" : "visibility"
                    tone: "#44D0C6"
                    onClicked: area.statistics.toggleExpanded(usedCard.modelData.title)
                },
                AdminOutlinedButton {
                    objectName: "usedAbraDeleteButton"
                    text: "Slett"
                    iconName: "delete"
                    tone: "#E57373"
                    enabled: !area.abra.deleting
                    onClicked: area.statistics.deleteUsedAbra(usedCard.modelData.title)
                }
            ]
            Flow {
                Layout.fillWidth: true
                spacing: 8
                AdminMiniPill { label: "Godkjenninger"; value: String(usedCard.modelData.approvals); tone: "#44D0C6" }
                AdminMiniPill { label: "OK"; value: String(usedCard.modelData.ok); tone: "#4CD26B" }
                AdminMiniPill { label: "NA"; value: String(usedCard.modelData.na); tone: "#F06D6D" }
            }
            ColumnLayout {
                objectName: "usedAbraDetails"
                visible: usedCard.modelData.expanded
                Layout.fillWidth: true
                spacing: 8
                AdminSegmentBar {
                    title: "Fordeling i denne ABRA-en"
                    leftLabel: "OK"
                    leftCount: usedCard.modelData.ok
                    leftColour: "#4CD26B"
                    rightLabel: "NA"
                    rightCount: usedCard.modelData.na
                    rightColour: "#F06D6D"
                    weights: usedCard.modelData.segment
                }
                PlainLabel {
                    visible: usedCard.modelData.points.length === 0
                    text: "Ingen kvitterte punkter registrert ennå."
                    textFormat: Text.PlainText
                    color: Theme.onSurfaceVariant
                }
                Repeater {
                    model: usedCard.modelData.points
                    delegate: Rectangle {
                        required property var modelData
                        Layout.fillWidth: true
                        implicitHeight: pointRow.implicitHeight + 16
                        radius: 10
                        color: "transparent"
                        border.width: 1
                        border.color: "#1F3A4D"
                        RowLayout {
                            id: pointRow
                            x: 12
                            y: 8
                            width: parent.width - 24
                            spacing: 8
                            PlainLabel {
                                Layout.fillWidth: true
                                text: modelData.label
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: "#E3EDF4"
                            }
                            AdminMiniPill {
                                label: "OK"; value: String(modelData.ok)
                                badge: true; fill: "#153123"; textColor: "#8EEDAA"
                            }
                            AdminMiniPill {
                                label: "NA"; value: String(modelData.na)
                                badge: true; fill: "#341A1A"; textColor: "#FFA0A0"
                            }
                        }
                    }
                }
            }
        }
    }
}
