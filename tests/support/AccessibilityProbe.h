#pragma once

// Reading a page as a screen reader does: the nodes of the accessibility tree, and the visible
// texts that no node carries.

#include <QAccessible>
#include <QList>
#include <QString>
#include <QStringList>

class QQuickItem;

namespace vek::test {

struct AccessibleNode
{
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
};

// Every shown node of the accessibility tree from the item down (the item included when it is a
// node itself), depth first.
QList<AccessibleNode> accessibleNodes(QQuickItem *root);
// The nodes of that role, in tree order.
QList<AccessibleNode> accessibleNodes(QQuickItem *root, QAccessible::Role role);

// The shown texts under the item (Text, Label, text fields) that neither their own node nor a
// node around them (a button, a card) carries in its name, description or value.
QStringList textsMissingFromAccessibility(QQuickItem *root);

// The shown text inputs under the item (fields and text areas a user types into, popups' too when
// the item is the window's content item) that a screen reader cannot tell apart: one whose node has
// no name, or whose node does not give the hint the field shows when empty (a PlainPlaceholder)
// as its description. Each as "path: what is wrong".
QStringList textInputsNotDescribed(QQuickItem *root);

} // namespace vek::test
