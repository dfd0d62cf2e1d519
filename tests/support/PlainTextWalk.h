#pragma once

// The run-time guard for outside text: walks every item of a window (the pages and every open
// popup in Qt's overlay: dialogs, menus, pickers, tooltips) and finds each text item (QQuickText,
// QQuickTextEdit, QQuickTextInput, also those inside Qt's controls: a button's label, a check box's,
// a field's placeholder, a tooltip's) whose text holds a piece of the stand-in's hostile suffix
// (StandinServer::hostileSuffix). Each must draw it plain: a text item with any other format than
// PlainText reads the tags as markup, styles the text and fetches the picture it names. It goes by
// the items' classes and properties, not by a list of controls, so it covers whatever draws text.

#include <QString>
#include <QStringList>

class QQuickItem;
class QQuickWindow;

namespace vek::test {

struct HostileTextWalk
{
    int shown = 0;       // visible text items holding hostile letters
    QStringList faults;  // "path: text" of each text item that reads them as markup
};

// Every item of the window, popups included.
HostileTextWalk walkHostileTexts(QQuickWindow *window);
// The item and every item below it (a popup's own item: what the popup shows).
HostileTextWalk walkHostileTexts(const QQuickItem *root);
// The item's path from the window's root: each step its objectName, or its type without QML's
// generated suffix.
QString itemPath(const QQuickItem *item);

} // namespace vek::test
