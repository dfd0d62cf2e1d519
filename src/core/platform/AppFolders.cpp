#include "platform/AppFolders.h"

#include <QStandardPaths>

namespace vek::AppFolders {

namespace {

struct Overrides
{
    QString documents;
    QString support;
    QString temp;
};

Overrides &overrides()
{
    static Overrides value;
    return value;
}

QString orStandard(const QString &value, QStandardPaths::StandardLocation location)
{
    return value.isEmpty() ? QStandardPaths::writableLocation(location) : value;
}

} // namespace

QString documents()
{
    return orStandard(overrides().documents, QStandardPaths::DocumentsLocation);
}

QString support()
{
    return orStandard(overrides().support, QStandardPaths::AppDataLocation);
}

QString temp()
{
    return orStandard(overrides().temp, QStandardPaths::TempLocation);
}

void setDocuments(const QString &path)
{
    overrides().documents = path;
}

void setSupport(const QString &path)
{
    overrides().support = path;
}

void setTemp(const QString &path)
{
    overrides().temp = path;
}

} // namespace vek::AppFolders
