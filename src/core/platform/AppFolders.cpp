/*
 * Resolves the application's folders from process-wide overrides and falls back to Qt's standard
 * writable locations whenever an override is empty. Per-account folders are built under support()
 * from the server address and the user id.
 */
#include "platform/AppFolders.h"

#include "config/ApiConfig.h"
#include "services/auth/AuthSession.h"
#include "text/Text.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>

namespace vek::AppFolders {

namespace {

struct Overrides
{
    QString documents;
    QString support;
    QString temp;
};

// Starts with all three paths empty, so every folder begins at the platform's location until a
// setter changes it.
Overrides &overrides()
{
    static Overrides value;
    return value;
}

QString orStandard(const QString &value, QStandardPaths::StandardLocation location)
{
    return value.isEmpty() ? QStandardPaths::writableLocation(location) : value;
}

QString serverFolderName(const QString &serverAddress)
{
    const QUrl url(text::trim(serverAddress));
    QString name = url.isValid() && !url.host().isEmpty()
        ? url.scheme() + u'_' + url.host() + u'_' + QString::number(url.port(url.scheme() == u"https" ? 443 : 80))
              + url.path()
        : text::trim(serverAddress);
    for (QChar &c : name) {
        // Letters outside ASCII are replaced too, since only code units below 0x80 pass.
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'.' && c != u'-')
            c = u'_';
    }
    return name.isEmpty() ? QStringLiteral("server") : name;
}

} // namespace

QString account(const QString &serverAddress, std::int64_t userId)
{
    return QDir(support()).filePath(QStringLiteral("accounts/%1/%2").arg(serverFolderName(serverAddress)).arg(userId));
}

QString currentAccount()
{
    const std::optional<UserProfile> &user = AuthSession::currentUser();
    if (!user)
        return {};
    // Without a stored base URL, the configured default server names the folder.
    return account(AuthSession::baseUrl().value_or(ApiConfig::defaultBaseUrl()), user->id);
}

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
