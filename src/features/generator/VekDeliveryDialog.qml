import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Tools
import VekRezed.Features.Generator

// "Lagre VEK-dokumenter": save the generated documents on this computer, or have the server store
// them in one of the user's projects. A tap outside or "Lukk" sends nothing.
Popup {
    id: dialog
    objectName: "deliveryDialog"
    property VekGeneratorDeliveryDialog delivery
    readonly property real windowWidth: parent ? parent.width : 0
    readonly property real windowHeight: parent ? parent.height : 0

    parent: Overlay.overlay
    z: 20
    modal: true
    focus: true
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }
    width: Math.min(640 + 2 * padding, windowWidth - 24)
    x: (windowWidth - width) / 2
    y: Math.max(12, (windowHeight - height) / 2)
    onDeliveryChanged: delivery ? open() : close()
    onClosed: if (delivery) delivery.dismiss()

    background: Rectangle {
        color: "#0F1E29"
        radius: 20
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }

    contentItem: ColumnLayout {
        spacing: 14

        PlainLabel {
            text: "Lagre VEK-dokumenter"
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.weight: Font.Bold
            font.pixelSize: 20
        }
        PlainLabel {
            objectName: "deliveryDocuments"
            Layout.fillWidth: true
            text: dialog.delivery ? dialog.delivery.documentTitles : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#C9D6DE"
        }
        Flow {
            Layout.fillWidth: true
            spacing: 10
            HistoryProjectScopeChip {
                objectName: "deliveryLocal"
                text: "Lagre lokalt"
                iconName: "save"
                selected: dialog.delivery ? !dialog.delivery.projectMode : true
                onClicked: dialog.delivery.setProjectMode(false)
            }
            HistoryProjectScopeChip {
                objectName: "deliveryProject"
                text: "Lagre i prosjekt"
                iconName: "folder"
                selected: dialog.delivery ? dialog.delivery.projectMode : false
                onClicked: dialog.delivery.setProjectMode(true)
            }
        }

        ColumnLayout {
            visible: dialog.delivery ? dialog.delivery.projectMode : false
            Layout.fillWidth: true
            spacing: 12
            Flow {
                visible: dialog.delivery ? dialog.delivery.maySeeAll : false
                Layout.fillWidth: true
                spacing: 10
                HistoryProjectScopeChip {
                    objectName: "deliveryScopeMine"
                    text: "Mine prosjekter"
                    iconName: "person_search"
                    selected: dialog.delivery ? !dialog.delivery.includeAll : false
                    onClicked: dialog.delivery.setIncludeAll(false)
                }
                HistoryProjectScopeChip {
                    objectName: "deliveryScopeAll"
                    text: "Alle prosjekter"
                    iconName: "inventory"
                    selected: dialog.delivery ? dialog.delivery.includeAll : false
                    onClicked: dialog.delivery.setIncludeAll(true)
                }
            }
            TextField {
                objectName: "deliverySearch"
                Layout.fillWidth: true
                placeholderText: "Søk etter prosjekt"
                Accessible.name: "Søk etter prosjekt"
                leftPadding: 40
                text: dialog.delivery ? dialog.delivery.search : ""
                onTextEdited: dialog.delivery.search = text
                Icon {
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    color: "#8FA3B0"
                    size: 20
                }
            }
            PlainLabel {
                text: "Dokumentene lagres i mappen VEK Plandokumenter."
                textFormat: Text.PlainText
                color: "#8FA3B0"
                font.pixelSize: 13
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: 300
                readonly property string jobsState: dialog.delivery ? dialog.delivery.jobsState : "idle"
                BusyIndicator {
                    objectName: "deliveryJobsLoading"
                    anchors.centerIn: parent
                    visible: parent.jobsState === "loading" || parent.jobsState === "idle"
                    running: visible
                }
                PlainLabel {
                    objectName: "deliveryJobsFailed"
                    anchors.centerIn: parent
                    visible: parent.jobsState === "failed"
                    text: "Kunne ikke hente prosjekter akkurat nå."
                    textFormat: Text.PlainText
                    color: "#FF8A8A"
                }
                PlainLabel {
                    objectName: "deliveryNoJobs"
                    anchors.centerIn: parent
                    visible: parent.jobsState === "loaded" && jobList.count === 0
                    text: "Ingen prosjekter funnet."
                    textFormat: Text.PlainText
                    color: "#8FA3B0"
                }
                ListView {
                    id: jobList
                    objectName: "deliveryJobList"
                    anchors.fill: parent
                    visible: parent.jobsState === "loaded"
                    clip: true
                    // Rows kept by id: choosing a job or typing a search leaves the list where it is scrolled.
                    model: KeyedListModel { rows: dialog.delivery ? dialog.delivery.jobs : [] }
                    Accessible.role: Accessible.List
                    ScrollBar.vertical: ScrollBar {}
                    delegate: PlainItemDelegate {
                        id: tile
                        required property var modelData
                        required property int index
                        objectName: "deliveryJob_" + modelData.id
                        width: ListView.view.width
                        text: modelData.title
                        Accessible.name: text
                        highlighted: modelData.selected
                        background: Rectangle {
                            color: tile.modelData.selected ? Qt.rgba(0.18, 0.83, 0.78, 0.18) : "transparent"
                            Rectangle {
                                visible: tile.index > 0
                                width: parent.width
                                height: 1
                                color: Qt.rgba(1, 1, 1, 0.10)
                            }
                        }
                        contentItem: RowLayout {
                            spacing: 12
                            Icon {
                                name: tile.modelData.selected ? "check_circle" : "work"
                                color: tile.modelData.selected ? "#2ED3C6" : "#B8C8D2"
                                size: 22
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                PlainLabel {
                                    Layout.fillWidth: true
                                    text: tile.modelData.title
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: "#FFFFFF"
                                    font.weight: Font.DemiBold
                                }
                                PlainLabel {
                                    visible: text !== ""
                                    Layout.fillWidth: true
                                    text: tile.modelData.subtitle
                                    textFormat: Text.PlainText
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                    color: "#8FA3B0"
                                    font.pixelSize: 13
                                }
                            }
                        }
                        onClicked: dialog.delivery.selectJob(modelData.id)
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Item { Layout.fillWidth: true }
            Button {
                objectName: "deliveryClose"
                text: "Lukk"
                flat: true
                Accessible.name: text
                onClicked: dialog.close()
            }
            Button {
                id: continueButton
                objectName: "deliveryContinue"
                text: "Fortsett"
                enabled: dialog.delivery ? dialog.delivery.canContinue : false
                Accessible.name: text
                contentItem: RowLayout {
                    spacing: 6
                    Icon {
                        name: dialog.delivery && dialog.delivery.projectMode ? "folder" : "save"
                        color: continueButton.enabled ? "#0B1A24" : "#5D6B73"
                        size: 18
                    }
                    PlainLabel {
                        text: continueButton.text
                        textFormat: Text.PlainText
                        color: continueButton.enabled ? "#0B1A24" : "#5D6B73"
                        font.weight: Font.Bold
                    }
                }
                background: Rectangle {
                    implicitHeight: 40
                    radius: 10
                    color: continueButton.enabled ? "#2ED3C6" : "#2E3A41"
                }
                onClicked: dialog.delivery.finish()
            }
        }
    }
}
