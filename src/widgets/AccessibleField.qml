import QtQuick

// Keeps what a screen reader is told about a text field: its label as the name, its hint as the
// description. Qt's fields write their own once accessibility is on (when a screen reader starts,
// or when the field is made while one runs), over the page's bindings: the description becomes
// the field's placeholderText, which stays empty (the hint is a PlainPlaceholder), and Qt 6.4 gives
// no name at all while a field is marked a password edit. So the name and description are set
// again whenever Qt changes them, and the mark is left off: the field's node still reports the
// password state from its echo mode. PlainPlaceholder holds one for its field's hint; a password
// field without a hint holds one for its name.
QtObject {
    id: keeper
    required property Item field
    property string name: ""
    property string description: ""

    function apply() {
        if (!field)
            return
        if (field.Accessible.passwordEdit)
            field.Accessible.passwordEdit = false
        if (name !== "" && field.Accessible.name !== name)
            field.Accessible.name = name
        if (description !== "" && field.Accessible.description !== description)
            field.Accessible.description = description
    }
    onFieldChanged: apply()
    onNameChanged: apply()
    onDescriptionChanged: apply()
    Component.onCompleted: apply()

    property Connections qtWrites: Connections {
        target: keeper.field ? keeper.field.Accessible : null
        function onNameChanged() { keeper.apply() }
        function onDescriptionChanged() { keeper.apply() }
        function onPasswordEditChanged() { keeper.apply() }
    }
}
