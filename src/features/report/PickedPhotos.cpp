#include "PickedPhotos.h"

#include "json/Json.h"
#include "platform/AppFolders.h"
#include "text/Text.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vek::pickedphotos {

namespace {

// One spelling per file: absolute, with "." and ".." resolved, without touching the file system.
QString keyOf(const QString &path)
{
    const QString trimmed = text::trim(path);
    if (trimmed.isEmpty())
        return {};
    return QDir::cleanPath(QFileInfo(trimmed).absoluteFilePath());
}

// The record: {"jobs": [{"job": id, "paths": [...]}, ...]}, the newest job first.
Json load(const Scope &scope)
{
    QFile file(recordPath(scope));
    // The record is small; a file that has grown past any sensible size is not ours to read.
    if (scope.account.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > 8 * 1024 * 1024)
        return Json::array();
    const std::optional<Json> document = json::tryParse(file.readAll());
    if (!document || !document->is_object())
        return Json::array();
    const auto jobs = document->find("jobs");
    return jobs != document->end() && jobs->is_array() ? *jobs : Json::array();
}

QStringList pathsOf(const Json &jobs, std::int64_t job)
{
    QStringList paths;
    for (const Json &entry : jobs) {
        if (!entry.is_object() || !json::isInteger(entry.value("job", Json())) || entry["job"].get<std::int64_t>() != job)
            continue;
        const auto list = entry.find("paths");
        if (list == entry.end() || !list->is_array())
            break;
        for (const Json &path : *list) {
            if (path.is_string())
                paths.append(json::toQString(path.get<std::string>()));
        }
        break;
    }
    return paths;
}

void save(const Scope &scope, const QStringList &paths)
{
    const QString file = recordPath(scope);
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return;
    Json list = Json::array();
    for (const QString &path : paths)
        list.push_back(json::toStd(path));
    Json jobs = Json::array();
    jobs.push_back(Json{{"job", scope.job}, {"paths", std::move(list)}});
    for (const Json &entry : load(scope)) {
        if (qsizetype(jobs.size()) >= kJobLimit)
            break;
        if (entry.is_object() && json::isInteger(entry.value("job", Json())) && entry["job"].get<std::int64_t>() != scope.job)
            jobs.push_back(entry);
    }
    const QByteArray bytes = json::compact(Json{{"jobs", std::move(jobs)}});
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size())
        out.commit();
}

// A picture the toolkit can read the header of, or a HEIF/HEIC file (an "ftyp" box of one of its
// brands), which the toolkit may have no reader for on this system.
bool holdsPicture(const QByteArray &bytes)
{
    if (bytes.size() >= 12 && bytes.mid(4, 4) == "ftyp") {
        static const QList<QByteArray> brands{"heic", "heix", "heim", "heis", "hevc", "hevx",
                                              "hevm", "hevs", "mif1", "msf1"};
        if (brands.contains(bytes.mid(8, 4)))
            return true;
    }
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.canRead() && reader.size().isValid();
}

// Opens a regular file for reading without ever blocking on what the path names.
PhotoFile readRegularFile(const QString &path, qint64 maxBytes)
{
    PhotoFile result;
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        result.status = errno == ENOENT || errno == ENOTDIR ? PhotoFile::Status::Missing
                                                            : PhotoFile::Status::Unreadable;
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        result.status = PhotoFile::Status::Missing;
        return result;
    }
    result.size = qint64(info.st_size);
    if (result.size > maxBytes) {
        ::close(fd);
        result.status = PhotoFile::Status::TooLarge;
        return result;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        result.status = PhotoFile::Status::Unreadable;
        return result;
    }
#else
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        result.status = PhotoFile::Status::Missing;
        return result;
    }
    result.size = info.size();
    if (result.size > maxBytes) {
        result.status = PhotoFile::Status::TooLarge;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = PhotoFile::Status::Unreadable;
        return result;
    }
#endif
    // Never more than the limit, even when the file grows while it is read.
    result.bytes = file.read(maxBytes + 1);
    if (result.bytes.size() > maxBytes) {
        result.size = result.bytes.size();
        result.bytes.clear();
        result.status = PhotoFile::Status::TooLarge;
        return result;
    }
    if (file.error() != QFileDevice::NoError) {
        result.bytes.clear();
        result.status = PhotoFile::Status::Unreadable;
        return result;
    }
    result.size = result.bytes.size();
    result.status = holdsPicture(result.bytes) ? PhotoFile::Status::Read : PhotoFile::Status::NoPicture;
    if (result.status != PhotoFile::Status::Read)
        result.bytes.clear();
    return result;
}

} // namespace

Scope scopeFor(std::int64_t jobId)
{
    return {AppFolders::currentAccount(), jobId};
}

QString recordPath(const Scope &scope)
{
    if (scope.account.isEmpty())
        return {};
    return QDir(scope.account).filePath(QStringLiteral("site_report_picked_photos.json"));
}

bool isNetworkOrDevicePath(const QString &path)
{
    const QString trimmed = text::trim(path);
    // UNC and device namespaces, in either slash; also a "//host/..." form on any system.
    return trimmed.startsWith(QLatin1String("\\\\")) || trimmed.startsWith(QLatin1String("//"))
        || trimmed.startsWith(QLatin1String("\\/")) || trimmed.startsWith(QLatin1String("/\\"));
}

void remember(const Scope &scope, const QString &path)
{
    if (scope.account.isEmpty() || isNetworkOrDevicePath(path))
        return;
    const QString key = keyOf(path);
    if (key.isEmpty())
        return;
    QStringList paths = pathsOf(load(scope), scope.job);
    paths.removeAll(key);
    paths.prepend(key);
    while (paths.size() > kRecordLimit)
        paths.removeLast();
    save(scope, paths);
}

bool wasPicked(const Scope &scope, const QString &path)
{
    if (scope.account.isEmpty() || isNetworkOrDevicePath(path))
        return false;
    const QString key = keyOf(path);
    return !key.isEmpty() && pathsOf(load(scope), scope.job).contains(key);
}

PhotoFile read(const Scope &scope, const QString &path, qint64 maxBytes)
{
    // Decided on the text alone, before anything asks the file system about the path.
    if (!wasPicked(scope, path))
        return {};
    return readRegularFile(keyOf(path), maxBytes);
}

} // namespace vek::pickedphotos
