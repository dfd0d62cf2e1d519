#pragma once

#include "Navigator.h"
#include "services/saves/PendingSaves.h"

#include <QString>

#include <utility>

namespace vek {

// An action the user started, as a local of its coroutine from its first step to its last. It
// holds the window's close (PendingSaves::action()) and notes the page it was started on, so the
// action runs its remaining steps from its own copies once that page or dialog has gone and still
// tells its outcome: through the navigator's snack bar, on whatever page is current then. Nothing
// of the view is kept; the view's own checked pointer guards only what is done to the view.
class UserAction
{
public:
    // Takes the hold now; view is the page state or dialog the user started the action from.
    explicit UserAction(const QObject *view, PendingSaves::Kind kind = PendingSaves::Kind::Server);
    UserAction(UserAction &&) noexcept = default;
    UserAction &operator=(UserAction &&) noexcept = default;

    const OwnPage &page() const { return m_page; }
    // Shows text in the window's snack bar, whichever page is current (nothing once the window
    // has gone).
    void report(const QString &text, int durationMs = Navigator::kSnackBarMs) const;
    // Calls begin, the call that starts one of the action's writes, with this action current (the
    // write is checked against this hold: PendingSaves::Hold::start).
    template <typename Begin>
    auto start(Begin &&begin) const -> decltype(begin())
    {
        return m_hold.start(std::forward<Begin>(begin));
    }
    // The last step has ended: the close is no longer held.
    void release() { m_hold.release(); }

private:
    OwnPage m_page;
    PendingSaves::Hold m_hold;
};

} // namespace vek
