import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets
import VekRezed.Features.Admin

// The AI area: the LBU and LPG pairs that get the AI buttons. Edits stay here until "Lagre AI".
AdminSectionCard {
    id: card
    property AdminAiArea ai

    objectName: "aiCard"
    title: "AI"

    PlainLabel {
        Layout.fillWidth: true
        text: "Velg hvilke LBU og LPG som skal få opp AI-knappene i appen. Tom liste betyr at AI er deaktivert for alle."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        AdminDropdown {
            Layout.preferredWidth: 1
            label: "LBU"
            boxName: "aiLbuDropdown"
            options: card.ai.lbuChoices
            value: card.ai.lbu
            onChosen: option => card.ai.chooseLbu(option)
        }
        // Made anew for every LBU, so it never keeps a choice of another list.
        Loader {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            sourceComponent: lpgDropdown
            property string lbuKey: card.ai.lbu
            onLbuKeyChanged: { active = false; active = true }
        }
    }
    Component {
        id: lpgDropdown
        AdminDropdown {
            label: "LPG"
            boxName: "aiLpgDropdown"
            options: card.ai.lpgOptions
            value: card.ai.shownLpg
            onChosen: option => card.ai.chooseLpg(option)
        }
    }
    AdminOutlinedButton {
        objectName: "addAiScopeButton"
        Layout.alignment: Qt.AlignLeft
        text: "Legg til tilgang"
        iconName: "add"
        tone: "#26A69A"
        textColor: "#A9F4E8"
        onClicked: card.ai.addScope()
    }
    BusyIndicator {
        visible: card.ai.loading
        running: visible
        Layout.alignment: Qt.AlignHCenter
    }
    Rectangle {
        objectName: "noAiScopes"
        visible: !card.ai.loading && card.ai.scopes.length === 0
        Layout.fillWidth: true
        implicitHeight: noScopes.implicitHeight + 28
        radius: 12
        color: "transparent"
        border.width: 1
        border.color: "#E57373"
        PlainLabel {
            id: noScopes
            x: 14
            width: parent.width - 28
            anchors.verticalCenter: parent.verticalCenter
            text: "Ingen LBU/LPG har AI aktivert."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#FF9E9E"
            font.bold: true
        }
    }
    ColumnLayout {
        objectName: "aiScopeList"
        visible: !card.ai.loading
        Layout.fillWidth: true
        spacing: 8
        Accessible.role: Accessible.List
        Accessible.name: "AI-tilganger"
        Repeater {
            model: KeyedListModel { rows: card.ai.scopes; keyField: "label" }
            delegate: Rectangle {
                required property var modelData
                required property int index
                objectName: "aiScope_" + index
                Layout.fillWidth: true
                implicitHeight: 52
                radius: 12
                color: "#0E2230"
                border.width: 1
                border.color: "#26A69A"
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: 4
                    spacing: 10
                    Icon { name: "auto_fix"; size: 20; color: "#90CAF9" }
                    PlainLabel {
                        objectName: "aiScopeLabel"
                        Layout.fillWidth: true
                        text: modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: "#FFFFFF"
                        font.weight: Font.ExtraBold
                    }
                    ToolButton {
                        objectName: "removeAiScope_" + index
                        ToolTip.text: "Fjern tilgang" // fixed text
                        ToolTip.visible: hovered
                        Accessible.name: "Fjern tilgang"
                        onClicked: card.ai.removeScope(index)
                        contentItem: Icon { name: "close"; size: 20; color: "#E3EDF4" }
                    }
                }
            }
        }
    }
    AdminOutlinedButton {
        objectName: "saveAiButton"
        Layout.alignment: Qt.AlignRight
        text: card.ai.saving ? "Lagrer..." : "Lagre AI"
        iconName: "save"
        busy: card.ai.saving
        filled: true
        tone: "#66BB6A"
        enabled: !card.ai.saving && !card.ai.loading
        onClicked: card.ai.save()
    }
}
