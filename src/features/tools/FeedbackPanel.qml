import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Tools

// "Kontakt admin" on the messages page: feedback to the administrators, folded away until opened.
Rectangle {
    id: panel
    required property DeviationsScreenState screenState

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 40
    radius: 22
    color: "#0C1822"
    border.color: Qt.rgba(1, 1, 1, 0.18)

    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: panel.width - 40
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            PlainLabel {
                Layout.fillWidth: true
                text: "Kontakt admin"
                color: "#F4FCFF"
                font.pixelSize: 22
                font.weight: Font.ExtraBold
            }
            Button {
                id: toggle
                objectName: "feedbackToggle"
                flat: true
                text: panel.screenState.collapsed ? "Vis" : "Skjul"
                Accessible.name: text
                onClicked: panel.screenState.collapsed = !panel.screenState.collapsed
                contentItem: Row {
                    spacing: 4
                    PlainLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        text: toggle.text
                        color: Theme.primary
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: panel.screenState.collapsed ? "expand_more" : "expand_less"
                        size: 20
                        color: Theme.primary
                    }
                }
            }
        }

        ColumnLayout {
            objectName: "feedbackForm"
            visible: !panel.screenState.collapsed
            Layout.fillWidth: true
            spacing: 12
            PlainLabel {
                Layout.fillWidth: true
                text: "Send en tilbakemelding på appen direkte til admin."
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 1, 1, 0.72)
            }
            HistoryTextField {
                objectName: "feedbackTitle"
                Layout.fillWidth: true
                label: "Tittel på tilbakemelding"
                text: panel.screenState.feedbackTitle
                onTextEdited: panel.screenState.feedbackTitle = text
            }
            ScrollView {
                Layout.fillWidth: true
                // Four to eight lines, then it scrolls.
                Layout.preferredHeight: Math.min(Math.max(bodyField.implicitHeight, bodyField.lineHeight * 4 + 40),
                                                 bodyField.lineHeight * 8 + 40)
                TextArea {
                    textFormat: TextEdit.PlainText
                    id: bodyField
                    objectName: "feedbackBody"
                    readonly property real lineHeight: Math.ceil(fontMetrics.height)
                    wrapMode: TextEdit.Wrap
                    leftPadding: decoration.contentLeft
                    rightPadding: 12
                    topPadding: decoration.contentTop
                    bottomPadding: 10
                    color: "#F4FCFF"
                    Accessible.name: "Beskriv tilbakemeldingen din"
                    text: panel.screenState.feedbackBody
                    onTextChanged: if (text !== panel.screenState.feedbackBody) panel.screenState.feedbackBody = text
                    background: HistoryInputDecoration {
                        id: decoration
                        label: "Beskriv tilbakemeldingen din"
                        focused: bodyField.activeFocus
                    }
                    FontMetrics {
                        id: fontMetrics
                        font: bodyField.font
                    }
                }
            }
            UtilityButton {
                objectName: "feedbackSend"
                Layout.alignment: Qt.AlignRight
                label: "Send tilbakemelding"
                busyText: "Sender..."
                iconName: "send"
                busy: panel.screenState.sending
                onClicked: panel.screenState.sendFeedback()
            }
        }
    }
}
