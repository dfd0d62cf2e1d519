#pragma once

// The application's folders (documents, support, temporary), process-wide. Each defaults to the
// platform's standard location; tests point them at temporary folders.

#include <QString>

namespace vek::AppFolders {

QString documents();
QString support();
QString temp();

// An empty text goes back to the platform's location.
void setDocuments(const QString &path);
void setSupport(const QString &path);
void setTemp(const QString &path);

} // namespace vek::AppFolders
