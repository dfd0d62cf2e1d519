import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Documents

// The simple view ("Enkel visning") of a Word, Excel or CSV document: an information card with
// the button that opens the file in its own program, and below it what the program's own readers
// make of the file. Pushed by the documents page with OfficePreviewArgs.
AppShell {
    id: page
    objectName: "OfficePreviewScreen"
    property var route

    readonly property color textColor: "#F4FCFF"
    readonly property color cardColor: "#0E2130"
    readonly property color cardBorder: "#1E3A4C"

    title: screenState.fileName

    OfficePreviewScreenState {
        id: screenState
        objectName: "officePreviewState"
        argument: page.route ? page.route.argument : undefined
    }

    actions: [
        ToolButton {
            objectName: "showInfoButton"
            visible: screenState.infoHidden
            Accessible.name: "Vis dokumentinfo"
            ToolTip.text: "Vis dokumentinfo" // fixed text
            ToolTip.visible: hovered
            ToolTip.delay: 600
            onClicked: screenState.infoHidden = false
            contentItem: Item {
                implicitWidth: 24
                implicitHeight: 24
                Icon { anchors.centerIn: parent; name: "visibility"; color: page.textColor; size: 24 }
            }
        }
    ]

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        // The information card.
        Rectangle {
            objectName: "infoCard"
            visible: !screenState.infoHidden
            Layout.fillWidth: true
            implicitHeight: infoColumn.implicitHeight + 32
            radius: 18
            color: page.cardColor
            border.width: 1
            border.color: page.cardBorder

            ColumnLayout {
                id: infoColumn
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 14
                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        implicitWidth: 52
                        implicitHeight: 52
                        radius: 14
                        color: Qt.rgba(screenState.accent.r, screenState.accent.g, screenState.accent.b, 0.16)
                        Icon {
                            anchors.centerIn: parent
                            name: screenState.cardIcon
                            color: screenState.accent
                            size: 28
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        PlainLabel {
                            text: "Enkel visning"
                            color: Theme.onSurfaceVariant
                            font.pixelSize: 12
                        }
                        PlainLabel {
                            objectName: "typeLabel"
                            text: screenState.typeLabel
                            textFormat: Text.PlainText
                            color: screenState.accent
                            font.pixelSize: 15
                            font.weight: 700
                        }
                        PlainLabel {
                            objectName: "infoFileName"
                            Layout.fillWidth: true
                            text: screenState.fileName
                            textFormat: Text.PlainText
                            color: page.textColor
                            font.pixelSize: 17
                            font.weight: 700
                            wrapMode: Text.WrapAnywhere
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }
                    ToolButton {
                        objectName: "hideInfoButton"
                        Layout.alignment: Qt.AlignTop
                        Accessible.name: "Skjul dokumentinfo"
                        ToolTip.text: "Skjul dokumentinfo" // fixed text
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        onClicked: screenState.infoHidden = true
                        contentItem: Item {
                            implicitWidth: 22
                            implicitHeight: 22
                            Icon { anchors.centerIn: parent; name: "visibility_off"; color: Theme.onSurfaceVariant; size: 22 }
                        }
                    }
                }

                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    OfficeInfoChip { objectName: "dateChip"; icon: "event"; text: screenState.dateText }
                    OfficeInfoChip { objectName: "sizeChip"; icon: "storage"; text: screenState.sizeText }
                    OfficeInfoChip {
                        objectName: "uploaderChip"
                        visible: screenState.uploaderName !== ""
                        icon: "person"
                        text: screenState.uploaderName
                    }
                }

                Button {
                    id: openButton
                    objectName: "openExternalButton"
                    Layout.fillWidth: true
                    text: "Åpne i " + screenState.appLabel
                    enabled: !screenState.opening
                    highlighted: true
                    Material.accent: screenState.accent
                    Accessible.name: text
                    onClicked: screenState.openExternally()
                    contentItem: Item {
                        implicitWidth: openRow.implicitWidth
                        implicitHeight: openRow.implicitHeight
                        Row {
                            id: openRow
                            anchors.centerIn: parent
                            spacing: 8
                            Item {
                                width: 18
                                height: 18
                                anchors.verticalCenter: parent.verticalCenter
                                Icon {
                                    anchors.fill: parent
                                    visible: !screenState.opening
                                    name: "open_in_new"
                                    color: "#04202C"
                                    size: 18
                                }
                                BusyIndicator {
                                    objectName: "openingIndicator"
                                    anchors.centerIn: parent
                                    width: 22
                                    height: 22
                                    padding: 0
                                    visible: screenState.opening
                                    running: visible
                                }
                            }
                            PlainLabel {
                                anchors.verticalCenter: parent.verticalCenter
                                text: openButton.text
                                color: "#04202C"
                                font.weight: 700
                            }
                        }
                    }
                }
            }
        }

        // The load runs once; until it is done, the loading card.
        Rectangle {
            objectName: "loadingCard"
            visible: screenState.loading
            Layout.fillWidth: true
            implicitHeight: 56
            radius: 16
            color: page.cardColor
            border.width: 1
            border.color: page.cardBorder
            Row {
                anchors.centerIn: parent
                spacing: 12
                BusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    padding: 0
                    running: screenState.loading
                }
                PlainLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Laster enkel visning..."
                    color: page.textColor
                }
            }
        }

        OfficePreviewPanel {
            objectName: "previewPanel"
            visible: !screenState.loading
            Layout.fillWidth: true
            // Only texts (a file without a simple view): the panel keeps to their height.
            Layout.fillHeight: screenState.contentKind !== ""
            implicitHeight: contentKind === "" ? textsHeight : 0
            readonly property string contentKind: screenState.contentKind
            screenState: screenState
        }

        Item {
            visible: screenState.loading || screenState.contentKind === ""
            Layout.fillHeight: true
        }
    }
}
