#pragma once

// The photo files a site report may read from this computer. A report's document names its photos
// by path, and anyone who can write a job's report can put any path there; so a path is opened
// only when this account picked it on this computer for this job's report (a record in the
// account's own folder says so), it names a regular local file (no device, pipe, socket or
// network path) and the file holds a picture. Any other path is never opened: not one another
// account picked, nor one this account picked for another job.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace vek::pickedphotos {

// Whose picks: an account's folder (AppFolders::account; empty: nobody's, nothing is picked)
// and a job.
struct Scope
{
    QString account;
    std::int64_t job = 0;
};
// The signed-in account's picks for that job.
Scope scopeFor(std::int64_t jobId);

// The record of one account's picks: "site_report_picked_photos.json" in its folder, the paths
// per job.
QString recordPath(const Scope &scope);
// Records a path the user has just picked (or its compressed copy). The newest kRecordLimit stay
// per job, and the picks of the newest kJobLimit jobs.
void remember(const Scope &scope, const QString &path);
bool wasPicked(const Scope &scope, const QString &path);
inline constexpr int kRecordLimit = 500;
inline constexpr int kJobLimit = 200;

// "\\host\share\x", "//host/x", "\\.\device", "\\?\..." and the like: never opened.
bool isNetworkOrDevicePath(const QString &path);

struct PhotoFile
{
    enum class Status {
        NotPicked,  // never opened: not recorded as picked here, or a network or device path
        Missing,    // picked, but no regular file is there now
        Unreadable, // picked, but it could not be read
        TooLarge,   // larger than the limit; size says how large, nothing was read
        NoPicture,  // read, but not a picture
        Read,
    };
    Status status = Status::NotPicked;
    qint64 size = 0;
    QByteArray bytes;
};

// Reads a picked photo of at most maxBytes. Opens nothing that is not a regular file (opened
// without blocking, checked on the opened file), so a pipe or device put at the path never hangs.
PhotoFile read(const Scope &scope, const QString &path, qint64 maxBytes);

} // namespace vek::pickedphotos
