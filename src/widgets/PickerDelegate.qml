import QtQuick
import QtQuick.Controls

// One entry of a picker's list. The text is always plain: picker values often come from the
// server. Set `combo` to the picker and `text` to the entry's text.
PlainItemDelegate {
    id: entry
    required property int index
    property ComboBox combo
    width: combo ? combo.width : implicitWidth
    highlighted: combo ? combo.highlightedIndex === index : false
}
