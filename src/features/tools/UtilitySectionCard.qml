import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// A full-width card with a title row (the title and, when given, a trailing control at its right)
// and its body below, stretched to the card's width: every child declared inside it.
Rectangle {
    id: card
    property string title: ""
    // Shown at the right of the title, e.g. a button.
    property Item trailing: null
    default property alias body: bodyColumn.data
    property alias spacing: bodyColumn.spacing

    Layout.fillWidth: true
    implicitHeight: outer.implicitHeight + 40
    radius: 22
    color: Qt.rgba(0.07, 0.14, 0.20, 0.92)
    border.color: Qt.rgba(1, 1, 1, 0.10)

    function attachTrailing() {
        if (trailing)
            trailing.parent = trailingSlot
    }
    onTrailingChanged: attachTrailing()
    Component.onCompleted: attachTrailing()

    ColumnLayout {
        id: outer
        x: 20
        y: 20
        width: card.width - 40
        spacing: 14
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            PlainLabel {
                objectName: "utilitySectionTitle"
                Layout.fillWidth: true
                text: card.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#F4FCFF"
                font.pixelSize: 20
                font.weight: Font.ExtraBold
            }
            Item {
                id: trailingSlot
                implicitWidth: card.trailing ? card.trailing.implicitWidth : 0
                implicitHeight: card.trailing ? card.trailing.implicitHeight : 0
                visible: card.trailing !== null
            }
        }
        ColumnLayout {
            id: bodyColumn
            Layout.fillWidth: true
            spacing: 12
        }
    }
}
