#include "Icons.h"

#include <QFile>
#include <QRegularExpression>
#include <QtDebug>

namespace vek {

Icons::Icons(QObject *parent) : QObject(parent) {}

QString Icons::pathData(const QString &svg)
{
    static const QRegularExpression d(QStringLiteral("\\sd=\"([^\"]*)\""));
    QStringList parts;
    for (auto it = d.globalMatch(svg); it.hasNext();)
        parts << it.next().captured(1);
    return parts.join(QLatin1Char(' '));
}

QString Icons::path(const QString &name) const
{
    if (const auto it = m_cache.constFind(name); it != m_cache.constEnd())
        return *it;
    QFile file(QStringLiteral(":/VekRezed/Widgets/icons/%1.svg").arg(name));
    QString data;
    if (file.open(QIODevice::ReadOnly))
        data = pathData(QString::fromUtf8(file.readAll()));
    else
        qWarning("Unknown icon: %s", qPrintable(name));
    m_cache.insert(name, data);
    return data;
}

} // namespace vek
