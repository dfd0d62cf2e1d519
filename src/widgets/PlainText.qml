import QtQuick

// Text that is never markup: outside text (server or user) shows as written, an entity as its
// characters and a tag as its letters. Every text element of the pages is this, PlainLabel or another
// Plain* control; a long word elides where the width is bounded (set wrapMode to wrap it).
Text {
    textFormat: Text.PlainText
    elide: Text.ElideRight
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
