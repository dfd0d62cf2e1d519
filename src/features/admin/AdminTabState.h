#pragma once

#include <QObject>
#include <QString>

namespace vek {

class AdminCodeEditorState;

// What the admin page's embedded tabs share: their messages, snack bars of the window for 4
// seconds, also told through message() (tests read them there).
class AdminTabState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void message(const QString &text);

protected:
    void say(const QString &text);
    // A message while an editor is open: also shown inside its dialog, above the window's veil.
    void sayIn(AdminCodeEditorState *editor, const QString &text);
};

} // namespace vek
