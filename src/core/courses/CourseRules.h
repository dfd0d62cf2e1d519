#pragma once

// The rules of the course certificates, shared by the courses page and the admin's courses tab:
// which kind a file is, the names a certificate gets on this computer, the name proposed for an
// upload, the users offered and their search, and the date the cards show.

#include "models/UserCourse.h"
#include "models/UserProfile.h"
#include "time/DateTime.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace vek::courses {

// What a certificate's file is, read from its file name and content type (case ignored). A file
// that is both a PDF and an image counts as a PDF.
struct FileKind
{
    bool pdf = false;
    bool image = false;
    // HEIC and HEIF pictures: no thumbnail and no view of our own.
    bool externalImageViewer = false;
    bool preview = false;
};
FileKind fileKindOf(const QString &fileName, const QString &contentType);

// Whether a listed certificate is one uploaded under that course name and file name (compared
// as the list reads them: trimmed, Norwegian letters repaired).
std::function<bool(const UserCourse &)> isUploadOf(const QString &courseName, const QString &fileName);

// The picker's one group of types for an upload.
QStringList uploadNameFilters();
// The course name proposed for a picked file: its name without the last "." and what follows.
QString proposedCourseName(const QString &fileName);

// The file name with every character a file system refuses (< > : " / \ | ? * and controls)
// replaced by "_", one for one; a blank name gives "kursvedlegg".
QString safeFileName(const QString &fileName);
// The folder of the working copies: "shared_courses" inside a folder of the user's own in the
// temporary folder, readable by nobody else. Made when missing; throws when it cannot be made so.
QString workingCopyFolder();
// Writes the working copy "<id>_<safe name>" (replacing an older one, flushed) and gives its path.
// With a hand-over extension (platform/Handover) the name ends in one of that type's extensions.
QString writeWorkingCopy(std::int64_t courseId, const QString &fileName, const QByteArray &bytes,
                         const QString &handoverExtension = {});
// Writes the whole file (replacing one there, flushed); throws with the system's text on failure.
void writeWholeFile(const QString &path, const QByteArray &bytes);

// dd.MM.yyyy HH:mm in the zone the time is held in.
QString formatCourseDate(const DateTime &value);

// The users whose certificates the admin views offer: the active ones, in the server's order.
QList<UserProfile> activeUsers(const QList<UserProfile> &users);
// Whether the user matches the search text (trimmed, case ignored) in name, e-mail, LBU or LPG.
bool userMatches(const UserProfile &user, const QString &query);
// "Name (e-mail)".
QString formatManagedUser(const UserProfile &user);

// Where a share request comes from: the card's rectangle on the screen when it has a size and lies
// wholly on a screen that has one.
std::optional<QRectF> shareOrigin(const QRectF &card, const QSizeF &screen);

} // namespace vek::courses
