import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Documents

// The PSI board: the seven statements, the signer's name and a drawn signature ("Signer PSI"),
// the people who have signed and "Generer PDF". Made by the documents page for one opening and
// destroyed when it closes, so a name, checks or a drawing that were not signed go with it.
Popup {
    id: dialog
    objectName: "psiDialog"
    readonly property alias dialogState: dialogState

    readonly property color boxColor: "#0F1D28"
    readonly property color boxBorder: "#1E3A4C"
    readonly property color textColor: "#F4FCFF"
    readonly property color mutedText: "#B8CBD6"
    readonly property color accent: "#FFD166"
    readonly property color accentInk: "#1B1400"
    readonly property color padSurface: "#F4F7FA"
    readonly property color padHint: "#7C8B96"
    readonly property color rowColor: Qt.rgba(1, 1, 1, 0.05)

    // Called once the page has handed over the starting values.
    function begin() {
        nameField.text = dialogState.signerName
        open()
    }

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.max(0, Math.min(parent ? parent.width - 56 : 980, 980))
    height: Math.max(0, Math.min(parent ? parent.height - 44 : 920, 920))
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.68) }
    background: Rectangle {
        radius: 22
        color: dialog.boxColor
        border.width: 1
        border.color: dialog.boxBorder
    }

    PsiChecklistDialogState {
        id: dialogState
        objectName: "psiDialogState"
    }

    // A button with an icon, its label and, while busy, a small ring in place of the icon.
    component PsiButton: AbstractButton {
        id: psiButton
        property string iconName: ""
        property bool filled: false
        property bool busy: false
        property color tint: dialog.accent
        implicitHeight: 40
        implicitWidth: buttonRow.implicitWidth + 28
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: text
        opacity: enabled || busy ? 1 : 0.45
        background: Rectangle {
            radius: height / 2
            color: psiButton.filled ? psiButton.tint
                                    : Qt.rgba(1, 1, 1, psiButton.hovered && psiButton.enabled ? 0.08 : 0)
            border.width: psiButton.filled ? 0 : 1
            border.color: Qt.rgba(1, 1, 1, 0.35)
        }
        contentItem: Item {
            Row {
                id: buttonRow
                anchors.centerIn: parent
                spacing: 8
                BusyIndicator {
                    visible: psiButton.busy
                    running: visible
                    width: 20; height: 20
                    anchors.verticalCenter: parent.verticalCenter
                    Material.accent: psiButton.filled ? dialog.accentInk : dialog.textColor
                }
                Icon {
                    visible: !psiButton.busy && psiButton.iconName !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    name: psiButton.iconName
                    color: psiButton.filled ? dialog.accentInk : dialog.textColor
                    size: 18
                }
                PlainLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    text: psiButton.text
                    font.bold: true
                    color: psiButton.filled ? dialog.accentInk : dialog.textColor
                }
            }
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        // ---- head ----
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 20
            spacing: 14
            Rectangle {
                Layout.preferredWidth: 48
                Layout.preferredHeight: 48
                radius: 12
                color: dialog.accent
                PlainLabel { anchors.centerIn: parent; text: "PSI"; font.bold: true; font.pixelSize: 16; color: dialog.accentInk }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                PlainLabel {
                    Layout.fillWidth: true
                    text: "Personlig sikkerhetsintroduksjon"
                    font.bold: true
                    font.pixelSize: 20
                    color: dialog.textColor
                    wrapMode: Text.Wrap
                }
                PlainLabel {
                    objectName: "psiJobTitle"
                    Layout.fillWidth: true
                    visible: dialogState.jobTitle.trim() !== ""
                    text: dialogState.jobTitle
                    textFormat: Text.PlainText
                    color: dialog.mutedText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
            RoundButton {
                objectName: "psiClose"
                flat: true
                ToolTip.visible: hovered
                ToolTip.text: "Lukk" // fixed text
                Accessible.name: "Lukk"
                contentItem: Item { Icon { anchors.centerIn: parent; name: "close"; color: dialog.textColor; size: 22 } }
                onClicked: dialog.close()
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: dialog.boxBorder }

        // ---- middle ----
        Flickable {
            id: middle
            objectName: "psiScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: middleColumn.implicitHeight + 40
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: middleColumn
                x: 20; y: 20
                width: middle.width - 40
                spacing: 10

                PlainLabel {
                    Layout.fillWidth: true
                    text: "Bekreft punktene under før arbeidet starter."
                    color: dialog.textColor
                    font.pixelSize: 15
                    wrapMode: Text.Wrap
                }
                Button {
                    objectName: "psiToggleAll"
                    flat: true
                    text: dialogState.allChecked ? "Fjern alle" : "Huk av alle"
                    Accessible.name: text
                    onClicked: dialogState.setAllChecked(!dialogState.allChecked)
                    contentItem: Row {
                        spacing: 6
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: dialogState.allChecked ? "remove_done" : "done_all"
                            color: dialog.accent
                            size: 20
                        }
                        PlainLabel {
                            anchors.verticalCenter: parent.verticalCenter
                            text: dialogState.allChecked ? "Fjern alle" : "Huk av alle"
                            color: dialog.accent
                            font.bold: true
                        }
                    }
                }
                Column {
                    Layout.fillWidth: true
                    spacing: 2
                    Accessible.role: Accessible.List
                    Repeater {
                        model: dialogState.statements
                        delegate: CheckBox {
                            id: statement
                            required property string modelData
                            required property int index
                            objectName: "psiStatement_" + index
                            width: parent.width
                            topPadding: 2
                            bottomPadding: 2
                            text: modelData
                            Accessible.name: text
                            checked: dialogState.checkedCount >= 0 && dialogState.isChecked(index)
                            onToggled: {
                                dialogState.setChecked(index, checked)
                                checked = Qt.binding(() => dialogState.checkedCount >= 0 && dialogState.isChecked(index))
                            }
                            contentItem: PlainLabel {
                                leftPadding: statement.indicator.width + statement.spacing
                                text: statement.text
                                textFormat: Text.PlainText
                                color: dialog.textColor
                                wrapMode: Text.Wrap
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                    }
                }
                PlainLabel {
                    Layout.topMargin: 6
                    text: "Navn"
                    color: dialog.mutedText
                    font.pixelSize: 13
                }
                TextField {
                    id: nameField
                    objectName: "psiNameField"
                    Layout.fillWidth: true
                    placeholderText: "Skriv fullt navn"
                    color: dialog.textColor
                    Accessible.name: "Navn"
                    onTextChanged: dialogState.signerName = text
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    PlainLabel {
                        Layout.fillWidth: true
                        text: "Signatur"
                        color: dialog.mutedText
                        font.pixelSize: 13
                    }
                    Button {
                        objectName: "psiClearSignature"
                        flat: true
                        text: "Tøm"
                        enabled: dialogState.hasPoints
                        Accessible.name: text
                        onClicked: dialogState.clearSignature()
                        contentItem: Row {
                            spacing: 6
                            opacity: parent.enabled ? 1 : 0.4
                            Icon { anchors.verticalCenter: parent.verticalCenter; name: "backspace"; color: dialog.textColor; size: 18 }
                            PlainLabel { anchors.verticalCenter: parent.verticalCenter; text: "Tøm"; color: dialog.textColor }
                        }
                    }
                }
                Rectangle {
                    objectName: "psiPad"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 150
                    radius: 14
                    color: dialog.padSurface
                    clip: true
                    PsiSignaturePainter {
                        id: padPainter
                        objectName: "psiPadPainter"
                        anchors.fill: parent
                        points: dialogState.signaturePoints
                    }
                    PlainLabel {
                        objectName: "psiPadHint"
                        anchors.centerIn: parent
                        visible: !dialogState.hasPoints
                        text: "Signer her"
                        color: dialog.padHint
                        font.pixelSize: 18
                    }
                    // Only a drag draws: once the pointer has moved past a small slop the stroke
                    // starts where it went down, every move adds to it and the release lifts the
                    // pen. A tap adds nothing (lone dots draw nothing, yet would count towards the
                    // points a signature needs).
                    MouseArea {
                        id: padInput
                        objectName: "psiPadInput"
                        readonly property real dragSlop: 2
                        property point pressedAt
                        property bool drawing: false
                        anchors.fill: parent
                        preventStealing: true
                        cursorShape: Qt.CrossCursor
                        Accessible.role: Accessible.Canvas
                        Accessible.name: "Signaturfelt"
                        function endStroke() {
                            if (!drawing)
                                return
                            drawing = false
                            dialogState.endSignatureStroke()
                        }
                        onPressed: (mouse) => {
                            pressedAt = Qt.point(mouse.x, mouse.y)
                            drawing = false
                        }
                        onPositionChanged: (mouse) => {
                            if (!pressed)
                                return
                            if (!drawing) {
                                if (Math.hypot(mouse.x - pressedAt.x, mouse.y - pressedAt.y) <= dragSlop)
                                    return
                                drawing = true
                                dialogState.addSignaturePoint(pressedAt.x, pressedAt.y)
                            }
                            dialogState.addSignaturePoint(mouse.x, mouse.y)
                        }
                        onReleased: endStroke()
                        onCanceled: endStroke()
                    }
                }

                // The people who have signed, the latest first.
                Rectangle {
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    implicitHeight: signedColumn.implicitHeight + 28
                    radius: 16
                    color: Qt.rgba(1, 1, 1, 0.03)
                    border.width: 1
                    border.color: dialog.boxBorder
                    ColumnLayout {
                        id: signedColumn
                        x: 14; y: 14
                        width: parent.width - 28
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            PlainLabel {
                                Layout.fillWidth: true
                                text: "Signerte personer"
                                font.bold: true
                                font.pixelSize: 16
                                color: dialog.textColor
                            }
                            PsiButton {
                                objectName: "psiGeneratePdf"
                                text: dialogState.generating ? "Genererer" : "Generer PDF"
                                iconName: "picture_as_pdf"
                                busy: dialogState.generating
                                enabled: dialogState.canGeneratePdf
                                onClicked: dialogState.generatePdf()
                            }
                        }
                        PlainLabel {
                            objectName: "psiNoSignatures"
                            visible: dialogState.signatures.length === 0
                            text: "Ingen har signert PSI ennå."
                            color: dialog.mutedText
                        }
                        Column {
                            objectName: "psiSignatureList"
                            Layout.fillWidth: true
                            spacing: 6
                            Accessible.role: Accessible.List
                            Repeater {
                                model: dialogState.signatures
                                delegate: Rectangle {
                                    id: signatureRow
                                    required property var modelData
                                    required property int index
                                    objectName: "psiSignature_" + index
                                    width: parent.width
                                    height: 62
                                    radius: 12
                                    color: dialog.rowColor
                                    Accessible.role: Accessible.ListItem
                                    Accessible.name: modelData.name
                                    Rectangle {
                                        id: rowBadge
                                        x: 12
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 34; height: 34; radius: 17
                                        color: Qt.rgba(1, 0.82, 0.4, 0.18)
                                        Icon { anchors.centerIn: parent; name: "verified"; color: dialog.accent; size: 20 }
                                    }
                                    Column {
                                        anchors.left: rowBadge.right
                                        anchors.leftMargin: 12
                                        anchors.right: rowPreview.visible ? rowPreview.left : parent.right
                                        anchors.rightMargin: 12
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 2
                                        PlainLabel {
                                            objectName: "psiSignerName"
                                            width: parent.width
                                            text: signatureRow.modelData.name
                                            textFormat: Text.PlainText
                                            font.bold: true
                                            color: dialog.textColor
                                            maximumLineCount: 1
                                            elide: Text.ElideRight
                                        }
                                        PlainLabel {
                                            objectName: "psiSignedAt"
                                            width: parent.width
                                            text: signatureRow.modelData.signedAt
                                            textFormat: Text.PlainText
                                            font.pixelSize: 12
                                            color: dialog.mutedText
                                        }
                                    }
                                    PsiSignaturePreview {
                                        id: rowPreview
                                        objectName: "psiSignaturePreview"
                                        visible: signatureRow.modelData.hasPreview
                                        anchors.right: parent.right
                                        anchors.rightMargin: 8
                                        anchors.verticalCenter: parent.verticalCenter
                                        points: signatureRow.modelData.points
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        // ---- foot ----
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: dialog.boxBorder }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 10
            Item { Layout.fillWidth: true }
            PsiButton {
                objectName: "psiCancel"
                text: "Avbryt"
                onClicked: dialog.close()
            }
            PsiButton {
                objectName: "psiSign"
                text: dialogState.saving ? "Lagrer" : "Signer PSI"
                iconName: "verified"
                filled: true
                busy: dialogState.saving
                enabled: dialogState.canSign
                onClicked: dialogState.submit()
            }
        }
    }
}
