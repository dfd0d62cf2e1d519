#pragma once

// One area of the admin page. The page state owns its areas; each keeps its own data (which stays
// while other areas are shown), starts its own loads and reports its own failures through
// message(). Loads are started and never awaited by the page.

#include <QObject>

namespace vek {

class AdminScreenState;

class AdminArea : public QObject
{
    Q_OBJECT
public:
    explicit AdminArea(AdminScreenState *screen);

    // The area was chosen in the dropdown (also when it was already shown).
    virtual void enter() {}
    // The page's refresh action while the area is shown.
    virtual void refresh() {}

signals:
    // A snack bar of the page.
    void message(const QString &text);

protected:
    AdminScreenState *screen() const { return m_screen; }

private:
    AdminScreenState *m_screen;
};

} // namespace vek
