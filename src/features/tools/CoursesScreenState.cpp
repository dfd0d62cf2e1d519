#include "CoursesScreenState.h"

#include "CourseListCardState.h"
#include "courses/CourseRules.h"
#include "Navigator.h"

#include "services/admin/AdminApi.h"
#include "services/net/ApiException.h"
#include "services/auth/AuthSession.h"
#include "services/admin/CoursesApi.h"
#include "services/net/LandedWrite.h"
#include "services/net/DetachedTask.h"
#include "platform/PlatformServices.h"
#include "text/Text.h"
#include "services/saves/PendingSaves.h"

#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSet>
#include <QPointer>

#include <exception>
#include <stdexcept>

namespace vek {

namespace {

QList<KeyedListModel::Row> courseRowsOf(const QList<UserCourse> &courses)
{
    QList<KeyedListModel::Row> rows;
    rows.reserve(courses.size());
    for (const UserCourse &course : courses)
        // By id and name: a renamed certificate gets a fresh card (laid out anew), every other
        // card stays as it is; the card's state, and so its actions, are kept by id (cardFor).
        rows.append({QString::number(course.id) + QLatin1Char('\x1f') + course.courseName, QVariant::fromValue(course)});
    return rows;
}

QVariantList courseValues(const QList<UserCourse> &courses)
{
    QVariantList values;
    values.reserve(courses.size());
    for (const UserCourse &course : courses)
        values.append(QVariant::fromValue(course));
    return values;
}

} // namespace

CoursesScreenState::CoursesScreenState(QObject *parent)
    : QObject(parent),
      m_adminApi(std::make_shared<AdminApi>()),
      m_coursesApi(std::make_shared<CoursesApi>())
{
    if (const auto &user = AuthSession::currentUser())
        m_adminLevel = int(user->admin.value_or(0));
    m_canViewManaged = m_adminLevel >= 1 && m_adminLevel <= 3;
    m_courseRows = new KeyedListModel(this);
    m_managedRows = new KeyedListModel(this);
    // Connected before any view binds, so the rows are new when the view reads them.
    connect(this, &CoursesScreenState::coursesChanged, this, [this] {
        m_courseRows->setRows(courseRowsOf(m_courses));
        dropUnlistedCards();
    });
    connect(this, &CoursesScreenState::managedChanged, this, [this] {
        m_managedRows->setRows(courseRowsOf(m_managedCourses));
        dropUnlistedCards();
    });
    detached(refreshTask());
}

CoursesScreenState::~CoursesScreenState() = default;

QVariantList CoursesScreenState::courses() const
{
    return courseValues(m_courses);
}

QObject *CoursesScreenState::cardFor(const QVariant &course, bool managed)
{
    return cardStateFor(course, managed);
}

CourseListCardState *CoursesScreenState::cardStateFor(const QVariant &course, bool managed)
{
    if (!course.canConvert<UserCourse>())
        return nullptr;
    const UserCourse value = course.value<UserCourse>();
    QPointer<CourseListCardState> &card = (managed ? m_managedCards : m_cards)[value.id];
    if (!card) {
        card = new CourseListCardState(this);
        QQmlEngine::setObjectOwnership(card, QQmlEngine::CppOwnership);
        // The card's messages go through this page's window.
        if (QQmlContext *context = qmlContext(this))
            QQmlEngine::setContextForObject(card, context);
        card->setPage(this);
        connect(card, &CourseListCardState::busyChanged, this, &CoursesScreenState::dropUnlistedCards,
                Qt::QueuedConnection);
    }
    card->setCourse(course);
    return card;
}

void CoursesScreenState::dropUnlistedCards()
{
    const auto drop = [](QHash<std::int64_t, QPointer<CourseListCardState>> &cards, const KeyedListModel *rows) {
        QSet<std::int64_t> listed;
        for (const KeyedListModel::Row &row : rows->rows())
            listed.insert(row.value.value<UserCourse>().id);
        for (auto it = cards.begin(); it != cards.end();) {
            CourseListCardState *card = it.value();
            if (card && (listed.contains(it.key()) || card->busy())) {
                ++it;
                continue;
            }
            if (card)
                card->deleteLater();
            it = cards.erase(it);
        }
    };
    drop(m_cards, m_courseRows);
    drop(m_managedCards, m_managedRows);
}

QString CoursesScreenState::managedIntroText() const
{
    return m_adminLevel == 3 ? QStringLiteral("Søk opp brukere i din LBU/LPG-enhet og se kursene deres.")
                             : QStringLiteral("Søk opp brukere og se kursene deres.");
}

void CoursesScreenState::setSectionOpen(bool open)
{
    if (m_sectionOpen == open)
        return;
    m_sectionOpen = open;
    emit sectionOpenChanged();
}

QString CoursesScreenState::selectedUserText() const
{
    for (const UserProfile &user : m_managedUsers) {
        if (m_selectedUserId && user.id == *m_selectedUserId)
            return courses::formatManagedUser(user);
    }
    return QString();
}

QString CoursesScreenState::selectedUserName() const
{
    for (const UserProfile &user : m_managedUsers) {
        if (m_selectedUserId && user.id == *m_selectedUserId)
            return user.fullName;
    }
    return QString();
}

QVariantList CoursesScreenState::managedCourses() const
{
    return courseValues(m_managedCourses);
}

QVariantList CoursesScreenState::matchingUsers(const QString &query) const
{
    QVariantList rows;
    for (const UserProfile &user : m_managedUsers) {
        if (!courses::userMatches(user, query))
            continue;
        rows.append(QVariantMap{
            {QStringLiteral("id"), qint64(user.id)},
            {QStringLiteral("fullName"), user.fullName},
            {QStringLiteral("email"), user.email},
            {QStringLiteral("division"), user.division},
            {QStringLiteral("productGroup"), user.productGroup},
            {QStringLiteral("chosen"), m_selectedUserId && *m_selectedUserId == user.id},
        });
    }
    return rows;
}

void CoursesScreenState::chooseUser(qint64 userId)
{
    m_selectedUserId = userId;
    m_managedCourses.clear();
    emit managedChanged();
    detached(loadManagedCourses());
}

void CoursesScreenState::refresh()
{
    detached(refreshTask());
}

void CoursesScreenState::reloadManagedCourses()
{
    detached(loadManagedCourses());
}

QCoro::Task<> CoursesScreenState::refreshTask()
{
    QPointer self(this);
    const int request = ++m_ownRequest;
    m_loading = true;
    m_failed = false;
    emit coursesChanged();
    // Starts at once and runs beside the own list.
    std::optional<QCoro::Task<>> users;
    if (m_canViewManaged)
        users.emplace(loadManagedUsers());

    const std::shared_ptr<CoursesApi> api = m_coursesApi;
    std::exception_ptr failure;
    QList<UserCourse> list;
    try {
        list = co_await api->fetchCurrentUserCourses();
    } catch (...) {
        failure = std::current_exception();
    }
    // The list shows the answer to the latest request.
    if (self && request == self->m_ownRequest) {
        self->m_courses = failure ? QList<UserCourse>() : list;
        self->m_failed = bool(failure);
        self->m_loading = false;
        emit self->coursesChanged();
    }
    if (users)
        co_await std::move(*users);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> CoursesScreenState::loadManagedUsers()
{
    if (!m_canViewManaged)
        co_return;
    QPointer self(this);
    m_loadingUsers = true;
    emit managedChanged();
    const std::shared_ptr<AdminApi> api = m_adminApi;
    QList<UserProfile> users;
    bool ok = true;
    try {
        users = co_await api->fetchUsers();
    } catch (...) {
        ok = false;
    }
    if (!self)
        co_return;
    m_loadingUsers = false;
    m_managedUsers.clear();
    m_selectedUserId.reset();
    if (ok) {
        m_managedUsers = courses::activeUsers(users);
        // An earlier choice is not kept: every load chooses the first user again.
        if (!m_managedUsers.isEmpty())
            m_selectedUserId = m_managedUsers.first().id;
    }
    if (!m_selectedUserId) {
        // A managed-courses answer still under way no longer belongs to anybody shown.
        ++m_managedRequest;
        m_loadingManagedCourses = false;
        m_managedCourses.clear();
    }
    emit managedChanged();
    if (m_selectedUserId)
        co_await loadManagedCourses();
}

QCoro::Task<> CoursesScreenState::loadManagedCourses()
{
    if (!m_canViewManaged || !m_selectedUserId) {
        m_managedCourses.clear();
        emit managedChanged();
        co_return;
    }
    QPointer self(this);
    const int request = ++m_managedRequest;
    const std::int64_t userId = *m_selectedUserId;
    m_loadingManagedCourses = true;
    emit managedChanged();
    const std::shared_ptr<CoursesApi> api = m_coursesApi;
    QList<UserCourse> list;
    try {
        list = co_await api->fetchAdminCourses(userId);
    } catch (...) {
        list.clear();
    }
    // Only the answer to the latest request counts, and only for the user still chosen: one
    // user's certificates never show under another's name.
    if (!self || request != m_managedRequest)
        co_return;
    m_loadingManagedCourses = false;
    m_managedCourses = m_selectedUserId == userId ? list : QList<UserCourse>();
    emit managedChanged();
}

void CoursesScreenState::pickCourseFile()
{
    detached(runPick());
}

QCoro::Task<> CoursesScreenState::runPick()
{
    if (m_uploading)
        co_return;
    QPointer self(this);
    const QStringList paths = co_await PlatformServices::instance().pickFiles(
        QStringLiteral("Velg kursbevis"), courses::uploadNameFilters(), false);
    if (!self || paths.isEmpty())
        co_return;
    const QString path = paths.first();
    emit uploadNameRequested(path, courses::proposedCourseName(CoursesApi::fileNameOf(path)));
}

void CoursesScreenState::upload(const QString &path, const QString &courseName)
{
    detached(runUpload(path, courseName));
}

QCoro::Task<> CoursesScreenState::runUpload(QString path, QString courseName)
{
    courseName = text::trim(courseName);
    if (m_uploading || courseName.isEmpty() || path.isEmpty())
        co_return;
    QPointer self(this);
    // An upload that ends after the page has gone is still told, on the page then shown.
    const QPointer<Navigator> navigator = Navigator::of(this);
    // Held from the read of the file to the end of its upload (and the look for it, below).
    PendingSaves::Hold action = PendingSaves::action();
    m_uploading = true;
    emit uploadingChanged();
    const std::shared_ptr<CoursesApi> api = m_coursesApi;
    // What the page lists (read now when it holds no list): an upload that ends with its outcome
    // not known is looked for among the certificates added since.
    std::optional<QList<UserCourse>> listed;
    if (!m_loading && !m_failed)
        listed = m_courses;
    bool ok = true;
    QString refusal;
    try {
        net::StoredList<UserCourse> own{[api] { return api->fetchCurrentUserCourses(); }};
        auto reading = net::idsBefore(listed, own.read);
        own.before = co_await std::move(reading);
        // Read and encoded on the reader pool within the certificates' limit; it goes on when the
        // page closes, as the user asked for it. The desktop's picker knows no MIME type.
        const QString fileName = CoursesApi::fileNameOf(path);
        auto writing = action.start([&] {
            return net::landedWrite(
                api->createCurrentUserCourse(path, CoursesApi::defaultContentType(), courseName, fileName), own,
                courses::isUploadOf(courseName, fileName));
        });
        co_await std::move(writing);
        action.release();
    } catch (const upload::UploadRefused &refused) {
        ok = false;
        refusal = refused.message();
    } catch (...) {
        ok = false;
    }
    if (ok && self) {
        // The certificate is stored whatever the reload meets: a failed list read shows the
        // page's own failure card, and the upload still reads as done.
        try {
            co_await self->refreshTask();
        } catch (...) {
        }
    }
    const QString text = ok                  ? QStringLiteral("Kursbevis lastet opp.")
                         : !refusal.isEmpty() ? refusal
                                              : QStringLiteral("Kunne ikke laste opp kursbevis akkurat nå.");
    if (!self) {
        if (navigator)
            navigator->showSnackBar(text, kSnackBarMs);
        co_return;
    }
    showSnackBar(text);
    m_uploading = false;
    emit uploadingChanged();
}

void CoursesScreenState::showSnackBar(const QString &text)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->showSnackBar(text, kSnackBarMs);
    emit snackBarShown(text);
}

} // namespace vek
