#pragma once

// Opens the real window with its route table, so that a test can open routes, act on items by
// their objectName with QTest mouse and key events, and read what the pages show. Any QML warning
// fails the running test.

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include "TryWaits.h"
#include <QString>

#include <functional>
#include <memory>

namespace vek {
class Navigator;
}

namespace vek::test {

class StandinServer;

class PageHarness
{
public:
    PageHarness();
    ~PageHarness();

    QQmlApplicationEngine &engine() { return *m_engine; }
    QQuickWindow *window() const { return m_window; }
    Navigator *navigator() const;

    // The page on top of the stack, once its transition has ended.
    QQuickItem *currentPage() const;
    // The limits only bound a failing wait; they are generous for a busy machine with sanitizers.
    bool waitForPage(const QString &objectName, int timeoutMs = 10'000);
    // Waits until the window has made a frame after this call, so that every pending layout (polish)
    // has run.
    bool waitForFrame(int timeoutMs = 10'000);
    // Waits until no page transition runs.
    bool settle(int timeoutMs = 10'000);
    // No popup is in its enter or exit transition.
    bool popupsAtRest() const;

    // The first item of that objectName under the current page (ListView delegates included),
    // or in the whole window when page is false.
    QQuickItem *find(const QString &objectName, bool inCurrentPage = true) const;
    // Taps the first shown item of that name in the window, found at the moment of the tap (see tap).
    void click(const QString &objectName);
    // Taps the item that resolve gives at the moment of the tap: it waits until resolve gives a shown
    // item, and asks again when that item goes away or hides before the tap lands (a list read
    // again makes its rows anew). Fails the test when no item shows within the time.
    void tap(const std::function<QQuickItem *()> &resolve, int timeoutMs = 10'000);
    // Taps an item found earlier; fails the test when it has gone by the time of the tap. Only for
    // items nothing makes anew meanwhile (a page's own controls); a list's rows go through tap.
    void clickItem(QQuickItem *item);
    // Taps the shown item of that name inside the first shown item named container (a list's row),
    // both found when the tap lands.
    void tapIn(const QString &container, const QString &objectName);
    // Waits until the shown list (ListView, GridView, Repeater) of that name holds at least
    // minCount rows and has laid them out: what a test needs before it looks for a row.
    bool waitForList(const QString &objectName, int minCount = 1, int timeoutMs = 10'000);
    void typeInto(const QString &objectName, const QString &text);
    void tapAt(QPointF windowPos);
    // One notch of the mouse wheel (delta 120 away from the user) over the middle of item.
    void wheelOver(QQuickItem *item, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    QString text(const QString &objectName) const;
    // Whether an item of that name is there and visible (enabled), searched as find() does.
    bool isShown(const QString &objectName, bool inCurrentPage = true) const;
    bool isEnabled(const QString &objectName, bool inCurrentPage = true) const;
    QString snackBarText() const;
    // Puts the snack bar away at once (tests keep a message up for 20 s; one that lies over what a
    // test taps next goes first).
    void dismissSnackBar();
    // The snack bar is shown with that text, lies inside the window and is drawn above covered
    // (an item of an open dialog, say).
    bool snackBarShownAbove(const QString &text, const QQuickItem *covered) const;

    // No action or save holds the close: what a test of closing during an action asserts before it
    // starts the action, so that the close it measures waits for that action alone.
    bool nothingHeld() const;
    // Closes the window while an action the user started is under way, as the user does: the
    // window must stay open, and close once `count` requests `method path` have reached the server
    // and the last hold has ended, before the bound (the bound's close is no action's end). letGo
    // lets a step the test holds back go on (a gated read) once the close has been asked for.
    // Empty when so, else what went wrong. A save or action still under way when the harness goes
    // fails the test, as does one an earlier test left when the harness opens.
    QString closeDuringAction(const StandinServer &server, const QByteArray &method, const QString &path,
                              int count = 1, const std::function<void()> &letGo = {});

private:
    enum class TapOutcome { Tapped, Gone };
    TapOutcome tapOnce(QQuickItem *item);

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    bool m_ownTimeoutScale = false;
};

// Depth-first search over childItems (which, unlike findChild, reaches view delegates).
QQuickItem *findItem(QQuickItem *root, const QString &objectName);
// The first shown item of that name, searched like findItem but not below a hidden item: a list's
// cards all carry the same names, and only a shown one can be tapped.
QQuickItem *findShown(QQuickItem *root, const QString &objectName);
// Whether upper is drawn above lower: their branches below the nearest common ancestor compared by
// z, then by their order among the siblings.
bool drawnAbove(const QQuickItem *upper, const QQuickItem *lower);
// Scrolls every flickable the item lies in so that the item's centre is in view, as a person
// scrolls to a button before tapping it. True when anything moved.
bool scrollIntoView(QQuickItem *item);

} // namespace vek::test
