import QtQuick
import QtQuick.Controls

// A Label that is never markup (see PlainText): outside text shows as written.
Label {
    textFormat: Text.PlainText
    elide: Text.ElideRight
}
