// Reading and writing the files of an offline pack: atomic single writes, the download's staged
// files, their one flush and their move into place, the manifest, and deletions with retries.

#include "services/jobs/OfflinePackFiles.h"

#include "services/jobs/OfflinePackLayout.h"

#include "config/Durations.h"
#include "platform/PrivateFiles.h"
#include "services/net/FileWriter.h"
#include "text/Text.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#endif

namespace vek {

namespace offline {

namespace {

std::function<void(const QString &)> &beforeCommitHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

bool &oneStepExchange()
{
    static bool allowed = true;
    return allowed;
}

[[noreturn]] void throwWriteError(const QString &path, const QString &reason)
{
    throw PackFileError(privatefiles::writeFailedText(path, reason));
}

} // namespace

// A crash or a failure on the way leaves the old file intact.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    ensureFolder(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throwWriteError(path, file.errorString());
    if (const auto &hook = beforeCommitHook())
        hook(path);
    if (!file.commit()) // flushes the new content to disk before it takes the old one's place
        throwWriteError(path, file.errorString());
}

void writeJsonObject(const QString &path, const Json &value)
{
    writeBytes(path, json::indented(value));
}

QString stagedPath(const QString &path)
{
    return net::FileWriter::partPathOf(path);
}

QStringList stagedPaths(const QStringList &paths)
{
    QStringList staged;
    for (const QString &path : paths)
        staged.append(stagedPath(path));
    return staged;
}

void stageJsonObject(const QString &path, const Json &value)
{
    ensureFolder(QFileInfo(path).absolutePath());
    const QByteArray bytes = json::indented(value);
    QFile file(stagedPath(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        throwWriteError(path, file.errorString());
#ifdef Q_OS_LINUX
    ::sync_file_range(file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

namespace {

// The folder a new pack is built in, beside the pack it replaces.
QString nextPackFolder(const QString &live)
{
    return live + QStringLiteral(".next");
}

// A file that stays as it is in the new pack: linked, so nothing is copied (copied where the
// system cannot link).
void keepFile(const QString &from, const QString &to)
{
#ifdef Q_OS_UNIX
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return;
#endif
    if (!QFile::copy(from, to))
        throwWriteError(to, QString());
}

void renameFile(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), error);
    if (error)
        throwWriteError(to, QString::fromStdString(error.message()));
}

// The folder the pack replaced by a swap of two renames is moved aside to.
QString oldPackFolder(const QString &live)
{
    return live + QStringLiteral(".old");
}

bool isWholePack(const QString &folder)
{
    return QFileInfo::exists(QDir(folder).filePath(kManifest));
}

// One rename of a pack's folder (a test may cut it off: beforeCommitHook with its target).
void renameFolder(const QString &from, const QString &to)
{
    if (const auto &hook = beforeCommitHook())
        hook(to);
    renameFile(from, to);
}

// The two folders trade places in one step; where the system cannot do that, one after the other:
// the old pack aside (".old"), the new one in, the old one where the new one was. When the new one
// cannot be moved in, the old one goes back; when that fails too, both stay beside the empty
// place, whole, until restoreSwappedPack puts one back.
void exchangeFolders(const QString &next, const QString &live)
{
#ifdef Q_OS_LINUX
    if (oneStepExchange()) {
        const QByteArray from = QFile::encodeName(next);
        const QByteArray to = QFile::encodeName(live);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
            return;
        if (errno != EINVAL && errno != ENOSYS)
            throwWriteError(live, QString::fromLocal8Bit(std::strerror(errno)));
    }
#endif
    const QString old = oldPackFolder(live);
    // Put back or removed as the pack's lock was taken: one still there could not be moved, and
    // may be the only copy of what the job's folder held.
    if (QFileInfo::exists(old))
        throwWriteError(old, QString());
    renameFolder(live, old);
    try {
        renameFolder(next, live);
    } catch (...) {
        try {
            renameFolder(old, live);
        } catch (...) {
        }
        throw;
    }
    renameFolder(old, next);
}

// Moves every file of from (recursively) to the same place in into, replacing what is there.
void moveFilesInto(const QString &from, const QString &into)
{
    QDirIterator files(from, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString target = QDir(into).filePath(QDir(from).relativeFilePath(path));
        ensureFolder(QFileInfo(target).absolutePath());
        renameFile(path, target);
    }
}

} // namespace

// A swap of two renames that stopped halfway (a failure, or the program ended, between moving the
// old pack aside and the new one in) leaves the job's folder without a pack (missing, or made
// again since, without a manifest), the old one beside it as ".old" and the new one as ".next".
// The new one is put back when it is whole (it has its manifest): it is the newer, and it holds
// every pending edit of the old one, since it was built from the old one's files under the pack's
// lock (a file with a pending edit is never replaced by the download, but linked into the new
// pack, and the manifest carries the old one's flags), so no edit can have reached the old one
// after it. Otherwise the old one is put back, whole or not (it is what the job's folder held).
// Files written into the job's folder since (with no pack there, only the site report's local
// copy and draft) are newer than either: they are moved into the one put back first. Nothing is
// deleted but a ".old" beside a whole pack: the pack that one replaced, whose pending files the
// whole pack holds too. A ".next" beside a pack is a build that never reached its swap (the
// pack's edits since are in the pack): the next download removes it. Never throws: what cannot be
// moved now stays for the next time.
void restoreSwappedPack(std::int64_t jobId)
{
    const QString live = jobFolderPath(jobId);
    const QString old = oldPackFolder(live);
    if (!QFileInfo::exists(old))
        return;
    try {
        if (!isWholePack(live)) {
            const QString next = nextPackFolder(live);
            const QString from = isWholePack(next) ? next : old;
            if (QFileInfo::exists(live)) {
                moveFilesInto(live, from);
                if (!QDir(live).removeRecursively()) // only its empty folders are left
                    throwWriteError(live, QString());
            }
            renameFile(from, live);
            flushToDisk({QFileInfo(live).absolutePath()});
        }
        if (isWholePack(live) && QFileInfo::exists(old))
            QDir(old).removeRecursively();
    } catch (...) {
    }
}

void replacePack(std::int64_t jobId, const QStringList &paths, const Json &manifest)
{
    const QString live = QDir::cleanPath(jobFolder(jobId));
    const QString next = nextPackFolder(live);
    QDir(next).removeRecursively(); // left by a crash, or by a download that failed before its swap
    const auto inNext = [&](const QString &path) {
        const QString target = QDir(next).filePath(QDir(live).relativeFilePath(path));
        ensureFolder(QFileInfo(target).absolutePath());
        return target;
    };
    try {
        ensureFolder(next);
        QSet<QString> replaced;
        for (const QString &path : paths)
            replaced.insert(QDir::cleanPath(path));
        replaced.insert(QDir::cleanPath(jobFile(jobId, kManifest)));
        // What the download does not replace stays: the local copies, drafts, documents.
        QDirIterator files(live, QDir::Files | QDir::AllDirs | QDir::Hidden | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = QDir::cleanPath(files.next());
            if (files.fileInfo().isFile() && !replaced.contains(path) && !path.endsWith(QLatin1String(".part")))
                keepFile(path, inNext(path));
        }
        QStringList written;
        for (const QString &path : paths) {
            if (const auto &hook = beforeCommitHook())
                hook(path);
            written.append(inNext(path));
            renameFile(stagedPath(path), written.constLast());
        }
        flushToDisk(written);
        QStringList folders{QDir(next).filePath(kDocumentsFolder), next};
        if (!QFileInfo(folders.first()).isDir())
            folders.removeFirst();
        flushToDisk(folders);
        // Written last, flushed: a pack with a manifest is complete.
        writeJsonObject(QDir(next).filePath(kManifest), manifest);
        exchangeFolders(next, live);
        flushToDisk({rootFolder()});
    } catch (...) {
        // A swap that stopped halfway keeps the new pack for restoreSwappedPack.
        if (QFileInfo::exists(live))
            QDir(next).removeRecursively();
        throw;
    }
    // The old pack, now under the other name.
    QDir(next).removeRecursively();
}

void discardStaged(const QStringList &paths)
{
    for (const QString &path : paths)
        QFile::remove(stagedPath(path));
}

void flushToDisk(const QStringList &paths)
{
#ifdef Q_OS_UNIX
    for (const QString &path : paths) {
        const QByteArray native = QFile::encodeName(path);
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throwWriteError(path, QString::fromLocal8Bit(std::strerror(errno)));
        const bool ok = ::fsync(fd) == 0;
        const int savedErrno = errno;
        ::close(fd);
        if (!ok)
            throwWriteError(path, QString::fromLocal8Bit(std::strerror(savedErrno)));
    }
#else
    // The program runs on Linux; other systems get no flush of their own here (the manifest's own
    // write, which comes last, is still flushed by QSaveFile).
    Q_UNUSED(paths);
#endif
}

std::optional<QByteArray> readBytes(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw PackFileError(QStringLiteral("Kunne ikke lese %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return file.readAll();
}

std::optional<Json> parseJsonObject(const std::optional<QByteArray> &bytes)
{
    if (!bytes)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8.decode(*bytes);
    if (text::isBlank(text))
        return std::nullopt;
    Json value = json::parse(text.toUtf8());
    if (!value.is_object())
        return std::nullopt;
    return value;
}

std::optional<Json> readJsonObject(const QString &path)
{
    return parseJsonObject(readBytes(path));
}

std::optional<QString> readSiteReportRefusal(std::int64_t jobId)
{
    const std::optional<Json> refusal = readJsonObject(jobFile(jobId, kSiteReportRefused));
    if (!refusal)
        return std::nullopt;
    return json::readString(*refusal, "message");
}

void writeSiteReportRefusal(std::int64_t jobId, const QString &message)
{
    writeJsonObject(jobFile(jobId, kSiteReportRefused), Json{{"message", json::toStd(message)}});
}

OfflineJobStatus readStatus(std::int64_t jobId)
{
    const auto manifest = readJsonObject(jobFile(jobId, kManifest));
    return manifest ? OfflineJobStatus::fromJson(*manifest) : OfflineJobStatus::empty(jobId);
}

void writeStatus(std::int64_t jobId, const OfflineJobStatus &status)
{
    writeJsonObject(jobFile(jobId, kManifest), status.toJson());
}

// The flag never understates: an edit raises it before the file changes, and the file holds the
// server's copy before the flag is cleared, so a crash between the two writes leaves at worst a
// flag that sends the same content once more.
void writeWithPendingFlag(std::int64_t jobId, const OfflineJobStatus &status, const QString &name,
                          const Json &content, bool pending, std::optional<bool> OfflineJobStatus::Changes::*flag)
{
    OfflineJobStatus::Changes changes;
    changes.*flag = pending;
    if (!pending)
        changes.lastSyncedAt = DateTime::nowLocal();
    const OfflineJobStatus next = status.copyWith(changes);
    if (pending && next != status)
        writeStatus(jobId, next);
    writeJsonObject(jobFile(jobId, name), content);
    if (!pending || next == status)
        writeStatus(jobId, next);
}

QCoro::Task<> deleteEntityIfExists(QString path, bool recursive)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const auto wait = OfflineJobStore::kDeleteWaits[attempt];
        if (wait.count() > 0)
            co_await durations::sleep(wait);
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            co_return;
        const bool isFolder = info.isDir() && !info.isSymLink();
        bool removed = false;
        if (isFolder)
            removed = recursive ? QDir(path).removeRecursively() : QDir().rmdir(path);
        else
            removed = QFile::remove(path);
        if (removed)
            co_return;
        if (attempt == 3) {
            if (isFolder)
                co_return;
            throw PackFileError(QStringLiteral("Kunne ikke slette %1").arg(QDir::toNativeSeparators(path)));
        }
    }
}

void removeFileOnce(const QString &path)
{
    QFile file(path);
    if (file.exists() && !file.remove())
        throw PackFileError(QStringLiteral("Kunne ikke slette %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace offline

namespace offline::testing {
void setBeforeCommitHook(std::function<void(const QString &path)> hook)
{
    offline::beforeCommitHook() = std::move(hook);
}
void setOneStepExchange(bool allowed)
{
    offline::oneStepExchange() = allowed;
}
} // namespace offline::testing

} // namespace vek
