#pragma once

// The run-time guard for outside text: walks every item of a window (the pages and every open
// popup in Qt's overlay: dialogs, menus, pickers, tooltips) and finds each text item (QQuickText,
// QQuickTextEdit, QQuickTextInput, also those inside Qt's controls: a button's label, a check box's,
// a field's placeholder, a tooltip's) whose text holds a piece of the stand-in's hostile suffix
// (StandinServer::hostileSuffix). Each must draw it plain: a text item with any other format than
// PlainText reads the tags as markup, styles the text and fetches the picture it names. It goes by
// the items' classes and properties, not by a list of controls, so it covers whatever draws text.

#include <QString>
#include <QtGlobal>
#include <QStringList>

class QQuickItem;
class QQuickWindow;

namespace vek::test {

struct HostileTextWalk
{
    int shown = 0;       // visible text items holding hostile letters
    QStringList faults;  // "path: text" of each text item that reads them as markup
};

// Qt's IconLabel (the label of a Button, ItemDelegate, MenuItem, TabButton, ToolButton...) makes its
// text item in C++, without a QML context; such an item that reads an `<img>` tag as markup crashes
// while it lays out (Qt 6.4 resolves the picture's address through the context it lacks), before a
// walk could name it. While one of these lives, an object made in C++ by an item of QML gets that
// item's context, so it lays out, fetches nothing (the engine has no network) and the walk names it.
class ContextsForItemsMadeInCpp
{
public:
    ContextsForItemsMadeInCpp();
    ~ContextsForItemsMadeInCpp();
    ContextsForItemsMadeInCpp(const ContextsForItemsMadeInCpp &) = delete;
    ContextsForItemsMadeInCpp &operator=(const ContextsForItemsMadeInCpp &) = delete;

private:
    quintptr m_previous;
};

// Every item of the window, popups included.
HostileTextWalk walkHostileTexts(QQuickWindow *window);
// The item and every item below it (a popup's own item: what the popup shows).
HostileTextWalk walkHostileTexts(const QQuickItem *root);
// The item's path from the window's root: each step its objectName, or its type without QML's
// generated suffix.
QString itemPath(const QQuickItem *item);

} // namespace vek::test
