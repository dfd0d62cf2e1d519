/*
 * Reports what a screen reader would get from a Qt Quick item tree, walking both the items and
 * their accessibility interfaces. accessibleNodes starts at the topmost items under the root that
 * have an interface and flattens each subtree depth first. textsMissingFromAccessibility first
 * gathers every object reachable from the window's interface, then checks each shown text against
 * its own or an enclosing node. textInputsNotDescribed asks the interface of each editable text
 * item for its name and description, and compares them with the placeholder child's text.
 */
#include "AccessibilityProbe.h"

#include "PlainTextWalk.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTextDocumentFragment>

namespace vek::test {

namespace {

// Preorder, so a parent precedes its children; an invisible node cuts off its whole subtree, and
// depth stops the recursion after 201 levels.
void collect(QAccessibleInterface *node, QList<AccessibleNode> &out, int depth)
{
    // A hidden item stays in the tree, marked invisible: a screen reader passes over it.
    if (!node || !node->isValid() || node->state().invisible || depth > 200)
        return;
    out.append({node->role(), node->text(QAccessible::Name), node->text(QAccessible::Description)});
    for (int i = 0; i < node->childCount(); ++i)
        collect(node->child(i), out, depth + 1);
}

QString shownText(const QQuickItem *item)
{
    QString text = item->property("text").toString();
    // Text.StyledText and Text.RichText: what is read is the text without its markup.
    const QVariant format = item->property("textFormat");
    // Format 2 is read as markup only when Qt::mightBeRichText judges the text rich; other formats
    // keep the raw text.
    if (format.isValid() && (format.toInt() == 1 || format.toInt() == 4
                             || (format.toInt() == 2 && Qt::mightBeRichText(text))))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    // Whitespace is collapsed because carried compares this against node texts that are simplified
    // the same way.
    return text.simplified();
}

bool isTextItem(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

void reachable(QAccessibleInterface *node, QSet<QObject *> &out, int depth)
{
    if (!node || !node->isValid() || node->state().invisible || depth > 200)
        return;
    // Keeps the QObject behind each interface so that items can be tested by pointer in carried.
    out.insert(node->object());
    for (int i = 0; i < node->childCount(); ++i)
        reachable(node->child(i), out, depth + 1);
}

// The item or an item around it is a node, reachable from the window, that carries the text.
bool carried(QQuickItem *item, const QString &text, const QSet<QObject *> &nodes)
{
    // Climbs from the item to the scene root, so a Label "Lagre" inside a Button whose name is
    // "Lagre" counts as carried by the button. A match is a substring test, not equality.
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        // Only items reached from the window count, so an item that has an interface but is cut
        // off under an invisible node is passed over.
        QAccessibleInterface *node = nodes.contains(at) ? QAccessible::queryAccessibleInterface(at) : nullptr;
        if (!node)
            continue;
        for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value}) {
            if (node->text(kind).simplified().contains(text))
                return true;
        }
    }
    return false;
}

void collectMissing(QQuickItem *item, const QSet<QObject *> &nodes, QStringList &out)
{
    // Zero opacity hides the item and its subtree even though isVisible is still true.
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (isTextItem(item)) {
        const QString text = shownText(item);
        // Password fields show dots, not their text.
        const bool hidden = item->property("echoMode").toInt() != 0;
        if (!text.isEmpty() && !hidden && !carried(item, text, nodes))
            out.append(text);
    }
    for (QQuickItem *child : item->childItems())
        collectMissing(child, nodes, out);
}

// The hint drawn for the field: a child that names the field as its own (PlainPlaceholder).
QString hintOf(const QQuickItem *field)
{
    const auto children = field->childItems();
    for (const QQuickItem *child : children) {
        // Only a direct child whose "field" property points back at this field counts; the first
        // one found wins.
        if (child->property("field").value<QQuickItem *>() == field)
            return child->property("text").toString();
    }
    return {};
}

void collectUndescribed(QQuickItem *item, QStringList &out)
{
    // A dialog still fading in is read already.
    if (!item->isVisible())
        return;
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) {
        // What a screen reader is given, not what the QML says it should be.
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(item);
        // Only nodes reported as EditableText are checked; another role passes unseen.
        if (node && node->isValid() && node->role() == QAccessible::EditableText) {
            const QString name = node->text(QAccessible::Name);
            const QString description = node->text(QAccessible::Description);
            const QString hint = hintOf(item);
            if (name.trimmed().isEmpty())
                out << QStringLiteral("%1: no name").arg(itemPath(item));
            // The hint may be given as the name or as the description. A field named "Søk" whose
            // hint is "Søk" passes with any description.
            if (!hint.isEmpty() && description != hint && name != hint)
                out << QStringLiteral("%1 (%2): description \"%3\", the hint \"%4\"")
                           .arg(itemPath(item), name, description, hint);
        }
    }
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        collectUndescribed(child, out);
}

} // namespace

QList<AccessibleNode> accessibleNodes(QQuickItem *root)
{
    QList<AccessibleNode> out;
    if (!root)
        return out;
    // Once an interface is found, its own subtree replaces the item walk below it.
    if (QAccessibleInterface *node = QAccessible::queryAccessibleInterface(root)) {
        collect(node, out, 0);
        return out;
    }
    // Items without an interface are looked through, and their children's results are joined in
    // order.
    for (QQuickItem *child : root->childItems())
        out.append(accessibleNodes(child));
    return out;
}

QList<AccessibleNode> accessibleNodes(QQuickItem *root, QAccessible::Role role)
{
    QList<AccessibleNode> out;
    for (const AccessibleNode &node : accessibleNodes(root)) {
        if (node.role == role)
            out.append(node);
    }
    return out;
}

QStringList textsMissingFromAccessibility(QQuickItem *root)
{
    QStringList out;
    if (!root || !root->window())
        return out;
    QSet<QObject *> nodes;
    // The set starts from the window, not the root, so a node counts only if it can be reached
    // from the top.
    reachable(QAccessible::queryAccessibleInterface(root->window()), nodes, 0);
    collectMissing(root, nodes, out);
    return out;
}

QStringList textInputsNotDescribed(QQuickItem *root)
{
    QStringList out;
    if (root)
        collectUndescribed(root, out);
    return out;
}

} // namespace vek::test
