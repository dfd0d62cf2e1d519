import QtQuick

// A field's hint drawn plain: Qt's own placeholder reads a text that looks like markup as markup.
// Put it inside the TextField or TextArea it belongs to (`field`; a TextArea in a ScrollView
// hands its children to the view), whose placeholderText stays empty; it lies where Qt's would and
// shows while the field is empty. A screen reader is given the hint as the field's description.
PlainText {
    id: placeholder
    required property Item field
    x: field.leftPadding
    y: field.topPadding
    width: field.width - (field.leftPadding + field.rightPadding)
    height: field.height - (field.topPadding + field.bottomPadding)
    font: field.font
    color: field.placeholderTextColor
    verticalAlignment: field.verticalAlignment
    visible: !field.length && !field.preeditText
             && (!field.activeFocus || field.horizontalAlignment !== Qt.AlignHCenter)
    Accessible.ignored: true

    AccessibleField {
        field: placeholder.field
        description: placeholder.text
    }
}
