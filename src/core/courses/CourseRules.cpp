/*
 * Holds the certificate helpers: file classification by name suffix and content type, upload
 * matching, safe names and private working copies, user filtering and search, date text and the
 * share rectangle check. The functions keep no state of their own; working copies are named
 * "<id>_<safe name>" in the private temporary folder.
 */
#include "CourseRules.h"

#include "platform/AppFolders.h"
#include "platform/Handover.h"
#include "platform/PrivateFiles.h"
#include "text/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace vek::courses {

namespace {

bool endsWithAny(const QString &text, std::initializer_list<const char *> endings)
{
    for (const char *ending : endings) {
        if (text.endsWith(QLatin1String(ending)))
            return true;
    }
    return false;
}

} // namespace

FileKind fileKindOf(const QString &fileName, const QString &contentType)
{
    const QString name = fileName.toLower();
    const QString type = contentType.toLower();
    FileKind kind;
    // The type tests look for a substring or prefix in the lowered type, so "APPLICATION/PDF" also
    // gives pdf.
    kind.pdf = name.endsWith(QLatin1String(".pdf")) || type.contains(QLatin1String("pdf"));
    kind.image = endsWithAny(name, {".png", ".jpg", ".jpeg", ".heic", ".heif", ".webp"})
        || type.startsWith(QLatin1String("image/"));
    kind.externalImageViewer = endsWithAny(name, {".heic", ".heif"}) || type.contains(QLatin1String("heic"))
        || type.contains(QLatin1String("heif"));
    // A ".heic" file is both image and externalImageViewer, so preview is false; only PDFs and
    // other images preview.
    kind.preview = kind.pdf || (kind.image && !kind.externalImageViewer);
    return kind;
}

QStringList uploadNameFilters()
{
    return {QStringLiteral("Kursbevis (*.pdf *.doc *.docx *.xls *.xlsx *.jpg *.jpeg *.png *.heic *.heif)")};
}

std::function<bool(const UserCourse &)> isUploadOf(const QString &courseName, const QString &fileName)
{
    // Both names are trimmed and decoded once, when the predicate is made, then compared exactly
    // against each listed course.
    return [name = decodeCourseText(text::trim(courseName)), file = decodeCourseText(text::trim(fileName))](
               const UserCourse &course) { return course.courseName == name && course.filename == file; };
}

QString proposedCourseName(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // For "kurs.v2.pdf" the result is "kurs.v2"; for ".pdf" the dot is at 0 and the result is
    // empty.
    return dot < 0 ? fileName : fileName.left(dot);
}

QString safeFileName(const QString &fileName)
{
    QString name = text::trim(fileName);
    if (name.isEmpty())
        name = QStringLiteral("kursvedlegg");
    for (QChar &c : name) {
        // Codes below 0x20 are the control characters; "a:b?.pdf" becomes "a_b_.pdf", keeping its
        // length.
        if (c.unicode() < 0x20 || QStringView(u"<>:\"/\\|?*").contains(c))
            c = u'_';
    }
    return name;
}

QString workingCopyFolder()
{
    return privatefiles::privateTempFolder(QStringLiteral("shared_courses"),
                                           QStringLiteral("Kunne ikke opprette mappen for kursfiler."));
}

QString writeWorkingCopy(std::int64_t courseId, const QString &fileName, const QByteArray &bytes,
                         const QString &handoverExtension)
{
    // Course 42 with file "x/y.pdf" gives "42_x_y.pdf"; the id prefix separates courses that share
    // a file name.
    QString name = QStringLiteral("%1_%2").arg(courseId).arg(safeFileName(fileName));
    if (!handoverExtension.isEmpty())
        name = handover::withHandoverExtension(name, handoverExtension);
    const QString path = QDir(workingCopyFolder()).filePath(name);
    writeWholeFile(path, bytes);
    return path;
}

void writeWholeFile(const QString &path, const QByteArray &bytes)
{
    privatefiles::writeWholeFile(path, bytes);
}

QString formatCourseDate(const DateTime &value)
{
    return value.format(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QList<UserProfile> activeUsers(const QList<UserProfile> &users)
{
    QList<UserProfile> active;
    for (const UserProfile &user : users) {
        if (user.isActive)
            active.append(user);
    }
    return active;
}

bool userMatches(const UserProfile &user, const QString &query)
{
    const QString wanted = text::trim(query).toLower();
    if (wanted.isEmpty())
        return true;
    const QString haystack =
        (user.fullName + u' ' + user.email + u' ' + user.division + u' ' + user.productGroup).toLower();
    return haystack.contains(wanted);
}

QString formatManagedUser(const UserProfile &user)
{
    return user.fullName + QStringLiteral(" (") + user.email + u')';
}

std::optional<QRectF> shareOrigin(const QRectF &card, const QSizeF &screen)
{
    // The negated form also refuses NaN sizes, which fail every comparison.
    if (!(card.width() > 0 && card.height() > 0 && screen.width() > 0 && screen.height() > 0))
        return std::nullopt;
    if (card.left() < 0 || card.top() < 0 || card.right() > screen.width() || card.bottom() > screen.height())
        return std::nullopt;
    return card;
}

} // namespace vek::courses
