/*
 * Drives the admin courses tab: it loads the active users when created, selects the first of them
 * and lists that user's courses. The user picker, upload form and each row's open, rename and
 * delete actions run as detached coroutines that check a QPointer after every await. Per-row busy
 * flags come from one opening mark and two sets of course ids, and each change to them emits
 * coursesChanged so the rows rebuild. Course loads are numbered, so only the most recent one
 * started sets the list.
 */
#include "CoursesAdminTabState.h"

#include "AdminTabRules.h"
#include "courses/CourseRules.h"
#include "DocumentPreview.h"
#include "Navigator.h"
#include "UserAction.h"
#include "platform/PlatformServices.h"
#include "services/admin/AdminApi.h"
#include "services/admin/CoursesApi.h"
#include "services/net/LandedWrite.h"
#include "services/net/DetachedTask.h"
#include "text/Text.h"
#include "services/saves/PendingSaves.h"

#include <QFile>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <stdexcept>

namespace vek {

namespace {

// The page pushed to show a PDF course.
const QUrl kPdfViewer(QStringLiteral("qrc:/VekRezed/Features/Tools/CoursePdfViewerScreen.qml"));

// Whether a course opens here depends on its file name and content type being read as PDF; it
// feeds both the rows' canOpen flag and runOpen's refusal.
bool opensInline(const UserCourse &course)
{
    return courses::fileKindOf(course.filename, course.contentType).pdf;
}

} // namespace

CoursesAdminTabState::CoursesAdminTabState(QObject *parent)
    : AdminTabState(parent),
      m_adminApi(std::make_shared<AdminApi>()),
      m_coursesApi(std::make_shared<CoursesApi>())
{
    // The users load starts at once and is not awaited; the course list follows once it succeeds.
    detached(loadUsers());
}

CoursesAdminTabState::~CoursesAdminTabState() = default;

QString CoursesAdminTabState::selectedUserText() const
{
    // With no selected user the optional never equals an id, so the text is empty.
    for (const UserProfile &user : m_users) {
        if (m_selectedUserId == user.id)
            return courses::formatManagedUser(user);
    }
    return QString();
}

void CoursesAdminTabState::setCourseName(const QString &name)
{
    if (m_courseName == name)
        return;
    m_courseName = name;
    emit formChanged();
}

QVariantList CoursesAdminTabState::courseRows() const
{
    QVariantList rows;
    for (const UserCourse &course : m_courses) {
        rows.append(QVariantMap{
            {QStringLiteral("id"), qint64(course.id)},
            {QStringLiteral("courseName"), course.courseName},
            {QStringLiteral("fileName"), course.filename},
            {QStringLiteral("uploadedText"), QStringLiteral("Lastet opp ") + courses::formatCourseDate(course.createdAt)},
            {QStringLiteral("userName"), course.userName},
            {QStringLiteral("canOpen"), opensInline(course)},
            {QStringLiteral("opening"), m_openingCourseId == course.id},
            {QStringLiteral("renaming"), m_renamingCourseIds.contains(course.id)},
            {QStringLiteral("deleting"), m_deletingCourseIds.contains(course.id)},
        });
    }
    return rows;
}

QVariantList CoursesAdminTabState::matchingUsers(const QString &query) const
{
    QVariantList rows;
    for (const UserProfile &user : m_users) {
        if (!admin::pickerUserMatches(user, query))
            continue;
        rows.append(QVariantMap{
            {QStringLiteral("id"), qint64(user.id)},
            {QStringLiteral("fullName"), user.fullName},
            {QStringLiteral("email"), user.email},
            {QStringLiteral("chosen"), m_selectedUserId == user.id},
        });
    }
    return rows;
}

void CoursesAdminTabState::chooseUser(qint64 userId)
{
    // An id not among the listed users is ignored; for a known one the courses are reloaded, and
    // any load still running for the previous user is dropped by the serial check.
    for (const UserProfile &user : m_users) {
        if (user.id == userId) {
            m_selectedUserId = userId;
            emit usersChanged();
            detached(loadCourses());
            return;
        }
    }
}

void CoursesAdminTabState::pickAttachment()
{
    detached(runPick());
}

void CoursesAdminTabState::upload()
{
    detached(runUpload());
}

void CoursesAdminTabState::openCourse(qint64 courseId)
{
    detached(runOpen(courseId));
}

void CoursesAdminTabState::renameCourse(qint64 courseId, const QString &name)
{
    detached(runRename(courseId, name));
}

QString CoursesAdminTabState::courseNameOf(qint64 courseId) const
{
    const UserCourse *course = courseById(courseId);
    return course ? course->courseName : QString();
}

QString CoursesAdminTabState::deleteQuestion(qint64 courseId) const
{
    const UserCourse *course = courseById(courseId);
    if (!course)
        return QString();
    return QStringLiteral("Vil du slette kursen \"%1\" for %2?").arg(course->courseName, course->userName);
}

void CoursesAdminTabState::deleteCourse(qint64 courseId)
{
    detached(runDelete(courseId));
}

// The pointer points into m_courses and becomes invalid once loadCourses replaces the list;
// runOpen copies the course before awaiting.
const UserCourse *CoursesAdminTabState::courseById(std::int64_t courseId) const
{
    for (const UserCourse &course : m_courses) {
        if (course.id == courseId)
            return &course;
    }
    return nullptr;
}

void CoursesAdminTabState::setError(const QString &text)
{
    // Emits even when the text is unchanged.
    m_error = text;
    emit errorTextChanged();
}

void CoursesAdminTabState::setMark(std::optional<std::int64_t> &mark, std::optional<std::int64_t> value)
{
    mark = value;
    emit coursesChanged();
}

void CoursesAdminTabState::setRowMark(QSet<std::int64_t> &marks, std::int64_t courseId, bool on)
{
    if (on)
        marks.insert(courseId);
    else
        marks.remove(courseId);
    emit coursesChanged();
}

QCoro::Task<> CoursesAdminTabState::loadUsers()
{
    QPointer self(this);
    // The error is cleared at the start, so a failed earlier load's text disappears on retry.
    m_loadingUsers = true;
    setError(QString());
    emit usersChanged();
    const std::shared_ptr<AdminApi> api = m_adminApi;
    std::optional<QList<UserProfile>> users;
    try {
        users = co_await api->fetchUsers();
    } catch (...) {
    }
    if (!self)
        co_return;
    m_loadingUsers = false;
    if (!users) {
        emit usersChanged();
        setError(QStringLiteral("Kunne ikke hente brukere akkurat nå."));
        co_return;
    }
    // Only active users are kept, and the first of them is selected, discarding any previous
    // selection.
    m_users = courses::activeUsers(*users);
    m_selectedUserId = m_users.isEmpty() ? std::nullopt : std::optional(m_users.first().id);
    emit usersChanged();
    if (m_selectedUserId)
        co_await loadCourses();
}

QCoro::Task<> CoursesAdminTabState::loadCourses()
{
    if (!m_selectedUserId) {
        m_courses.clear();
        emit coursesChanged();
        co_return;
    }
    QPointer self(this);
    // Only the newest load sets the list: it is the one for the user chosen now.
    const int serial = ++m_courseLoadSerial;
    const std::int64_t userId = *m_selectedUserId;
    m_loadingCourses = true;
    emit coursesChanged();
    const std::shared_ptr<CoursesApi> api = m_coursesApi;
    std::optional<QList<UserCourse>> courses;
    try {
        courses = co_await api->fetchAdminCourses(userId);
    } catch (...) {
    }
    if (!self || serial != m_courseLoadSerial)
        co_return;
    m_loadingCourses = false;
    // A failed load keeps the previous list and m_listedUserId, so runUpload can still trust it
    // when it belongs to the same user.
    if (courses) {
        m_courses = std::move(*courses);
        m_listedUserId = userId;
    }
    emit coursesChanged();
    if (!courses)
        setError(QStringLiteral("Kunne ikke hente kurs akkurat nå."));
}

QCoro::Task<> CoursesAdminTabState::runPick()
{
    QPointer self(this);
    const QStringList paths = co_await PlatformServices::instance().pickFiles(
        QStringLiteral("Velg vedlegg"), admin::courseAttachmentFilters(), false);
    // A cancelled pick, giving no paths, keeps the file picked before.
    if (!self || paths.isEmpty())
        co_return;
    m_pickedPath = paths.first();
    emit formChanged();
}

QCoro::Task<> CoursesAdminTabState::runUpload()
{
    // One upload at a time; the checks after this report only the first missing input, in the
    // order user, name, file.
    if (m_uploading)
        co_return;
    const QString courseName = text::trim(m_courseName);
    if (!m_selectedUserId) {
        say(QStringLiteral("Velg en bruker først."));
        co_return;
    }
    if (courseName.isEmpty()) {
        say(QStringLiteral("Legg inn kursnavn først."));
        co_return;
    }
    if (m_pickedPath.isEmpty()) {
        say(QStringLiteral("Velg et vedlegg først."));
        co_return;
    }
    QPointer self(this);
    // Held from the read of the file to the end of its upload (and the look for it, below); told
    // on the page shown when the tab has gone meanwhile.
    UserAction action(this);
    m_uploading = true;
    emit formChanged();
    const std::shared_ptr<CoursesApi> api = m_coursesApi;
    const QString path = m_pickedPath;
    const std::int64_t userId = *m_selectedUserId;
    // What the tab lists of that user (read now when it holds no such list): an upload that ends
    // with its outcome not known is looked for among the courses added since.
    std::optional<QList<UserCourse>> listed;
    // The current list is used only when no load is running and it belongs to this user; otherwise
    // listed stays empty.
    if (!m_loadingCourses && m_listedUserId == userId)
        listed = m_courses;
    bool ok = true;
    QString refusal;
    try {
        net::StoredList<UserCourse> users{[api, userId] { return api->fetchAdminCourses(userId); }};
        auto reading = net::idsBefore(listed, users.read);
        users.before = co_await std::move(reading);
        // Read and encoded on the reader pool within the certificates' limit. The desktop's picker
        // gives no MIME type. The file name is the path's last part.
        const QString fileName = CoursesApi::fileNameOf(path);
        auto writing = action.start([&] {
            return net::landedWrite(api->createAdminCourseAccepted(path, CoursesApi::defaultContentType(),
                                                                   courseName, fileName, userId),
                                    users, courses::isUploadOf(courseName, fileName));
        });
        co_await std::move(writing);
    } catch (const upload::UploadRefused &refused) {
        ok = false;
        refusal = refused.message();
    } catch (...) {
        ok = false;
    }
    // Released before the guard check so the action ends whether or not the tab still exists.
    action.release();
    // An UploadRefused message is shown as it stands; any other failure gives the general text.
    const QString failure = refusal.isEmpty() ? QStringLiteral("Kunne ikke laste opp kurs akkurat nå.") : refusal;
    if (!self) {
        // The tab is gone, so the outcome is told through the action and no member is touched.
        action.report(ok ? QStringLiteral("Kurs lastet opp.") : failure);
        co_return;
    }
    m_uploading = false;
    if (!ok) {
        // The name and the file stay for another try.
        emit formChanged();
        say(failure);
        co_return;
    }
    // Only a successful upload clears the form, and the reload runs before the success message.
    m_courseName.clear();
    m_pickedPath.clear();
    emit formChanged();
    co_await loadCourses();
    if (self)
        say(QStringLiteral("Kurs lastet opp."));
}

QCoro::Task<> CoursesAdminTabState::runOpen(std::int64_t courseId)
{
    const UserCourse *found = courseById(courseId);
    if (!found)
        co_return;
    // Copied because the awaits below can replace m_courses and invalidate the pointer.
    const UserCourse course = *found;
    if (!opensInline(course)) {
        say(QStringLiteral("Bare PDF kan åpnes direkte her foreløpig."));
        co_return;
    }
    QPointer self(this);
    // The mark is set before the download, so the row shows it is opening while the bytes arrive.
    setMark(m_openingCourseId, course.id);
    const std::shared_ptr<CoursesApi> api = m_coursesApi;
    try {
        const QByteArray bytes = co_await api->downloadCourseFile(course.id);
        if (!self)
            co_return;
        // The mark stays while the viewer is open.
        if (Navigator *navigator = Navigator::of(this)) {
            // Without a navigator nothing is shown and the mark is cleared below.
            co_await navigator->pushPage(
                kPdfViewer, QVariantMap{
                                {QStringLiteral("title"), course.courseName},
                                {QStringLiteral("fileName"), course.filename},
                                {QStringLiteral("document"),
                                 QVariant::fromValue(DocumentPreviewArgs{course.filename, bytes})},
                            });
        }
    } catch (...) {
        // A failed download or page push gives one message, shown only while the tab exists.
        if (self)
            say(QStringLiteral("Kunne ikke åpne PDF akkurat nå."));
    }
    if (self)
        setMark(m_openingCourseId, std::nullopt);
}

QCoro::Task<> CoursesAdminTabState::runRename(std::int64_t courseId, QString name)
{
    const UserCourse *course = courseById(courseId);
    if (!course)
        co_return;
    // The name is trimmed before the empty and unchanged checks, so " A " equals a stored "A" and
    // sends nothing.
    name = text::trim(name);
    if (name.isEmpty()) {
        say(QStringLiteral("Kursnavn kan ikke være tomt."));
        co_return;
    }
    // A rename already running for this row makes a new one send nothing.
    if (name == course->courseName || m_renamingCourseIds.contains(courseId))
        co_return;
    QPointer self(this);
    setRowMark(m_renamingCourseIds, courseId, true);
    const std::shared_ptr<CoursesApi> api = m_coursesApi;
    bool ok = true;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] { return api->renameAdminCourseAccepted(courseId, name); });
        co_await std::move(writing);
    } catch (...) {
        ok = false;
    }
    if (!self)
        co_return;
    // The row mark is removed before the outcome is reported, whichever it is.
    setRowMark(m_renamingCourseIds, courseId, false);
    if (!ok) {
        say(QStringLiteral("Kunne ikke oppdatere kurs akkurat nå."));
        co_return;
    }
    // The list is reloaded before the success message so the row shows the new name.
    co_await loadCourses();
    if (self)
        say(QStringLiteral("Kursnavn oppdatert."));
}

QCoro::Task<> CoursesAdminTabState::runDelete(std::int64_t courseId)
{
    // One request per row: a second tap while its delete runs sends nothing.
    if (m_deletingCourseIds.contains(courseId))
        co_return;
    QPointer self(this);
    setRowMark(m_deletingCourseIds, courseId, true);
    const std::shared_ptr<CoursesApi> api = m_coursesApi;
    bool ok = true;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] { return api->deleteAdminCourse(courseId); });
        co_await std::move(writing);
    } catch (...) {
        ok = false;
    }
    if (!self)
        co_return;
    // On failure the row stays listed and its mark is cleared, so it can be tried again.
    setRowMark(m_deletingCourseIds, courseId, false);
    if (!ok) {
        say(QStringLiteral("Kunne ikke slette kurs akkurat nå."));
        co_return;
    }
    // The deleted row leaves the list only through this reload; the success message follows it.
    co_await loadCourses();
    if (self)
        say(QStringLiteral("Kurs slettet."));
}

} // namespace vek
