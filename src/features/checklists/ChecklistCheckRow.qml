import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VekRezed.Widgets

// One check point: the box in front of its question; the whole row toggles it.
PlainItemDelegate {
    id: row
    property string question: ""
    property bool ticked: false
    signal tickRequested(bool value)

    Layout.fillWidth: true
    leftPadding: 0
    rightPadding: 4
    topPadding: 2
    bottomPadding: 2
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    text: question
    Accessible.role: Accessible.CheckBox
    Accessible.name: question
    Accessible.checked: ticked
    onClicked: row.tickRequested(!row.ticked)

    background: Item {}
    contentItem: RowLayout {
        spacing: 8
        CheckBox {
            objectName: row.objectName + "Box"
            checked: row.ticked
            enabled: row.enabled
            Layout.alignment: Qt.AlignTop
            Accessible.name: row.question
            // The box follows the state; a tap asks for the new value.
            onToggled: { const wanted = checked; checked = Qt.binding(() => row.ticked); row.tickRequested(wanted) }
        }
        PlainLabel {
            text: row.question
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: row.enabled ? "#F4FCFF" : "#B8C4CC"
            font.pixelSize: 15
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
