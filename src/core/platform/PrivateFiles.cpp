/*
 * Creates private temporary folders for each user and writes whole files in one step, either on
 * the calling thread or on the writer lane. Failures become exceptions carrying a Norwegian
 * message that names the file.
 */
#include "platform/PrivateFiles.h"

#include "platform/AppFolders.h"
#include "platform/WriterLane.h"
#include "text/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace vek::privatefiles {

namespace {

// Owner read, write and execute; execute is what lets the owner enter a folder.
constexpr QFileDevice::Permissions kOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// A folder that exists, is ours and that only we may enter.
bool makePrivateFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    const QFileInfo info(path);
    // A symbolic link or a non-folder at the path is refused rather than followed.
    if (!info.isDir() || info.isSymLink())
        return false;
#if defined(Q_OS_UNIX)
    // On Unix the folder must belong to the current user, so a folder that someone else created
    // beforehand is not used.
    if (info.ownerId() != ::getuid())
        return false;
#endif
    return QFile::setPermissions(path, kOwnerOnly);
}

} // namespace

QString userFolderName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    user = text::trim(user);
    if (user.isEmpty())
        return QStringLiteral("bruker");
    for (QChar &c : user) {
        // Control characters and the characters Windows forbids in file names become "_", so a
        // user name cannot add a path separator.
        if (c.unicode() < 0x20 || QStringView(u"<>:\"/\\|?*").contains(c))
            c = u'_';
    }
    return user;
}

QString privateTempFolder(const QString &name, const QString &failureText)
{
    const QString own = QDir(AppFolders::temp()).filePath(QStringLiteral("vek-") + userFolderName());
    const QString folder = QDir(own).filePath(name);
    // The per-user folder is checked before the named one inside it; if either fails, the caller's
    // text is thrown.
    if (!makePrivateFolder(own) || !makePrivateFolder(folder))
        throw std::runtime_error(failureText.toStdString());
    return folder;
}

void writeWholeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // When no temporary file can be created beside the target, QSaveFile writes into the target
    // directly instead.
    file.setDirectWriteFallback(true);
    // A short write also counts as a failure; commit() puts the file in place only after every
    // byte was written.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(writeFailedText(path, file.errorString()).toStdString());
}

QCoro::Task<> writeWholeFileOffThread(QString path, QByteArray bytes)
{
    // The lambda takes path and bytes by move, so the writer lane works on its own copies.
    QCoro::Task<bool> writing = awaitOnWriterLane([path = std::move(path), bytes = std::move(bytes)] {
        writeWholeFile(path, bytes);
        return true;
    });
    co_await std::move(writing);
}

QString writeFailedText(const QString &path, const QString &systemReason)
{
    // The system's reason ("Permission denied", "No space left on device") is in its own
    // language: it only follows the sentence, for whoever helps the user.
    const QString name = QFileInfo(path).fileName();
    const QString reason = text::trim(systemReason);
    return reason.isEmpty() ? QStringLiteral("Kunne ikke lagre filen %1.").arg(name)
                            : QStringLiteral("Kunne ikke lagre filen %1 (%2).").arg(name, reason);
}

} // namespace vek::privatefiles
