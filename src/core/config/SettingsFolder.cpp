/*
 * Returns the ".ruvik" path inside the first non-empty base: USERPROFILE, HOME off Windows, then
 * the working folder.
 */
#include "config/SettingsFolder.h"

#include <QDir>
#include <QtGlobal>

namespace vek {

QString settingsFolder()
{
    QString base = qEnvironmentVariable("USERPROFILE");
#ifndef Q_OS_WIN
    if (base.isEmpty())
        base = qEnvironmentVariable("HOME");
#endif
    if (base.isEmpty())
        base = QDir::currentPath();
    return QDir(base).filePath(QStringLiteral(".ruvik"));
}

} // namespace vek
