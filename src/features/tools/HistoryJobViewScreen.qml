import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Tools

// A job of the history, read only: its key data and what its saved risk analysis holds, with
// "Åpne oppdrag" for users who may work on the job. Pushed as a plain page with the Job; no bottom bar.
FocusScope {
    id: page
    objectName: "HistoryJobViewScreen"
    property var route

    readonly property color textColor: "#F4FCFF"
    readonly property color mutedText: Qt.rgba(1, 1, 1, 0.68)

    HistoryJobViewScreenState {
        id: viewState
        objectName: "historyViewState"
        job: page.route ? page.route.argument : undefined
    }

    // The texts of one saved list, each after a dash; the empty text, dimmed, when there are none.
    component BulletList: ColumnLayout {
        id: bullets
        property var items: []
        property string emptyText: ""
        Layout.fillWidth: true
        spacing: 6
        Accessible.role: Accessible.List
        PlainLabel {
            visible: bullets.items.length === 0
            Layout.fillWidth: true
            text: bullets.emptyText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: page.mutedText
        }
        Repeater {
            model: bullets.items
            delegate: PlainLabel {
                required property string modelData
                Layout.fillWidth: true
                text: "-  " + modelData
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: page.textColor
            }
        }
    }

    UtilityBackground {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        UtilityHeader {
            Layout.fillWidth: true
            title: "Historikk"
            onBackClicked: Navigator.pop()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "historyViewLoading"
                anchors.centerIn: parent
                visible: viewState.status === "loading"
                running: visible
            }

            Flickable {
                id: list
                objectName: "historyViewList"
                anchors.fill: parent
                visible: viewState.status !== "loading"
                clip: true
                contentWidth: width
                contentHeight: content.implicitHeight + 8 + 40
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: content
                    x: 16
                    y: 8
                    width: Math.min(list.width - 32, 960)
                    spacing: 12

                    UtilityCard {
                        objectName: "historyViewFailed"
                        visible: viewState.status === "failed"
                        title: "Kunne ikke åpne historikkjobb"
                        subtitle: "Innholdet kunne ikke hentes akkurat nå."
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        visible: viewState.status === "ready"
                        spacing: 12

                        UtilityCard {
                            objectName: "historyViewJob"
                            title: viewState.title
                            subtitle: viewState.subtitle
                        }
                        Button {
                            objectName: "historyViewOpenButton"
                            visible: viewState.canOpen
                            Layout.alignment: Qt.AlignRight
                            text: "Åpne oppdrag"
                            highlighted: true
                            Material.accent: Theme.primary
                            Accessible.name: text
                            onClicked: viewState.openJob()
                            contentItem: Item {
                                implicitWidth: openRow.implicitWidth
                                implicitHeight: openRow.implicitHeight
                                Row {
                                    id: openRow
                                    anchors.centerIn: parent
                                    spacing: 8
                                    Icon { anchors.verticalCenter: parent.verticalCenter; name: "open_in_new"; size: 18; color: Theme.onPrimary }
                                    PlainLabel {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: "Åpne oppdrag"
                                        textFormat: Text.PlainText
                                        font.bold: true
                                        color: Theme.onPrimary
                                    }
                                }
                            }
                        }
                        UtilitySectionCard {
                            title: "Bekreftede ABRA-er"
                            BulletList {
                                objectName: "historyViewAbras"
                                items: viewState.abras
                                emptyText: "Ingen bekreftede ABRA-er lagret."
                            }
                        }
                        UtilitySectionCard {
                            title: "Work Permit - sjekklister"
                            BulletList {
                                objectName: "historyViewChecklists"
                                items: viewState.checklists
                                emptyText: "Ingen sjekklister lagret."
                            }
                        }
                        UtilitySectionCard {
                            title: "SJA - andre risikoer"
                            BulletList {
                                objectName: "historyViewRisks"
                                items: viewState.otherRisks
                                emptyText: "Ingen SJA-risikoer lagret."
                            }
                        }
                        UtilitySectionCard {
                            title: "Signaturer"
                            BulletList {
                                objectName: "historyViewSignatures"
                                items: viewState.signatures
                                emptyText: "Ingen signaturer lagret."
                            }
                        }
                        PlainLabel {
                            objectName: "historyViewClosing"
                            Layout.fillWidth: true
                            text: viewState.closingText
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: page.mutedText
                        }
                    }
                }
            }
        }
    }
}
