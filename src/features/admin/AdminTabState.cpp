/*
 * Shows a tab's message as a four-second snack bar when a navigator is found and always emits
 * message(); sayIn first shows it inside the given editor, if any.
 */
#include "AdminTabState.h"

#include "AdminCodeEditorState.h"
#include "Navigator.h"

namespace vek {

void AdminTabState::say(const QString &text)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->showSnackBar(text, 4000);
    emit message(text);
}

void AdminTabState::sayIn(AdminCodeEditorState *editor, const QString &text)
{
    if (editor)
        editor->showMessage(text);
    say(text);
}

} // namespace vek
