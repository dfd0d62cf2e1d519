/*
 * Keeps the page stack of one QML engine. Each push makes a RouteEntry owned by the navigator,
 * appends it and emits a signal for the window's view to follow; the awaiting forms return a task
 * that wakes on that entry's finished signal. Pages leave the stack through pop or replaceFrom,
 * which cuts everything from an index up. Each removed entry is finished and then deleted through
 * a queued call. Route names become page URLs through one generator shared by the whole process.
 * Snack bars go out as signals, and the action form keeps one callback tied to a serial. OwnPage
 * records a page's entry so that a long action can later check whether that page is still on top.
 */
#include "Navigator.h"

#include "config/Durations.h"

#include "models/ChecklistArgs.h"
#include "models/Job.h"
#include "services/jobs/KeptSaves.h"

#include "platform/Wakeup.h"

#include <QQmlEngine>
#include <QQuickItem>

#include <utility>

namespace vek {

namespace {
// A function-local static shared by every Navigator; it stays empty until setRouteGenerator is
// called, so until then every name resolves to an empty URL.
Navigator::RouteGenerator &generator()
{
    static Navigator::RouteGenerator g;
    return g;
}
} // namespace

RouteEntry::RouteEntry(QString name, QVariant argument, QUrl pageUrl, QObject *parent)
    : QObject(parent), m_name(std::move(name)), m_argument(std::move(argument)), m_pageUrl(std::move(pageUrl))
{
}

void RouteEntry::finish(const QVariant &result)
{
    // An entry finishes at most once, so a later call is dropped. For example, after
    // pushReplacementNamed finishes the old page with a result, retire's second finish with an
    // empty value changes nothing for the waiting caller.
    if (m_finished)
        return;
    m_finished = true;
    emit finished(result);
}

void Navigator::setRouteGenerator(RouteGenerator g)
{
    generator() = std::move(g);
}

Navigator::Navigator(QObject *parent)
    : QObject(parent)
{
    // A save the server did not take is kept and sent later; the user hears of it on whatever page
    // is current, also when the page that saved is gone.
    connect(&KeptSaves::instance(), &KeptSaves::noticeRequested, this, [this](const QString &text) { showSnackBar(text); });
}

Navigator::~Navigator()
{
    // Callers waiting on a page's result resume with none; their pages are gone by now and their
    // guards stop them.
    const auto stack = m_stack;
    // The member is emptied before any entry is finished, and the loop walks the copy.
    m_stack.clear();
    for (RouteEntry *entry : stack)
        entry->finish({});
}

Navigator *Navigator::of(const QObject *object)
{
    // qmlEngine gives no engine for an object that no QML engine made, so such objects get
    // nullptr.
    QQmlEngine *engine = object ? qmlEngine(object) : nullptr;
    if (!engine)
        return nullptr;
    return engine->singletonInstance<Navigator *>(qmlTypeId("VekRezed.Widgets", 1, 0, "Navigator"));
}

QUrl Navigator::resolve(const QString &name) const
{
    return generator() ? generator()(name) : QUrl();
}

RouteEntry *Navigator::makeEntry(const QString &name, const QVariant &argument, const QUrl &page)
{
    auto *entry = new RouteEntry(name, argument, page, this);
    // CppOwnership keeps QML's garbage collector from deleting entries handed to QML through
    // signals or the current property. Their lifetime is left to retire and to the navigator as
    // their parent.
    QQmlEngine::setObjectOwnership(entry, QQmlEngine::CppOwnership);
    return entry;
}

QCoro::Task<QVariant> Navigator::resultOf(RouteEntry *entry)
{
    // The task resumes on the entry's finished signal and returns the value it carried: the page's
    // result when popped, an empty QVariant for other removals.
    Wakeup finished;
    finished.on(entry, &RouteEntry::finished);
    co_await finished;
    const QVariant result = finished.value();
    co_return result;
}

RouteEntry *Navigator::push(const QString &name, const QVariant &argument, const QUrl &page, bool animated)
{
    RouteEntry *entry = makeEntry(name, argument, page);
    // The entry is appended before the signals, so handlers that read current() or depth() already
    // see the new page.
    m_stack.push_back(entry);
    emit pushRequested(entry, animated);
    emit stackChanged();
    return entry;
}

QCoro::Task<QVariant> Navigator::pushNamed(QString name, QVariant argument)
{
    return resultOf(push(name, argument, resolve(name), true));
}

QCoro::Task<QVariant> Navigator::pushPage(QUrl page, QVariant argument)
{
    return resultOf(push(QString(), argument, page, true));
}

void Navigator::pushBottomBarScreen(const QUrl &page, bool replace)
{
    // Replacing is done without a transition. With replace asked for but an empty stack, the code
    // falls through to a plain push, so the screen is shown either way.
    if (replace && !m_stack.empty()) {
        replaceFrom(int(m_stack.size()) - 1, makeEntry(QString(), QVariant(), page), false);
        return;
    }
    push(QString(), QVariant(), page, false);
}

void Navigator::replaceFrom(int index, RouteEntry *entry, bool animated)
{
    // index must lie in 0..size. For example, with stack [A, B, C] and index 1, B and C are cut
    // out and the stack becomes [A, entry].
    std::vector<RouteEntry *> removed(m_stack.begin() + index, m_stack.end());
    m_stack.erase(m_stack.begin() + index, m_stack.end());
    m_stack.push_back(entry);
    // An index equal to the size removes nothing, so the view only needs a push.
    if (removed.empty())
        emit pushRequested(entry, animated);
    else
        emit replaceRequested(index, entry, animated);
    emit stackChanged();
    // Removed pages are retired after the signals, ending with an empty result while the new page
    // is already current.
    for (RouteEntry *old : removed)
        retire(old, {});
}

void Navigator::retire(RouteEntry *entry, const QVariant &result)
{
    entry->finish(result);
    // The caller waiting for the result hears of it through a call queued to the entry, which its
    // deletion would drop; a wait that runs deferred deletions at once (a nested loop, a test's
    // wait) would run that deletion first. So the deletion is only asked for after that call.
    QMetaObject::invokeMethod(
        this, [gone = QPointer<RouteEntry>(entry)] {
            // The QPointer turns a deletion that already happened, for example through the parent
            // navigator, into nothing.
            if (gone)
                gone->deleteLater();
        },
        Qt::QueuedConnection);
}

QCoro::Task<QVariant> Navigator::pushReplacementNamed(QString name, QVariant argument, QVariant result)
{
    RouteEntry *entry = makeEntry(name, argument, resolve(name));
    if (!m_stack.empty()) {
        RouteEntry *old = m_stack.back();
        // The old top gets the caller's result first; the empty result retire gives it inside
        // replaceFrom is then dropped by finish.
        old->finish(result);
        replaceFrom(int(m_stack.size()) - 1, entry, true);
    } else {
        // On an empty stack, index 0 removes nothing and replaceFrom signals a plain push.
        replaceFrom(0, entry, true);
    }
    return resultOf(entry);
}

QCoro::Task<QVariant> Navigator::pushNamedAndRemoveUntil(QString name, std::function<bool(const RouteEntry &)> keep,
                                                         QVariant argument)
{
    RouteEntry *entry = makeEntry(name, argument, resolve(name));
    int index = int(m_stack.size());
    // Walks down from the top while keep is missing or answers false, so index stops just above
    // the highest kept page. For [A, B, C] with keep true only for A, index is 1 and B and C go;
    // with no keep at all, index reaches 0 and the whole stack goes.
    while (index > 0 && !(keep && keep(*m_stack[index - 1])))
        --index;
    replaceFrom(index, entry, true);
    return resultOf(entry);
}

void Navigator::openInitial(const QString &name)
{
    RouteEntry *entry = makeEntry(name, QVariant(), resolve(name));
    // Index 0 clears the whole stack, so earlier pages end with empty results.
    replaceFrom(0, entry, false);
}

// The fire-and-forget forms wait for no result, so they leave no waiting task behind.
void Navigator::openNamed(const QString &name, const QVariant &argument)
{
    push(name, argument, resolve(name), true);
}

void Navigator::replaceNamed(const QString &name, const QVariant &argument)
{
    // On an empty stack, index 0 makes this a plain push.
    replaceFrom(m_stack.empty() ? 0 : int(m_stack.size()) - 1, makeEntry(name, argument, resolve(name)), true);
}

void Navigator::pop(const QVariant &result)
{
    // The first page stays: a window never shows an empty stack.
    if (m_stack.size() <= 1)
        return;
    // The entry comes off before the signals so listeners see the new top; only then does it get
    // its result.
    RouteEntry *entry = m_stack.back();
    m_stack.pop_back();
    emit popRequested(true);
    emit stackChanged();
    retire(entry, result);
}

int Navigator::shownForMs(int durationMs)
{
    // Zero or a negative value asks for kSnackBarMs, 4000 ms.
    const std::chrono::milliseconds asked(durationMs > 0 ? durationMs : kSnackBarMs);
    return int(durations::shownFor(asked).count());
}

void Navigator::showSnackBar(const QString &text, int durationMs)
{
    // A new serial makes the button of an earlier action bar stale, and its action is dropped.
    ++m_snackBarSerial;
    m_snackBarAction = nullptr;
    emit snackBarRequested(text, durationMs);
}

void Navigator::showSnackBarWithAction(const QString &text, const QString &actionText, std::function<void()> action)
{
    m_snackBarAction = std::move(action);
    // The serial is raised, then sent; the host hands it back to runSnackBarAction when the button
    // is used.
    emit snackBarActionRequested(text, actionText, ++m_snackBarSerial);
}

void Navigator::runSnackBarAction(int serial)
{
    // A stale serial, or an action that has already run or been dropped, does nothing.
    if (serial != m_snackBarSerial || !m_snackBarAction)
        return;
    // Taken out first: the action may show the next snack bar.
    const std::function<void()> action = std::exchange(m_snackBarAction, nullptr);
    action();
}

QString Navigator::argumentTypeName(const QVariant &argument)
{
    // Types are matched exactly; any other type, including an invalid QVariant, gives an empty
    // string.
    const QMetaType type = argument.metaType();
    if (type == QMetaType::fromType<Job>())
        return QStringLiteral("Job");
    if (type == QMetaType::fromType<StopTake5ChecklistArgs>())
        return QStringLiteral("StopTake5ChecklistArgs");
    if (type == QMetaType::fromType<HeightWorkChecklistArgs>())
        return QStringLiteral("HeightWorkChecklistArgs");
    if (type == QMetaType::fromType<HotWorkChecklistArgs>())
        return QStringLiteral("HotWorkChecklistArgs");
    if (type == QMetaType::fromType<LiftOperationsChecklistArgs>())
        return QStringLiteral("LiftOperationsChecklistArgs");
    if (type == QMetaType::fromType<ElectricalWorkChecklistArgs>())
        return QStringLiteral("ElectricalWorkChecklistArgs");
    if (type == QMetaType::fromType<ConfinedSpaceChecklistArgs>())
        return QStringLiteral("ConfinedSpaceChecklistArgs");
    if (type == QMetaType::fromType<SoloWorkChecklistArgs>())
        return QStringLiteral("SoloWorkChecklistArgs");
    return QString();
}

namespace {

RouteEntry *routeEntryOf(const QObject *object)
{
    // Climbs from the object upward, checking each object's "route" property for a RouteEntry. A
    // QQuickItem's visual parent is taken when it has one, otherwise the QObject parent.
    for (const QObject *at = object; at;) {
        if (auto *entry = qobject_cast<RouteEntry *>(at->property("route").value<QObject *>()))
            return entry;
        const auto *item = qobject_cast<const QQuickItem *>(at);
        at = item && item->parentItem() ? item->parentItem() : at->parent();
    }
    return nullptr;
}

} // namespace

OwnPage::OwnPage(const QObject *object)
    : m_navigator(Navigator::of(object))
{
    RouteEntry *entry = routeEntryOf(object);
    // With no page found above the object, the page that is current now is recorded instead.
    if (!entry && m_navigator)
        entry = m_navigator->current();
    m_entry = entry;
}

Navigator *OwnPage::navigatorIfCurrent() const
{
    // m_entry is a QPointer, so once the entry is deleted it reads null and the page counts as not
    // current.
    if (!m_navigator || !m_entry || m_navigator->current() != m_entry)
        return nullptr;
    return m_navigator;
}

} // namespace vek
