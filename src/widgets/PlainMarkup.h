#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vek {

// The one place the pages build markup: text in pieces, each {text, link}, every piece escaped, so
// that only the links' own anchors are markup. PlainLinkText draws it; tests/plain_text lets a
// styled text pass only when its text comes from here.
class PlainMarkup : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit PlainMarkup(QObject *parent = nullptr) : QObject(parent) {}

    // Each link piece becomes <a href="#INDEX"><b>TEXT</b></a>; a line break <br>.
    Q_INVOKABLE static QString links(const QVariantList &runs);
};

} // namespace vek
