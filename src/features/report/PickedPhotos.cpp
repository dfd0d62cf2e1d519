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

QStringList load()
{
    QFile file(recordPath());
    // The record is small; a file that has grown past any sensible size is not ours to read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 4 * 1024 * 1024)
        return {};
    const std::optional<Json> document = json::tryParse(file.readAll());
    QStringList paths;
    if (!document || !document->is_object())
        return paths;
    const auto list = document->find("paths");
    if (list == document->end() || !list->is_array())
        return paths;
    for (const Json &entry : *list) {
        if (entry.is_string())
            paths.append(json::toQString(entry.get<std::string>()));
    }
    return paths;
}

void save(const QStringList &paths)
{
    if (!QDir().mkpath(QFileInfo(recordPath()).absolutePath()))
        return;
    Json list = Json::array();
    for (const QString &path : paths)
        list.push_back(json::toStd(path));
    const QByteArray bytes = json::compact(Json{{"paths", std::move(list)}});
    QSaveFile file(recordPath());
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        file.commit();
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

QString recordPath()
{
    return QDir(AppFolders::support()).filePath(QStringLiteral("site_report_picked_photos.json"));
}

bool isNetworkOrDevicePath(const QString &path)
{
    const QString trimmed = text::trim(path);
    // UNC and device namespaces, in either slash; also a "//host/..." form on any system.
    return trimmed.startsWith(QLatin1String("\\\\")) || trimmed.startsWith(QLatin1String("//"))
        || trimmed.startsWith(QLatin1String("\\/")) || trimmed.startsWith(QLatin1String("/\\"));
}

void remember(const QString &path)
{
    if (isNetworkOrDevicePath(path))
        return;
    const QString key = keyOf(path);
    if (key.isEmpty())
        return;
    QStringList paths = load();
    paths.removeAll(key);
    paths.prepend(key);
    while (paths.size() > kRecordLimit)
        paths.removeLast();
    save(paths);
}

bool wasPicked(const QString &path)
{
    if (isNetworkOrDevicePath(path))
        return false;
    const QString key = keyOf(path);
    return !key.isEmpty() && load().contains(key);
}

PhotoFile read(const QString &path, qint64 maxBytes)
{
    // Decided on the text alone, before anything asks the file system about the path.
    if (!wasPicked(path))
        return {};
    return readRegularFile(keyOf(path), maxBytes);
}

} // namespace vek::pickedphotos
