import QtQuick
import VekRezed.Widgets

// Plain text with tappable links. `runs` is the text in pieces, each {text, link}; every piece is
// escaped (PlainMarkup), so only the links' own anchors are markup: the text never styles itself
// nor names a picture. linkTapped gives the text of the link tapped; a screen reader reads the
// words alone.
Text {
    id: control
    property var runs: []
    signal linkTapped(string link)

    textFormat: Text.StyledText
    text: PlainMarkup.links(runs)
    onLinkActivated: function (anchor) {
        const run = runs[Number(anchor.substring(1))]
        if (anchor.startsWith("#") && run && run.link)
            linkTapped(run.text)
    }
    Accessible.role: Accessible.StaticText
    Accessible.name: runs.map(run => run.text).join("")
    HoverHandler {
        cursorShape: control.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
