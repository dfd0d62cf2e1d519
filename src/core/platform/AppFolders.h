#pragma once

// The application's folders (documents, support, temporary), process-wide. Each defaults to the
// platform's standard location; tests point them at temporary folders.

#include <QString>

#include <cstdint>

namespace vek::AppFolders {

QString documents();
QString support();
QString temp();

// The folder of one account inside support(): accounts/<server>/<user id>, the server address
// as a folder name (its scheme, host, port and path; letters, digits, "." and "-", everything
// else as "_"). Another account on the same computer never reads what lies there.
QString account(const QString &serverAddress, std::int64_t userId);
// That of the signed-in account (AuthSession); empty when nobody is signed in.
QString currentAccount();

// An empty text goes back to the platform's location.
void setDocuments(const QString &path);
void setSupport(const QString &path);
void setTemp(const QString &path);

} // namespace vek::AppFolders
