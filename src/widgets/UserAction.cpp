#include "UserAction.h"

namespace vek {

namespace {

// The view itself when QML made it, else its nearest owner that QML made (a page state's part).
const QObject *shownOwner(const QObject *view)
{
    for (const QObject *at = view; at; at = at->parent()) {
        if (Navigator::of(at))
            return at;
    }
    return view;
}

} // namespace

UserAction::UserAction(const QObject *view, PendingSaves::Kind kind)
    : m_page(shownOwner(view))
    , m_hold(PendingSaves::action(kind))
{
}

void UserAction::report(const QString &text, int durationMs) const
{
    if (Navigator *navigator = m_page.navigator())
        navigator->showSnackBar(text, durationMs);
}

} // namespace vek
