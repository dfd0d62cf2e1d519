import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Tools

// One course certificate: name, file name and upload time, a thumbnail for PDFs and pictures we can
// show (a tap opens the file in a page of its own), and "Del", "Last ned" and, on the user's own
// certificates, "Rediger" (rename or delete, the latter asked twice).
UtilitySectionCard {
    id: card
    // The certificate's state, kept by the page (CoursesScreenState.cardFor): its actions outlive
    // this card.
    required property CourseListCardState cardState
    property bool editable: false

    objectName: "courseCard"
    title: card.cardState.courseName

    readonly property bool wide: width >= 760
    readonly property bool showsThumbnail: card.cardState.supportsPreview

    GridLayout {
        Layout.fillWidth: true
        columns: card.wide ? 3 : 1
        columnSpacing: 20
        rowSpacing: 14

        // The thumbnail: 150 wide, A4 proportions.
        Rectangle {
            id: thumbnail
            objectName: "courseThumbnail"
            visible: card.showsThumbnail
            Layout.preferredWidth: 150
            Layout.preferredHeight: Math.round(150 * 1.4142)
            Layout.alignment: Qt.AlignLeft | Qt.AlignTop
            color: "#0F1A27"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.16)
            radius: 6
            clip: true
            Accessible.role: Accessible.Button
            Accessible.name: "Åpne " + card.cardState.courseName

            readonly property bool loaded: card.cardState.previewDocument !== undefined
            readonly property bool shown: card.cardState.isPdf ? thumbPdf.loaded : thumbImage.loaded
            readonly property bool unavailable: !card.cardState.previewLoading
                && (!loaded || (card.cardState.isPdf ? thumbPdf.failed : thumbImage.failed))

            BusyIndicator {
                anchors.centerIn: parent
                width: 36
                height: 36
                running: card.cardState.previewLoading
                    || (thumbnail.loaded && !thumbnail.shown && !thumbnail.unavailable)
                visible: running
            }

            // The first page, one page at a time, taking no input.
            Loader {
                id: thumbPdf
                anchors.fill: parent
                anchors.margins: 1
                active: card.cardState.isPdf && thumbnail.loaded
                readonly property bool loaded: item !== null && item.ready
                readonly property bool failed: item !== null && item.failed
                sourceComponent: Item {
                    readonly property bool ready: firstPage.status === Image.Ready
                    readonly property bool failed: pdfThumb.errorText !== ""
                    PdfPreviewScreenState {
                        id: pdfThumb
                        argument: card.cardState.previewDocument
                    }
                    Image {
                        id: firstPage
                        objectName: "courseThumbnailPage"
                        anchors.fill: parent
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        smooth: true
                        source: pdfThumb.pageCount > 0
                            ? pdfThumb.pageImageUrl(0, Math.ceil(width * Screen.devicePixelRatio)) : ""
                    }
                }
            }
            Loader {
                id: thumbImage
                anchors.fill: parent
                anchors.margins: 1
                active: !card.cardState.isPdf && thumbnail.loaded
                readonly property bool loaded: item !== null && item.ready
                readonly property bool failed: item !== null && item.failed
                sourceComponent: Item {
                    readonly property bool ready: picture.status === Image.Ready
                    readonly property bool failed: imageThumb.errorText !== ""
                    ImagePreviewScreenState {
                        id: imageThumb
                        argument: card.cardState.previewDocument
                    }
                    Image {
                        id: picture
                        objectName: "courseThumbnailImage"
                        anchors.fill: parent
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        smooth: true
                        source: imageThumb.imageUrl
                    }
                }
            }

            Column {
                objectName: "courseThumbnailUnavailable"
                visible: thumbnail.unavailable
                anchors.centerIn: parent
                width: parent.width - 16
                spacing: 8
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: card.cardState.isPdf ? "picture_as_pdf" : "image"
                    size: 40
                    color: Qt.rgba(1, 1, 1, 0.45)
                }
                PlainLabel {
                    width: parent.width
                    text: "Forhåndsvisning utilgjengelig"
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font.pixelSize: 12
                }
            }

            MouseArea {
                objectName: "courseThumbnailTap"
                anchors.fill: parent
                enabled: !card.cardState.opening
                cursorShape: card.cardState.opening ? Qt.ArrowCursor : Qt.PointingHandCursor
                onClicked: card.cardState.openCourseFile()
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 6
            PlainLabel {
                objectName: "courseFileName"
                Layout.fillWidth: true
                text: "Vedlegg: " + card.cardState.fileName
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                color: Qt.rgba(1, 1, 1, 0.78)
            }
            PlainLabel {
                objectName: "courseUploaded"
                Layout.fillWidth: true
                text: "Lastet opp: " + card.cardState.uploadedText
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.62)
            }
        }

        Flow {
            id: buttons
            // In one line beside the texts when wide; wrapping below them otherwise.
            readonly property real lineWidth: shareButton.implicitWidth + downloadButton.implicitWidth
                + (editButton.visible ? editButton.implicitWidth + spacing : 0) + spacing
            Layout.fillWidth: !card.wide
            Layout.preferredWidth: card.wide ? lineWidth : -1
            Layout.alignment: Qt.AlignTop | (card.wide ? Qt.AlignRight : Qt.AlignLeft)
            spacing: 8

            CourseCardButton {
                id: shareButton
                objectName: "courseShare"
                text: "Del"
                iconName: "share"
                busy: card.cardState.sharing
                onClicked: {
                    // The card's rectangle on its screen.
                    const topLeft = card.mapToGlobal(0, 0)
                    card.cardState.share(Qt.rect(topLeft.x - card.Screen.virtualX, topLeft.y - card.Screen.virtualY,
                                            card.width, card.height),
                                    Qt.size(card.Screen.width, card.Screen.height))
                }
            }
            CourseCardButton {
                id: downloadButton
                objectName: "courseDownload"
                text: "Last ned"
                iconName: "download"
                busy: card.cardState.downloading
                onClicked: card.cardState.download()
            }
            CourseCardButton {
                id: editButton
                objectName: "courseEdit"
                visible: card.editable
                text: "Rediger"
                iconName: "edit"
                busy: card.cardState.editing
                onClicked: {
                    if (!card.cardState.editing)
                        editDialog.openWith(card.cardState.courseName)
                }
            }
        }
    }

    component CourseCardButton: Button {
        id: button
        property string iconName: ""
        property bool busy: false
        enabled: !busy
        flat: true
        Accessible.name: text
        leftPadding: 14
        rightPadding: 16
        background: Rectangle {
            implicitHeight: 40
            radius: 20
            color: button.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, button.enabled ? 0.35 : 0.15)
        }
        contentItem: Row {
            spacing: 8
            Item {
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
                Icon {
                    anchors.fill: parent
                    visible: !button.busy
                    name: button.iconName
                    color: "#F4FCFF"
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    visible: button.busy
                    running: visible
                }
            }
            PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                textFormat: Text.PlainText
                color: button.enabled ? "#F4FCFF" : Qt.rgba(1, 1, 1, 0.5)
                font.weight: Font.DemiBold
            }
        }
    }

    // Rename or delete.
    PlainDialog {
        id: editDialog
        objectName: "courseEditDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(460, parent ? parent.width - 48 : 460)
        modal: true
        title: "Rediger kursbevis"
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.62) }
        // "rename", "delete" or "" (closed without an answer).
        property string choice: ""

        function openWith(name) {
            choice = ""
            nameField.text = name
            open()
        }
        function finish(answer) {
            choice = answer
            close()
        }
        onOpened: nameField.forceActiveFocus()
        onClosed: {
            const name = nameField.text
            nameField.focus = false
            if (choice === "rename")
                card.cardState.rename(name)
            else if (choice === "delete")
                deleteDialog.open()
        }

        contentItem: ColumnLayout {
            spacing: 6
            // A label that stays when the field is filled (a placeholder goes).
            Label {
                objectName: "courseNameLabel"
                text: "Kursnavn"
                textFormat: Text.PlainText
                color: Theme.onSurfaceVariant
                font.pixelSize: 13
            }
            TextField {
                id: nameField
                objectName: "courseNameField"
                Layout.fillWidth: true
                Accessible.name: "Kursnavn"
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "courseEditCancel"
                text: "Avbryt"
                flat: true
                Accessible.name: text
                onClicked: editDialog.finish("")
            }
            Button {
                objectName: "courseEditDelete"
                text: "Slett"
                flat: true
                Accessible.name: text
                icon.source: ""
                Material.foreground: "#F29A9A"
                contentItem: Row {
                    spacing: 6
                    Icon { name: "delete"; size: 18; color: "#F29A9A"; anchors.verticalCenter: parent.verticalCenter }
                    PlainLabel {
                        text: "Slett"
                        textFormat: Text.PlainText
                        color: "#F29A9A"
                        font.weight: Font.DemiBold
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                onClicked: editDialog.finish("delete")
            }
            Button {
                objectName: "courseEditSave"
                text: "Lagre"
                highlighted: true
                Accessible.name: text
                onClicked: editDialog.finish("rename")
            }
        }
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "courseDeleteDialog"
        title: "Slett kursbevis"
        message: "Vil du slette \"" + card.cardState.courseName + "\"? Dette kan ikke angres."
        confirmText: "Slett"
        confirmFill: Theme.error
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.62) }
        onAnswered: function (confirmed) {
            if (confirmed)
                card.cardState.remove()
        }
    }
}
