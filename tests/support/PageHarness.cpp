#include "PageHarness.h"

#include "services/jobs/KeptSaves.h"

#include "StandinServer.h"
#include "TestSupport.h"

#include "Navigator.h"
#include "VekRezedApp.h"
#include "config/Durations.h"
#include "services/auth/AuthSession.h"
#include "services/saves/PendingSaves.h"

#include <QRegularExpression>
#include <QTest>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QPointer>
#include <QElapsedTimer>

#include <algorithm>

namespace vek::test {

QQuickItem *findItem(QQuickItem *root, const QString &objectName)
{
    if (!root)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    const auto children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

QQuickItem *findShown(QQuickItem *root, const QString &objectName)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    const auto children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findShown(child, objectName))
            return found;
    }
    return nullptr;
}

PageHarness::PageHarness()
    : m_engine(std::make_unique<QQmlApplicationEngine>())
{
    // Page tests' time-outs (kPageTestTimeoutScale), unless the test has set its own.
    if (durations::timeoutScale() == kTestTimeoutScale) {
        durations::setTimeoutScale(kPageTestTimeoutScale);
        m_ownTimeoutScale = true;
    }
    // The sign-in page puts the remembered address (none in a test) into the session when it
    // opens; the test's own server address is put back once it has.
    const std::optional<QString> baseUrl = AuthSession::baseUrl();
    // Any warning that names QML, and a write that belongs to no action's hold, fails the test that
    // opened the harness.
    QTest::failOnWarning(QRegularExpression(
        QStringLiteral("(qrc:|qml|QML|Binding loop|TypeError|ReferenceError|write outside an action hold)")));
    if (!VekRezedApp::load(*m_engine))
        qFatal("the window could not be loaded");
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0));
    if (!m_window)
        qFatal("the root object is not a window");
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window))
        qWarning("window not exposed");
    waitForPage(QStringLiteral("LoginScreen"));
    if (QObject *login = currentPage() ? currentPage()->findChild<QObject *>(QStringLiteral("loginState")) : nullptr)
        QTest::qWaitFor([login] { return !login->property("loadingPreferences").toBool(); }, 10'000);
    if (baseUrl)
        AuthSession::setBaseUrl(baseUrl);
    // A hold an earlier test left would keep every close of this one open until the bound, and a
    // "closing waits for the action" check would pass whatever the action does.
    // One that is ending (a save whose last step is a turn of the event loop away) may end first.
    if (!QTest::qWaitFor([] { return PendingSaves::instance().count() == 0; }, 3'000))
        QTest::qFail("saves or actions an earlier test started still hold the close", __FILE__, __LINE__);
}

PageHarness::~PageHarness()
{
    // Close every page first, so that whoever waits on a page's result resumes (queued) and ends
    // before the engine goes.
    if (Navigator *nav = navigator())
        nav->openInitial(QStringLiteral("/login"));
    QTest::qWait(10);
    // The test ends as the program does: a save kept on the device is not sent again later, into
    // the next test (its file stays, as it would after a restart).
    KeptSaves::instance().forget();
    // The pages' last edits are sent now and every save ends here, against this test's server: a
    // save left waiting would otherwise land on the next test's server (same job, another test).
    PendingSaves::instance().flushAll();
    // A save or action that never ends fails the test that started it, not a later one.
    if (!QTest::qWaitFor([] { return PendingSaves::instance().count() == 0; }, 20'000))
        QTest::qFail("saves or actions still under way as the page test ends", __FILE__, __LINE__);
    m_engine.reset();
    if (m_ownTimeoutScale && durations::timeoutScale() == kPageTestTimeoutScale)
        durations::setTimeoutScale(kTestTimeoutScale);
}

QString PageHarness::closeDuringAction(const StandinServer &server, const QByteArray &method, const QString &path,
                                       int count, const std::function<void()> &letGo)
{
    // The test is of the hold, not of its bound: a loaded machine may take longer than the bound for
    // the action's steps (an upload under the sanitizers with twice as many tests as cores took 12 s
    // of a 9 s bound), so the bound is far beyond any step's time here; a hold that never ends still
    // keeps the window open until it has passed.
    const TimeoutScale unhurried(durations::timeoutScale() * 10);
    const auto bound = durations::scaledTimeout(PendingSaves::kQuitBound);
    int reachedAtClose = -1;
    int heldAtClose = -1;
    qint64 closedAfterMs = -1;
    QElapsedTimer clock;
    const QMetaObject::Connection closing = QObject::connect(m_window, &QWindow::visibleChanged, m_window, [&](bool shown) {
        if (!shown && reachedAtClose < 0) {
            reachedAtClose = int(server.requestsTo(method, path).size());
            heldAtClose = PendingSaves::instance().count();
            closedAfterMs = clock.elapsed();
        }
    });
    clock.start();
    m_window->close();
    const bool heldOpen = m_window->isVisible();
    if (letGo)
        letGo();
    const bool closed = QTest::qWaitFor([this] { return !m_window->isVisible(); }, int(bound.count()) + 5'000);
    QObject::disconnect(closing);
    if (!heldOpen)
        return QStringLiteral("the window closed at once");
    if (!closed)
        return QStringLiteral("the window stayed open");
    // The window closes when the last hold ends, or when the bound has passed whatever still holds
    // it: only the first is this action's end.
    if (heldAtClose != 0 || closedAfterMs >= qint64(bound.count()))
        return QStringLiteral("the window closed only at the bound (%1 ms of %2), %3 save(s) still held")
            .arg(closedAfterMs).arg(bound.count()).arg(heldAtClose);
    if (reachedAtClose < count)
        return QStringLiteral("%1 of %2 %3 %4 had reached the server when the window closed")
            .arg(reachedAtClose).arg(count).arg(QString::fromLatin1(method), path);
    return QString();
}

bool PageHarness::nothingHeld() const
{
    return PendingSaves::instance().count() == 0;
}

Navigator *PageHarness::navigator() const
{
    return m_engine->singletonInstance<Navigator *>(qmlTypeId("VekRezed.Widgets", 1, 0, "Navigator"));
}

QQuickItem *PageHarness::currentPage() const
{
    QQuickItem *stack = findItem(m_window->contentItem(), QStringLiteral("routeStack"));
    if (!stack)
        return nullptr;
    return stack->property("currentItem").value<QQuickItem *>();
}

bool PageHarness::settle(int timeoutMs)
{
    QQuickItem *stack = findItem(m_window->contentItem(), QStringLiteral("routeStack"));
    return QTest::qWaitFor([&] { return stack && !stack->property("busy").toBool(); }, timeoutMs);
}

bool PageHarness::waitForPage(const QString &objectName, int timeoutMs)
{
    const bool shown = QTest::qWaitFor([&] {
        QQuickItem *page = currentPage();
        return page && page->objectName() == objectName;
    }, timeoutMs);
    return shown && settle(timeoutMs);
}

QQuickItem *PageHarness::find(const QString &objectName, bool inCurrentPage) const
{
    return findItem(inCurrentPage ? currentPage() : m_window->contentItem(), objectName);
}

bool scrollIntoView(QQuickItem *item)
{
    bool moved = false;
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (!p->inherits("QQuickFlickable"))
            continue;
        auto *content = p->property("contentItem").value<QQuickItem *>();
        if (!content)
            continue;
        const QPointF centre = item->mapToItem(content, QPointF(item->width() / 2, item->height() / 2));
        const qreal viewY = p->property("contentY").toReal();
        const qreal viewX = p->property("contentX").toReal();
        const qreal margin = 8;
        if (centre.y() < viewY + margin || centre.y() > viewY + p->height() - margin) {
            const qreal maxY = std::max<qreal>(0, p->property("contentHeight").toReal() - p->height());
            p->setProperty("contentY", std::clamp<qreal>(centre.y() - p->height() / 2, 0, maxY));
            moved = true;
        }
        if (centre.x() < viewX + margin || centre.x() > viewX + p->width() - margin) {
            const qreal maxX = std::max<qreal>(0, p->property("contentWidth").toReal() - p->width());
            p->setProperty("contentX", std::clamp<qreal>(centre.x() - p->width() / 2, 0, maxX));
            moved = true;
        }
    }
    return moved;
}

bool PageHarness::waitForFrame(int timeoutMs)
{
    bool swapped = false;
    const QMetaObject::Connection connection
        = QObject::connect(m_window, &QQuickWindow::frameSwapped, m_window, [&swapped] { swapped = true; });
    m_window->update();
    const bool done = QTest::qWaitFor([&swapped] { return swapped; }, timeoutMs);
    QObject::disconnect(connection);
    return done;
}

namespace {
// Every popup declared under item (a popup is an object of the item that declares it, not an item).
void collectPopups(const QQuickItem *item, QList<const QObject *> &popups)
{
    for (const QObject *object : item->children()) {
        if (object->inherits("QQuickPopup"))
            popups.append(object);
    }
    for (const QQuickItem *child : item->childItems())
        collectPopups(child, popups);
}
} // namespace

bool PageHarness::popupsAtRest() const
{
    QList<const QObject *> popups;
    collectPopups(m_window->contentItem(), popups);
    // Popup.opened: shown, and neither its enter nor its exit transition running.
    return std::all_of(popups.begin(), popups.end(), [](const QObject *popup) {
        return popup->property("visible").toBool() == popup->property("opened").toBool();
    });
}

// The tap's steps, each wait followed by a check that the item is still there and shown: the
// caller finds it again when it is not.
PageHarness::TapOutcome PageHarness::tapOnce(QQuickItem *item)
{
    // A control shows once what it stands for has loaded: a tap before that would hit whatever is
    // there instead.
    QPointer<QQuickItem> guard(item);
    QTest::qWaitFor([&guard] { return !guard || guard->isVisible(); }, 5000);
    if (!guard || !guard->isVisible())
        return TapOutcome::Gone;
    // Layouts settle while a frame is made: a busy machine may not have made one since the last
    // change, and the item would be tapped where it was before.
    waitForFrame(1000);
    if (guard && scrollIntoView(guard))
        waitForFrame(1000);
    // A popup still sliding or growing in, or going (a drawer, a dialog), takes a press as the
    // start of its own drag or lets it fall through: a tap waits until every popup has come to rest.
    QTest::qWaitFor([this] { return popupsAtRest(); }, 5000);
    if (!guard || !guard->isVisible())
        return TapOutcome::Gone;
    tapAt(guard->mapToScene(QPointF(guard->width() / 2, guard->height() / 2)));
    return TapOutcome::Tapped;
}

void PageHarness::clickItem(QQuickItem *item)
{
    if (!item) {
        QTest::qFail("clicked item not found", __FILE__, __LINE__);
        return;
    }
    if (tapOnce(item) == TapOutcome::Gone)
        QTest::qFail("clicked item went away", __FILE__, __LINE__);
}

void PageHarness::tap(const std::function<QQuickItem *()> &resolve, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QQuickItem *item = nullptr;
        QTest::qWaitFor([&] { return (item = resolve()) && item->isVisible(); },
                        int(std::max<qint64>(0, timeoutMs - clock.elapsed())));
        if (!item || !item->isVisible()) {
            QTest::qFail("tapped item not found", __FILE__, __LINE__);
            return;
        }
        if (tapOnce(item) == TapOutcome::Tapped)
            return;
        if (clock.elapsed() > timeoutMs) {
            QTest::qFail("tapped item went away each time", __FILE__, __LINE__);
            return;
        }
    }
}

void PageHarness::tapIn(const QString &container, const QString &objectName)
{
    tap([this, container, objectName] {
        QQuickItem *row = findShown(m_window->contentItem(), container);
        return row ? findShown(row, objectName) : nullptr;
    });
}

void PageHarness::click(const QString &objectName)
{
    tap([this, objectName] { return findShown(m_window->contentItem(), objectName); });
}

bool PageHarness::waitForList(const QString &objectName, int minCount, int timeoutMs)
{
    const bool filled = QTest::qWaitFor([&] {
        QQuickItem *list = findShown(m_window->contentItem(), objectName);
        return list && list->property("count").toInt() >= minCount;
    }, timeoutMs);
    // Its rows are made and placed while a frame is made.
    return filled && waitForFrame(timeoutMs);
}

void PageHarness::tapAt(QPointF windowPos)
{
    // A press and a release a moment apart, after the pointer arrived: what a person does, and
    // what keeps consecutive taps from reading as double clicks.
    QTest::mouseMove(m_window, windowPos.toPoint());
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, windowPos.toPoint());
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, windowPos.toPoint(), 20);
    QTest::qWait(1);
}

void PageHarness::wheelOver(QQuickItem *item, int delta, Qt::KeyboardModifiers modifiers)
{
    if (!item || !m_window)
        return;
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QWheelEvent event(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(m_window, &event);
    QTest::qWait(1);
}

void PageHarness::typeInto(const QString &objectName, const QString &text)
{
    QQuickItem *item = find(objectName, false);
    clickItem(item);
    if (item)
        item->forceActiveFocus();
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QGuiApplication::sendEvent(m_window, &press);
        QGuiApplication::sendEvent(m_window, &release);
    }
}

QString PageHarness::text(const QString &objectName) const
{
    QQuickItem *item = find(objectName, false);
    return item ? item->property("text").toString() : QString();
}

bool PageHarness::isShown(const QString &objectName, bool inCurrentPage) const
{
    QQuickItem *item = find(objectName, inCurrentPage);
    return item && item->isVisible();
}

bool PageHarness::isEnabled(const QString &objectName, bool inCurrentPage) const
{
    QQuickItem *item = find(objectName, inCurrentPage);
    return item && item->isEnabled();
}

QString PageHarness::snackBarText() const
{
    QQuickItem *bar = find(QStringLiteral("snackBar"), false);
    if (!bar || !bar->isVisible())
        return QString();
    return text(QStringLiteral("snackBarText"));
}

void PageHarness::dismissSnackBar()
{
    QQuickItem *bar = find(QStringLiteral("snackBar"), false);
    QVERIFY2(bar && bar->parentItem(), "no snack bar in the window");
    QMetaObject::invokeMethod(bar->parentItem(), "dismiss");
    QTRY_VERIFY(!bar->isVisible());
}

bool PageHarness::snackBarShownAbove(const QString &text, const QQuickItem *covered) const
{
    QQuickItem *bar = find(QStringLiteral("snackBar"), false);
    if (!bar || !bar->isVisible() || bar->opacity() < 1.0 || snackBarText() != text || !covered)
        return false;
    const QRectF inScene = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
    const QRectF window(0, 0, m_window->width(), m_window->height());
    return !inScene.isEmpty() && window.contains(inScene) && drawnAbove(bar, covered);
}

bool drawnAbove(const QQuickItem *upper, const QQuickItem *lower)
{
    const auto chain = [](const QQuickItem *item) {
        QList<const QQuickItem *> out;
        for (; item; item = item->parentItem())
            out.prepend(item);
        return out;
    };
    const QList<const QQuickItem *> a = chain(upper);
    const QList<const QQuickItem *> b = chain(lower);
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a.at(i) == b.at(i))
        ++i;
    if (i == 0 || i >= a.size() || i >= b.size())
        return false; // not in one scene, or one holds the other
    const QQuickItem *x = a.at(i);
    const QQuickItem *y = b.at(i);
    if (x->z() != y->z())
        return x->z() > y->z();
    const QList<QQuickItem *> siblings = a.at(i - 1)->childItems();
    return siblings.indexOf(const_cast<QQuickItem *>(x)) > siblings.indexOf(const_cast<QQuickItem *>(y));
}

} // namespace vek::test
