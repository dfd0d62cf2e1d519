import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Generator

// The document sheet: rises from the bottom of the window, describes the document, takes its
// inputs and lets the user use the document or stop using it. Every edit re-reads the document's
// view, so the pill, the use button and the tile follow at once.
Popup {
    id: sheet
    objectName: "documentSheet"
    property VekGeneratorScreenState state
    property string documentKey: ""
    property bool expanded: false
    readonly property var view: state && documentKey !== "" ? state.documentView(documentKey, state.revision) : ({})
    readonly property real windowWidth: parent ? parent.width : 0
    readonly property real windowHeight: parent ? parent.height : 0
    readonly property real keyboardHeight: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0

    function openFor(key) {
        documentKey = key
        expanded = false
        open()
    }

    parent: Overlay.overlay
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
    width: state ? state.sheetWidth(windowWidth, expanded) : windowWidth
    height: state ? state.sheetHeight(windowHeight, keyboardHeight, expanded) : windowHeight
    x: (windowWidth - width) / 2
    y: windowHeight - keyboardHeight - height
    Behavior on width { NumberAnimation { duration: 220 * Theme.motionScale; easing.type: Easing.OutCubic } }
    Behavior on height { NumberAnimation { duration: 220 * Theme.motionScale; easing.type: Easing.OutCubic } }
    onClosed: documentKey = ""

    background: Rectangle {
        color: "#0B1A24"
        radius: sheet.expanded ? 0 : 24
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.10)
        // Square lower corners: only the top ones are rounded.
        Rectangle {
            visible: !sheet.expanded
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 24
            color: parent.color
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        ScrollView {
            id: scroller
            objectName: "documentSheetScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                width: scroller.availableWidth
                spacing: 16

                // Header.
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 20
                    Layout.leftMargin: 20
                    Layout.rightMargin: 12
                    spacing: 8
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        PlainLabel {
                            objectName: "sheetTitle"
                            Layout.fillWidth: true
                            text: sheet.view.title || ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: "#FFFFFF"
                            font.weight: Font.Bold
                            font.pixelSize: 22
                        }
                        PlainLabel {
                            objectName: "sheetFileName"
                            Layout.fillWidth: true
                            text: sheet.view.fileName || ""
                            textFormat: Text.PlainText
                            color: "#8FA3B0"
                        }
                    }
                    ToolButton {
                        objectName: "sheetExpandButton"
                        readonly property string tip: sheet.expanded ? "Gjør vinduet mindre" : "Forstørr vindu"
                        ToolTip.visible: hovered
                        ToolTip.text: sheet.expanded ? "Gjør vinduet mindre" : "Forstørr vindu"
                        Accessible.name: tip
                        contentItem: Icon { name: sheet.expanded ? "fullscreen_exit" : "fullscreen"; color: "#DDE6EC" }
                        onClicked: sheet.expanded = !sheet.expanded
                    }
                    ToolButton {
                        objectName: "sheetCloseButton"
                        ToolTip.visible: hovered
                        ToolTip.text: "Lukk" // fixed text
                        Accessible.name: "Lukk"
                        contentItem: Icon { name: "close"; color: "#DDE6EC" }
                        onClicked: sheet.close()
                    }
                }

                VekStatusPill {
                    objectName: "statusPill"
                    Layout.leftMargin: 20
                    text: sheet.view.pillText || ""
                    tone: sheet.view.pillColor || "#57D68D"
                }

                // "Innhold".
                VekGeneratorPanel {
                    objectName: "descriptionPanel"
                    Layout.fillWidth: true
                    Layout.leftMargin: 20
                    Layout.rightMargin: 20
                    implicitHeight: descriptionColumn.implicitHeight + 32
                    ColumnLayout {
                        id: descriptionColumn
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 8
                        PlainLabel {
                            text: "Innhold"
                            textFormat: Text.PlainText
                            color: "#2ED3C6"
                            font.weight: Font.DemiBold
                        }
                        PlainLabel {
                            objectName: "sheetDescription"
                            Layout.fillWidth: true
                            text: sheet.view.description || ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: "#FFFFFF"
                            font.weight: Font.Bold
                        }
                        PlainLabel {
                            objectName: "sheetInstruction"
                            Layout.fillWidth: true
                            text: sheet.view.instruction || ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: "#B8C8D2"
                        }
                    }
                }

                // The inputs.
                Loader {
                    objectName: "riskAssessmentLoader"
                    Layout.fillWidth: true
                    Layout.leftMargin: 20
                    Layout.rightMargin: 20
                    active: sheet.view.isRiskAssessment === true
                    visible: active
                    sourceComponent: VekRiskAssessmentContent {
                        state: sheet.state
                        documentKey: sheet.documentKey
                    }
                }
                ColumnLayout {
                    objectName: "sheetFields"
                    visible: (sheet.view.fieldsHeading || "") !== ""
                    Layout.fillWidth: true
                    Layout.leftMargin: 20
                    Layout.rightMargin: 20
                    spacing: 12
                    PlainLabel {
                        objectName: "sheetFieldsHeading"
                        text: sheet.view.fieldsHeading || ""
                        textFormat: Text.PlainText
                        color: "#FFFFFF"
                        font.weight: Font.Bold
                        font.pixelSize: 18
                    }
                    Repeater {
                        // The field list stays the same for a document; its texts live in the state.
                        model: sheet.documentKey !== "" && sheet.state ? sheet.state.documentView(sheet.documentKey).fields : []
                        delegate: VekGeneratorInput {
                            required property var modelData
                            objectName: "field_" + modelData.key
                            Layout.fillWidth: true
                            controller: modelData.controller
                            label: modelData.label
                            hint: modelData.hint
                            required: modelData.required
                            readOnly: modelData.readOnly
                            multiline: modelData.multiline
                        }
                    }
                }
                Item { Layout.preferredHeight: 4 }
            }
        }

        // The button row.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: buttons.implicitHeight + 24
            color: "#0E202C"
            RowLayout {
                id: buttons
                anchors.fill: parent
                anchors.margins: 12
                spacing: 10
                Button {
                    objectName: "sheetBackButton"
                    text: "Tilbake"
                    flat: true
                    Accessible.name: text
                    icon.source: ""
                    contentItem: RowLayout {
                        spacing: 6
                        Icon { name: "arrow_back"; color: "#DDE6EC"; size: 20 }
                        PlainLabel { text: "Tilbake"; textFormat: Text.PlainText; color: "#DDE6EC" }
                    }
                    onClicked: sheet.close()
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "sheetUnuseButton"
                    visible: sheet.view.used === true
                    text: "Ikke bruk"
                    flat: true
                    Accessible.name: text
                    contentItem: RowLayout {
                        spacing: 6
                        Icon { name: "block"; color: "#FF8DA1"; size: 20 }
                        PlainLabel { text: "Ikke bruk"; textFormat: Text.PlainText; color: "#FF8DA1"; font.weight: Font.DemiBold }
                    }
                    onClicked: sheet.state.clearDocument(sheet.documentKey)
                }
                Button {
                    id: useButton
                    objectName: "sheetUseButton"
                    enabled: sheet.view.ready === true
                    text: "Bruk " + (sheet.view.title || "")
                    Accessible.name: text
                    contentItem: RowLayout {
                        spacing: 6
                        Icon { name: "check"; color: useButton.enabled ? "#0B2315" : "#5D6B73"; size: 20 }
                        PlainLabel {
                            text: useButton.text
                            textFormat: Text.PlainText
                            color: useButton.enabled ? "#0B2315" : "#5D6B73"
                            font.weight: Font.Bold
                        }
                    }
                    background: Rectangle {
                        implicitHeight: 44
                        radius: 12
                        color: useButton.enabled ? "#57D68D" : "#2E3A41"
                    }
                    onClicked: {
                        if (sheet.state.useDocument(sheet.documentKey))
                            sheet.close()
                    }
                }
            }
        }
    }
}
