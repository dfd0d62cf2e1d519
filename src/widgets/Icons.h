#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vek {

// The icon paths of the program. Each icon is a file icons/<name>.svg of this module in the
// 24-unit grid; its path data (every d="..." attribute, in order) is read once and cached.
class Icons : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit Icons(QObject *parent = nullptr);

    // The path data of the named icon; empty (and a warning) for an unknown name.
    Q_INVOKABLE QString path(const QString &name) const;

    // The path data of an SVG text: its d attributes joined by a blank.
    static QString pathData(const QString &svg);

private:
    mutable QHash<QString, QString> m_cache;
};

} // namespace vek
