import QtQuick

// Plain text with tappable links. `runs` is the text in pieces, each {text, link}; every piece is
// escaped here, so only the links' own anchors are markup: the text never styles itself nor names
// a picture. linkTapped gives the text of the link tapped; a screen reader reads the words alone.
Text {
    id: control
    property var runs: []
    signal linkTapped(string link)

    function escaped(text) {
        return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                           .replace(/"/g, "&quot;").replace(/\n/g, "<br>")
    }
    textFormat: Text.StyledText
    text: {
        let out = ""
        for (let i = 0; i < runs.length; ++i)
            out += runs[i].link ? "<a href=\"#" + i + "\"><b>" + escaped(runs[i].text) + "</b></a>" : escaped(runs[i].text)
        return out
    }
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
