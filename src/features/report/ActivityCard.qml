import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Report

// One performed activity of the site report: title with move and delete, the description with the
// AI rewrite button, the photo slots, the check points and the deviation. A keyed row of the page's
// list: it follows its activity's view values and holds no state of its own (the AI rewrite of
// the description belongs to the page state).
Rectangle {
    id: card
    property var activity
    property int activityIndex: 0
    property var reportState

    readonly property color textColor: "#F4FCFF"
    readonly property color mutedText: Qt.rgba(1, 1, 1, 0.7)
    readonly property color deleteRed: "#FF6B6B"
    readonly property string momentLabel: "Etterstrammet til angitt moment"

    objectName: "activityCard" + activityIndex
    implicitHeight: content.implicitHeight + 32
    radius: 18
    color: Qt.rgba(1, 1, 1, 0.04)
    border.color: Qt.rgba(1, 1, 1, 0.12)

    component CardLabel: PlainLabel {
        color: card.mutedText
        textFormat: Text.PlainText
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            PlainLabel {
                objectName: "activityTitle" + card.activityIndex
                Layout.fillWidth: true
                text: card.activity.title
                color: card.textColor
                font.pixelSize: 18
                font.bold: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
            ToolButton {
                objectName: "moveUp" + card.activityIndex
                enabled: card.activity.canMoveUp
                Accessible.name: "Flytt opp"
                ToolTip.text: "Flytt opp" // fixed text
                ToolTip.visible: hovered
                contentItem: Item {
                    implicitWidth: 24; implicitHeight: 24
                    Icon { anchors.centerIn: parent; name: "arrow_upward"; size: 22; color: parent.parent.enabled ? card.textColor : Qt.rgba(1, 1, 1, 0.3) }
                }
                onClicked: card.reportState.moveActivity(card.activityIndex, -1)
            }
            ToolButton {
                objectName: "moveDown" + card.activityIndex
                enabled: card.activity.canMoveDown
                Accessible.name: "Flytt ned"
                ToolTip.text: "Flytt ned" // fixed text
                ToolTip.visible: hovered
                contentItem: Item {
                    implicitWidth: 24; implicitHeight: 24
                    Icon { anchors.centerIn: parent; name: "arrow_downward"; size: 22; color: parent.parent.enabled ? card.textColor : Qt.rgba(1, 1, 1, 0.3) }
                }
                onClicked: card.reportState.moveActivity(card.activityIndex, 1)
            }
            Button {
                objectName: "deleteActivity" + card.activityIndex
                flat: true
                text: "Slett"
                Accessible.name: text
                Material.foreground: card.deleteRed
                onClicked: card.reportState.removeActivity(card.activityIndex)
            }
        }

        CardLabel { text: "Beskrivelse av hva som er gjort" }
        RowLayout {
            Layout.fillWidth: true
            TextArea {
                id: descriptionField
                objectName: "activityDescription" + card.activityIndex
                Layout.fillWidth: true
                Layout.minimumHeight: topPadding + bottomPadding + 3 * font.pixelSize * 1.4
                Layout.maximumHeight: topPadding + bottomPadding + 5 * font.pixelSize * 1.4
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                placeholderText: "Beskriv hva som er utført"
                Accessible.name: "Beskrivelse av hva som er gjort"
                Accessible.description: placeholderText
                text: card.activity.description
                onTextChanged: card.reportState.setActivityText(card.activityIndex, "description", text)
            }
            AiRewriteButton {
                target: descriptionField
                rewriteState: card.reportState.descriptionRewrite(card.activity.uid)
                Layout.alignment: Qt.AlignTop
            }
        }

        CardLabel { text: "Bilder" }
        Flow {
            Layout.fillWidth: true
            spacing: 12
            Repeater {
                model: KeyedListModel { rows: card.activity.slots }
                delegate: Column {
                    id: slotTile
                    required property var modelData
                    required property int index
                    width: 170
                    spacing: 6
                    Rectangle {
                        objectName: "slotBox" + card.activityIndex + "_" + slotTile.index
                        width: 170; height: 128
                        radius: 12
                        clip: true
                        color: Qt.rgba(0, 0, 0, 0.25)
                        border.color: Qt.rgba(1, 1, 1, 0.12)
                        Accessible.role: Accessible.Button
                        Accessible.name: "Legg til bilde"
                        ReportImagePreview {
                            id: slotPreview
                            anchors.fill: parent
                            crop: true
                            jobId: card.reportState ? card.reportState.jobId : 0
                            path: slotTile.modelData.path
                            base64: slotTile.modelData.base64
                            visible: hasImage
                        }
                        Column {
                            anchors.centerIn: parent
                            visible: !slotPreview.hasImage
                            spacing: 4
                            Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "add_photo"; color: card.mutedText; size: 28 }
                            PlainLabel { text: "Legg til bilde"; color: card.mutedText }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: card.reportState.pickImageForActivity(card.activityIndex, slotTile.index)
                        }
                        AbstractButton {
                            objectName: "removeImage" + card.activityIndex + "_" + slotTile.index
                            visible: slotTile.modelData.hasPhoto
                            anchors.top: parent.top
                            anchors.right: parent.right
                            anchors.margins: 6
                            width: 26; height: 26
                            Accessible.name: "Fjern bilde"
                            ToolTip.text: "Fjern bilde" // fixed text
                            ToolTip.visible: hovered
                            background: Rectangle { radius: 13; color: Qt.rgba(0, 0, 0, 0.7) }
                            contentItem: Item {
                                Icon { anchors.centerIn: parent; name: "close"; color: "white"; size: 16 }
                            }
                            onClicked: card.reportState.removeImage(card.activityIndex, slotTile.index)
                        }
                    }
                    CardLabel { text: "Tekst" }
                    TextArea {
                        objectName: "slotCaption" + card.activityIndex + "_" + slotTile.index
                        width: 170
                        height: topPadding + bottomPadding + 2.5 * font.pixelSize * 1.4
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        Accessible.name: "Tekst"
                        text: slotTile.modelData.caption
                        onTextChanged: card.reportState.setSlotCaption(card.activityIndex, slotTile.index, text)
                    }
                    Button {
                        objectName: "clearSlot" + card.activityIndex + "_" + slotTile.index
                        text: "Slett"
                        flat: true
                        Accessible.name: text
                        onClicked: card.reportState.removeImage(card.activityIndex, slotTile.index)
                    }
                }
            }
            Button {
                objectName: "addSlot" + card.activityIndex
                visible: card.activity.canAddSlot
                width: 64; height: 64
                Accessible.name: "Legg til bildeboks"
                ToolTip.text: "Legg til bildeboks" // fixed text
                ToolTip.visible: hovered
                contentItem: Item {
                    Icon { anchors.centerIn: parent; name: "add"; color: card.textColor; size: 26 }
                }
                onClicked: card.reportState.addImageSlot(card.activityIndex)
            }
        }
        PlainLabel {
            objectName: "slotLimit" + card.activityIndex
            visible: text.length > 0
            text: card.activity.limitLine
            textFormat: Text.PlainText
            color: card.mutedText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        CardLabel { text: "Sjekkpunkter" }
        PlainComboBox {
            objectName: "checkOption" + card.activityIndex
            Layout.fillWidth: true
            model: card.reportState.checkOptions
            currentIndex: card.reportState.checkOptions.indexOf(card.activity.pendingCheck)
            displayText: currentIndex < 0 ? "Velg sjekkpunkt" : currentText
            Accessible.name: "Velg sjekkpunkt"
            Accessible.description: displayText
            onActivated: (index) => card.reportState.chooseCheckOption(card.activityIndex, card.reportState.checkOptions[index])
        }
        RowLayout {
            Layout.fillWidth: true
            visible: card.activity.pendingCheck === "Egendefinert"
            TextField {
                objectName: "customCheck" + card.activityIndex
                Layout.fillWidth: true
                placeholderText: "Skriv eget sjekkpunkt"
                Accessible.name: "Egendefinert sjekkpunkt"
                Accessible.description: placeholderText
                text: card.activity.customCheck
                onTextChanged: card.reportState.setActivityText(card.activityIndex, "customCheck", text)
                onAccepted: card.reportState.addCustomCheckToActivity(card.activityIndex)
            }
            Button {
                objectName: "addCustomCheck" + card.activityIndex
                text: "Legg til"
                Accessible.name: text
                onClicked: card.reportState.addCustomCheckToActivity(card.activityIndex)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            visible: card.activity.pendingCheck === card.momentLabel
            ColumnLayout {
                Layout.fillWidth: true
                TextField {
                    objectName: "momentValue" + card.activityIndex
                    Layout.fillWidth: true
                    placeholderText: "Skriv inn momenttall"
                    Accessible.name: "Moment"
                    Accessible.description: placeholderText
                    rightPadding: 40
                    text: card.activity.momentValue
                    onTextChanged: card.reportState.setActivityText(card.activityIndex, "momentValue", text)
                    PlainLabel { anchors.right: parent.right; anchors.rightMargin: 10; anchors.verticalCenter: parent.verticalCenter; text: "Nm"; color: card.mutedText }
                }
                TextField {
                    objectName: "momentText" + card.activityIndex
                    Layout.fillWidth: true
                    placeholderText: "Beskriv hvor momentet gjelder"
                    Accessible.name: "Fritekst"
                    Accessible.description: placeholderText
                    text: card.activity.momentText
                    onTextChanged: card.reportState.setActivityText(card.activityIndex, "momentText", text)
                    onAccepted: card.reportState.addMomentCheckToActivity(card.activityIndex)
                }
            }
            Button {
                objectName: "addMomentCheck" + card.activityIndex
                text: "Legg til"
                Accessible.name: text
                onClicked: card.reportState.addMomentCheckToActivity(card.activityIndex)
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            visible: card.activity.checks.length > 0
            Accessible.role: Accessible.List
            Repeater {
                model: KeyedListModel { rows: card.activity.checks }
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    required property int index
                    objectName: "checkChip" + card.activityIndex + "_" + index
                    height: 34
                    width: chipRow.implicitWidth + 20
                    radius: 17
                    color: Qt.rgba(0.49, 0.78, 1.0, 0.18)
                    border.color: Qt.rgba(0.49, 0.78, 1.0, 0.5)
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 6
                        Icon { name: "check"; size: 16; color: card.textColor; anchors.verticalCenter: parent.verticalCenter }
                        PlainLabel { text: chip.modelData.label; color: card.textColor; textFormat: Text.PlainText; anchors.verticalCenter: parent.verticalCenter }
                        AbstractButton {
                            objectName: "removeCheck" + card.activityIndex + "_" + chip.index
                            width: 20; height: 20
                            anchors.verticalCenter: parent.verticalCenter
                            Accessible.name: "Fjern sjekkpunkt"
                            contentItem: Item { Icon { anchors.centerIn: parent; name: "close"; size: 16; color: card.textColor } }
                            onClicked: card.reportState.removeCheckFromActivity(card.activityIndex, chip.index)
                        }
                    }
                }
            }
        }
        Repeater {
            model: KeyedListModel { rows: card.activity.checks }
            delegate: Rectangle {
                id: momentPanel
                required property var modelData
                required property int index
                visible: modelData.hasMoment
                Layout.fillWidth: true
                implicitHeight: visible ? momentColumn.implicitHeight + 20 : 0
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.04)
                ColumnLayout {
                    id: momentColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 10
                    PlainLabel { text: card.momentLabel; textFormat: Text.PlainText; color: card.mutedText }
                    TextField {
                        objectName: "checkMomentValue" + card.activityIndex + "_" + momentPanel.index
                        Layout.fillWidth: true
                        Layout.maximumWidth: 320
                        placeholderText: "Skriv inn momenttall"
                        Accessible.name: "Moment"
                        Accessible.description: placeholderText
                        rightPadding: 40
                        text: momentPanel.modelData.momentValue
                        onTextChanged: card.reportState.setCheckText(card.activityIndex, momentPanel.index, "momentValue", text)
                        PlainLabel { anchors.right: parent.right; anchors.rightMargin: 10; anchors.verticalCenter: parent.verticalCenter; text: "Nm"; color: card.mutedText }
                    }
                    TextField {
                        objectName: "checkMomentText" + card.activityIndex + "_" + momentPanel.index
                        Layout.fillWidth: true
                        Layout.maximumWidth: 420
                        placeholderText: "Beskriv hvor momentet gjelder"
                        Accessible.name: "Fritekst"
                        Accessible.description: placeholderText
                        text: momentPanel.modelData.momentText
                        onTextChanged: card.reportState.setCheckText(card.activityIndex, momentPanel.index, "momentText", text)
                    }
                }
            }
        }

        CardLabel { text: "Avvik" }
        TextArea {
            objectName: "activityDeviation" + card.activityIndex
            Layout.fillWidth: true
            Layout.minimumHeight: topPadding + bottomPadding + 3 * font.pixelSize * 1.4
            Layout.maximumHeight: topPadding + bottomPadding + 4 * font.pixelSize * 1.4
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            placeholderText: "Beskriv eventuelle avvik"
            Accessible.name: "Avvik"
            Accessible.description: placeholderText
            text: card.activity.deviation
            onTextChanged: card.reportState.setActivityText(card.activityIndex, "deviation", text)
        }
    }
}
