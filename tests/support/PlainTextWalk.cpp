#include "PlainTextWalk.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QUrl>

// Qt's table of hooks for tools that follow every QObject (no public header declares it).
extern Q_CORE_EXPORT quintptr qtHookData[];

namespace vek::test {

namespace {

// Places in qtHookData.
constexpr int addQObjectHook = 3;
using AddQObjectCallback = void (*)(QObject *);
AddQObjectCallback previousAddQObject = nullptr;

// Called at the end of QObject's constructor, the parent already set: the object's own class is not
// made yet, its parent is.
void giveParentsContext(QObject *object)
{
    if (previousAddQObject)
        previousAddQObject(object);
    auto *parent = qobject_cast<QQuickItem *>(object->parent());
    if (!parent || qmlContext(object))
        return;
    if (QQmlContext *context = qmlContext(parent))
        QQmlEngine::setContextForObject(object, context);
}

// Letters of the hostile suffix (" <img src=\"...\"> <b>fet</b> &amp; Langtord..."): any of them shows
// that a server text is there, also when a page shows only part of it.
bool holdsHostileLetters(const QString &text)
{
    return text.contains(QLatin1String("Langtord")) || text.contains(QLatin1String("<b>fet</b>"))
           || text.contains(QLatin1String("<img "));
}

// The suffix as written, unescaped: what a markup reader styles or fetches. A text the program
// escaped itself (PlainLinkText: "&lt;b&gt;", "&amp;amp; ") holds none of these.
bool holdsHostileMarkup(const QString &text)
{
    return text.contains(QLatin1String("<img")) || text.contains(QLatin1String("<b>fet"))
           || text.contains(QLatin1String("&amp; "));
}

bool isTextItem(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput");
}

QString typeName(const QObject *object)
{
    static const QRegularExpression generated(QStringLiteral("_QML(TYPE)?_\\d+$"));
    return QString::fromLatin1(object->metaObject()->className()).remove(generated);
}

void walk(const QQuickItem *item, HostileTextWalk &walk_)
{
    if (isTextItem(item)) {
        const QString text = item->property("text").toString();
        if (holdsHostileLetters(text)) {
            if (item->isVisible())
                ++walk_.shown;
            // Text.PlainText and TextEdit.PlainText are both 0; a TextInput has no format and is always
            // plain.
            const QVariant format = item->property("textFormat");
            if (format.isValid() && format.toInt() != 0 && holdsHostileMarkup(text))
                walk_.faults << QStringLiteral("%1 (textFormat %2): %3")
                                    .arg(itemPath(item)).arg(format.toInt()).arg(text.left(80));
        }
    }
    if (item->inherits("QQuickImageBase")) {
        const QUrl source = item->property("source").toUrl();
        if (source.scheme() == u"http" || source.scheme() == u"https")
            walk_.faults << QStringLiteral("%1: picture from %2").arg(itemPath(item), source.toString());
    }
    const auto children = item->childItems();
    for (const QQuickItem *child : children)
        walk(child, walk_);
}

} // namespace

ContextsForItemsMadeInCpp::ContextsForItemsMadeInCpp()
    : m_previous(qtHookData[addQObjectHook])
{
    previousAddQObject = reinterpret_cast<AddQObjectCallback>(m_previous);
    qtHookData[addQObjectHook] = reinterpret_cast<quintptr>(&giveParentsContext);
}

ContextsForItemsMadeInCpp::~ContextsForItemsMadeInCpp()
{
    qtHookData[addQObjectHook] = m_previous;
    previousAddQObject = reinterpret_cast<AddQObjectCallback>(m_previous);
}

QString itemPath(const QQuickItem *item)
{
    QStringList steps;
    for (const QQuickItem *at = item; at; at = at->parentItem())
        steps.prepend(at->objectName().isEmpty() ? typeName(at) : at->objectName());
    return steps.join(u'/');
}

HostileTextWalk walkHostileTexts(QQuickWindow *window)
{
    HostileTextWalk result;
    if (!window)
        return result;
    // Qt's overlay, where every open popup lies, is a child of the content item; an item a
    // popup left without a parent is not drawn.
    walk(window->contentItem(), result);
    return result;
}

HostileTextWalk walkHostileTexts(const QQuickItem *root)
{
    HostileTextWalk result;
    if (root)
        walk(root, result);
    return result;
}

} // namespace vek::test
