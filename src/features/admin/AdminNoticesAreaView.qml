import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Admin

// The notices area: the form (title, text, links, target BU code and production group) and the
// notices sent so far.
ColumnLayout {
    id: area
    property AdminNoticesArea notices
    property var page

    spacing: 16

    AdminSectionCard {
        objectName: "noticeFormCard"
        Layout.fillWidth: true
        title: "Varsler"
        PlainLabel {
            Layout.fillWidth: true
            text: "Send meldinger og varsler til brukere basert på BU Code og Production Group."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
        }
        AdminTextField {
            label: "Tittel"
            fieldName: "noticeTitleField"
            text: area.notices.title
            onEdited: text => area.notices.title = text
        }
        AdminTextArea {
            label: "Melding"
            fieldName: "noticeBodyField"
            minLines: 4
            maxLines: 6
            text: area.notices.body
            onEdited: text => area.notices.body = text
        }
        RowLayout {
            Layout.fillWidth: true
            PlainLabel {
                Layout.fillWidth: true
                text: "Lenker"
                textFormat: Text.PlainText
                color: "#FFFFFF"
                font.bold: true
            }
            RoundButton {
                objectName: "addNoticeLinkButton"
                ToolTip.text: "Legg til lenke" // fixed text
                ToolTip.visible: hovered
                Accessible.name: "Legg til lenke"
                highlighted: true
                onClicked: area.notices.addLink()
                contentItem: Icon { name: "add"; size: 20; color: "#0B1A12" }
            }
        }
        ColumnLayout {
            objectName: "noticeLinkRows"
            Layout.fillWidth: true
            spacing: 8
            Accessible.role: Accessible.List
            Accessible.name: "Lenker"
            Repeater {
                model: area.notices.linkRowModel
                delegate: RowLayout {
                    id: linkRow
                    required property var modelData
                    required property int index
                    objectName: "noticeLinkRow_" + index
                    Layout.fillWidth: true
                    spacing: 8
                    AdminTextField {
                        Layout.preferredWidth: 1
                        label: "Navn på lenke"
                        fieldName: "noticeLinkTitle_" + linkRow.index
                        prefixIcon: "link"
                        text: linkRow.modelData.title
                        onEdited: text => area.notices.setLinkTitle(linkRow.index, text)
                    }
                    AdminTextField {
                        Layout.preferredWidth: 1
                        label: "URL"
                        fieldName: "noticeLinkUrl_" + linkRow.index
                        prefixIcon: "open_in_new"
                        text: linkRow.modelData.url
                        onEdited: text => area.notices.setLinkUrl(linkRow.index, text)
                    }
                    ToolButton {
                        objectName: "removeNoticeLink_" + linkRow.index
                        Layout.alignment: Qt.AlignBottom
                        readonly property string tip: area.notices.linkRowModel.count === 1 ? "Tøm lenke" : "Fjern lenke"
                        ToolTip.text: area.notices.linkRowModel.count === 1 ? "Tøm lenke" : "Fjern lenke"
                        ToolTip.visible: hovered
                        Accessible.name: tip
                        onClicked: area.notices.removeLink(linkRow.index)
                        contentItem: Icon { name: "delete"; size: 20; color: "#E57373" }
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AdminDropdown {
                Layout.preferredWidth: 1
                label: "BU Code"
                boxName: "noticeLbuDropdown"
                options: area.notices.lbuChoices
                value: area.notices.targetLbu
                onChosen: option => area.notices.chooseLbu(option)
            }
            // Made anew for every BU code, so it never keeps a choice of another list.
            Loader {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                sourceComponent: groupDropdown
                property string lbuKey: area.notices.targetLbu
                onLbuKeyChanged: { active = false; active = true }
            }
        }
        Component {
            id: groupDropdown
            AdminDropdown {
                label: "Production Group"
                boxName: "noticeGroupDropdown"
                options: area.notices.productGroupChoices
                value: area.notices.targetProductGroup
                onChosen: option => area.notices.chooseProductGroup(option)
            }
        }
        AdminOutlinedButton {
            objectName: "sendNoticeButton"
            Layout.alignment: Qt.AlignRight
            text: area.notices.sending ? "Sender..." : "Send varsel"
            iconName: "notifications"
            busy: area.notices.sending
            filled: true
            tone: "#26A69A"
            enabled: !area.notices.sending
            onClicked: area.notices.send()
        }
    }

    AdminSectionCard {
        objectName: "sentNoticesCard"
        Layout.fillWidth: true
        title: "Utsendte varsler"
        BusyIndicator {
            objectName: "noticesSpinner"
            visible: area.notices.loading
            running: visible
            Layout.alignment: Qt.AlignHCenter
        }
        PlainLabel {
            objectName: "noNotices"
            visible: !area.notices.loading && area.notices.notices.length === 0
            text: "Ingen varsler er sendt ennå."
            textFormat: Text.PlainText
            color: Theme.onSurfaceVariant
        }
        ColumnLayout {
            visible: !area.notices.loading
            Layout.fillWidth: true
            spacing: 10
            Accessible.role: Accessible.List
            Accessible.name: "Utsendte varsler"
            Repeater {
                model: KeyedListModel { rows: area.notices.notices }
                delegate: Rectangle {
                    id: noticeCard
                    required property var modelData
                    readonly property bool deletingThis: area.notices.deletingId === modelData.id
                    objectName: "notice_" + modelData.id
                    Layout.fillWidth: true
                    implicitHeight: noticeColumn.implicitHeight + 24
                    radius: 12
                    color: "#0E2230"
                    border.width: 1
                    border.color: "#1F3A4D"
                    ColumnLayout {
                        id: noticeColumn
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            PlainLabel {
                                Layout.fillWidth: true
                                text: noticeCard.modelData.title
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: "#FFFFFF"
                                font.pixelSize: 17
                                font.weight: Font.ExtraBold
                            }
                            AdminOutlinedButton {
                                objectName: "deleteNoticeButton"
                                text: noticeCard.deletingThis ? "Sletter..." : "Slett"
                                iconName: "delete"
                                busy: noticeCard.deletingThis
                                enabled: !noticeCard.deletingThis
                                tone: "#E57373"
                                onClicked: area.page.ask({ title: "Slett varsel",
                                                           message: area.notices.deleteQuestion(noticeCard.modelData.id),
                                                           confirmText: "Slett", fill: "#C62828" },
                                                         () => area.notices.deleteNotice(noticeCard.modelData.id))
                            }
                        }
                        PlainLabel {
                            Layout.fillWidth: true
                            text: noticeCard.modelData.body
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Theme.onSurfaceVariant
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 6
                            Repeater {
                                model: noticeCard.modelData.pills
                                delegate: AdminSetupChip {
                                    required property string modelData
                                    objectName: "noticePill"
                                    text: modelData
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
