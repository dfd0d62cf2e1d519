#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

namespace vek {

// One page on the navigator's stack: the route name it was opened by (empty for pages pushed
// directly), its argument as given, and the QML file that shows it.
class RouteEntry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Routes are made by the navigator")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QVariant argument READ argument CONSTANT)
    Q_PROPERTY(QUrl pageUrl READ pageUrl CONSTANT)
public:
    RouteEntry(QString name, QVariant argument, QUrl pageUrl, QObject *parent);
    const QString &name() const { return m_name; }
    const QVariant &argument() const { return m_argument; }
    const QUrl &pageUrl() const { return m_pageUrl; }
    bool isFinished() const { return m_finished; }
    void finish(const QVariant &result);

signals:
    void finished(const QVariant &result);

private:
    QString m_name;
    QVariant m_argument;
    QUrl m_pageUrl;
    bool m_finished = false;
};

// Owns the route stack; the window's StackView follows its signals. Pushing a page returns a task
// that resolves with the page's result when it is popped (an empty QVariant when it is removed
// another way). One instance per QML engine.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY stackChanged)
    Q_PROPERTY(vek::RouteEntry *current READ current NOTIFY stackChanged)
public:
    // Turns a route name into the page that shows it. Set once by the application frame.
    using RouteGenerator = std::function<QUrl(const QString &name)>;
    static void setRouteGenerator(RouteGenerator generator);

    explicit Navigator(QObject *parent = nullptr);
    ~Navigator() override;

    // The navigator of the QML engine that owns object (nullptr outside QML).
    static Navigator *of(const QObject *object);

    int depth() const { return int(m_stack.size()); }
    bool canPop() const { return m_stack.size() > 1; }
    RouteEntry *current() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    const std::vector<RouteEntry *> &stack() const { return m_stack; }

    QCoro::Task<QVariant> pushNamed(QString name, QVariant argument = {});
    // Replaces the current page; the replaced page's task resolves with result.
    QCoro::Task<QVariant> pushReplacementNamed(QString name, QVariant argument = {}, QVariant result = {});
    // Removes pages from the top until keep answers true (or none is left), then pushes.
    QCoro::Task<QVariant> pushNamedAndRemoveUntil(QString name, std::function<bool(const RouteEntry &)> keep,
                                                  QVariant argument = {});
    // A page that is not in the route table (previews, viewers, read-only views).
    QCoro::Task<QVariant> pushPage(QUrl page, QVariant argument = {});
    // The utility pages of the bottom bars: opened (or put in place of the current page) without
    // any transition.
    Q_INVOKABLE void pushBottomBarScreen(const QUrl &page, bool replace = false);

    // The first page of the window, shown without a transition.
    Q_INVOKABLE void openInitial(const QString &name);
    // From QML: open a route and forget its result.
    Q_INVOKABLE void openNamed(const QString &name, const QVariant &argument = {});
    Q_INVOKABLE void replaceNamed(const QString &name, const QVariant &argument = {});
    Q_INVOKABLE void pop(const QVariant &result = {});

    static constexpr int kSnackBarMs = 4000;
    Q_INVOKABLE void showSnackBar(const QString &text, int durationMs = kSnackBarMs);
    // How long the host keeps a snack bar asked for durationMs (0: the usual length) on screen.
    Q_INVOKABLE static int shownForMs(int durationMs);
    // A snack bar with one action button; it stays until the action is used or the bar is
    // dismissed. The action runs at most once, and not after another snack bar took its place.
    void showSnackBarWithAction(const QString &text, const QString &actionText, std::function<void()> action);
    // The host's action button of the snack bar of that serial was used.
    Q_INVOKABLE void runSnackBarAction(int serial);

    // A page's argument described for display ("" when it is not of the expected type).
    Q_INVOKABLE static QString argumentTypeName(const QVariant &argument);

signals:
    void pushRequested(vek::RouteEntry *entry, bool animated);
    // The pages from index fromIndex up are replaced by entry.
    void replaceRequested(int fromIndex, vek::RouteEntry *entry, bool animated);
    void popRequested(bool animated);
    void snackBarRequested(const QString &text, int durationMs);
    void snackBarActionRequested(const QString &text, const QString &actionText, int serial);
    void stackChanged();

private:
    RouteEntry *push(const QString &name, const QVariant &argument, const QUrl &page, bool animated);
    RouteEntry *makeEntry(const QString &name, const QVariant &argument, const QUrl &page);
    QUrl resolve(const QString &name) const;
    void replaceFrom(int index, RouteEntry *entry, bool animated);
    // Ends a page taken off the stack: its caller gets result, then the entry goes.
    void retire(RouteEntry *entry, const QVariant &result);
    static QCoro::Task<QVariant> resultOf(RouteEntry *entry);

    std::vector<RouteEntry *> m_stack;
    std::function<void()> m_snackBarAction;
    int m_snackBarSerial = 0;
};

// The page a long action belongs to. Noted when the action starts; after its wait the action
// navigates only while that page is still the current one, and otherwise shows its message and
// leaves the pages alone.
class OwnPage
{
public:
    OwnPage() = default;
    // The page of object: the route entry of the page item it lies in, or else the page that is
    // current now.
    explicit OwnPage(const QObject *object);

    // The navigator, also while another page is on top (for messages); nullptr once it is gone.
    Navigator *navigator() const { return m_navigator; }
    // The navigator while the noted page is the current one, else nullptr.
    Navigator *navigatorIfCurrent() const;
    bool isCurrent() const { return navigatorIfCurrent() != nullptr; }
    // The noted page's entry (its finished signal: the page is popped or removed).
    RouteEntry *entry() const { return m_entry; }

private:
    QPointer<Navigator> m_navigator;
    QPointer<RouteEntry> m_entry;
};

} // namespace vek
