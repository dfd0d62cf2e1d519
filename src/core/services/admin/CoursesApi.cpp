#include "services/admin/CoursesApi.h"
#include "services/saves/PendingSaves.h"

namespace vek {

namespace {

QCoro::Task<QList<UserCourse>> readCourseList(QCoro::Task<Json> request)
{
    const Json list = co_await std::move(request);
    QList<UserCourse> courses;
    for (const Json &entry : list) {
        if (entry.is_object())
            courses.append(UserCourse::fromJson(entry));
    }
    co_return courses;
}

// The course the write's answer carries, else the course as sent (the server took it all the same).
QCoro::Task<UserCourse> readCourse(QCoro::Task<std::optional<Json>> request, Json sent)
{
    const std::optional<Json> answer = co_await std::move(request);
    if (auto course = ApiClient::recordOf<UserCourse>(answer))
        co_return std::move(*course);
    co_return UserCourse::fromJson(sent);
}

// What a course upload or rename sent, without the file.
Json sentCourse(std::int64_t id, const QString &courseName, const QString &fileName = {},
                const QString &contentType = {})
{
    Json sent{{"id", id}, {"course_name", json::toStd(courseName)}};
    if (!fileName.isEmpty())
        sent["filename"] = json::toStd(CoursesApi::fileNameOf(fileName));
    if (!contentType.isEmpty())
        sent["content_type"] = json::toStd(contentType);
    return sent;
}

QString coursePath(const char *base, std::int64_t id)
{
    return QStringLiteral("%1/%2").arg(QLatin1String(base)).arg(id);
}

} // namespace

CoursesApi::CoursesApi(std::shared_ptr<ApiClient> api)
    : m_api(std::move(api))
{
}

QString CoursesApi::fileNameOf(const QString &pickedPath)
{
    const qsizetype cut = std::max(pickedPath.lastIndexOf(u'/'), pickedPath.lastIndexOf(u'\\'));
    return cut < 0 ? pickedPath : pickedPath.mid(cut + 1);
}

QCoro::Task<QList<UserCourse>> CoursesApi::fetchCurrentUserCourses() const
{
    return readCourseList(m_api->getList(QStringLiteral("/courses")));
}

QCoro::Task<UserCourse> CoursesApi::createCurrentUserCourse(QString filePath, QString contentType,
                                                            QString courseName, QString fileName,
                                                            upload::StopFlag stop) const
{
    const std::shared_ptr<ApiClient> api = m_api;
    // The file is read first: the write goes out later, as a step of the caller's action.
    const PendingSaves::ActionId action = PendingSaves::currentAction();
    Json fields{
        {"course_name", json::toStd(courseName)},
        {"filename", json::toStd(fileNameOf(fileName))},
        {"content_base64", nullptr},
        {"content_type", json::toStd(contentType)},
    };
    PreparedJson body = co_await upload::readJsonWithBase64(upload::Kind::CourseCertificate, std::move(filePath),
                                                            std::move(fields), "content_base64", std::move(stop));
    QCoro::Task<std::optional<Json>> posting = PendingSaves::startFor(action, [&] {
        return api->postJsonAccepted(QStringLiteral("/courses"), std::move(body));
    });
    co_return co_await readCourse(std::move(posting), sentCourse(0, courseName, fileName, contentType));
}

QCoro::Task<UserCourse> CoursesApi::renameCurrentUserCourse(std::int64_t courseId, QString courseName) const
{
    return readCourse(m_api->patchJsonAccepted(coursePath("/courses", courseId),
                                               Json{{"course_name", json::toStd(courseName)}}),
                      sentCourse(courseId, courseName));
}

QCoro::Task<> CoursesApi::deleteCurrentUserCourse(std::int64_t courseId) const
{
    return m_api->del(coursePath("/courses", courseId));
}

QCoro::Task<QByteArray> CoursesApi::downloadCourseFile(std::int64_t courseId) const
{
    return m_api->getBytes(coursePath("/courses", courseId) + QStringLiteral("/file"));
}

QCoro::Task<QList<UserCourse>> CoursesApi::fetchAdminCourses(std::int64_t userId) const
{
    return readCourseList(m_api->getList(QStringLiteral("/admin/courses?user_id=%1").arg(userId)));
}

namespace {

// The admin's upload body, read from the file at filePath on the reader pool.
QCoro::Task<PreparedJson> adminCourseBody(QString filePath, QString contentType, QString courseName,
                                          QString fileName, std::int64_t userId, upload::StopFlag stop)
{
    Json fields{
        {"user_id", userId},
        {"course_name", json::toStd(courseName)},
        {"filename", json::toStd(CoursesApi::fileNameOf(fileName))},
        {"content_base64", nullptr},
        {"content_type", json::toStd(contentType)},
    };
    co_return co_await upload::readJsonWithBase64(upload::Kind::CourseCertificate, std::move(filePath),
                                                  std::move(fields), "content_base64", std::move(stop));
}

QCoro::Task<> accepted(QCoro::Task<std::optional<Json>> request)
{
    co_await std::move(request);
}

} // namespace

QCoro::Task<UserCourse> CoursesApi::createAdminCourse(QString filePath, QString contentType, QString courseName,
                                                      QString fileName, std::int64_t userId, upload::StopFlag stop) const
{
    const std::shared_ptr<ApiClient> api = m_api;
    const PendingSaves::ActionId action = PendingSaves::currentAction();
    Json sent = sentCourse(0, courseName, fileName, contentType);
    PreparedJson body = co_await adminCourseBody(std::move(filePath), std::move(contentType), std::move(courseName),
                                                 std::move(fileName), userId, std::move(stop));
    QCoro::Task<std::optional<Json>> posting = PendingSaves::startFor(action, [&] {
        return api->postJsonAccepted(QStringLiteral("/admin/courses"), std::move(body));
    });
    co_return co_await readCourse(std::move(posting), std::move(sent));
}

QCoro::Task<> CoursesApi::createAdminCourseAccepted(QString filePath, QString contentType, QString courseName,
                                                    QString fileName, std::int64_t userId, upload::StopFlag stop) const
{
    const std::shared_ptr<ApiClient> api = m_api;
    const PendingSaves::ActionId action = PendingSaves::currentAction();
    PreparedJson body = co_await adminCourseBody(std::move(filePath), std::move(contentType), std::move(courseName),
                                                 std::move(fileName), userId, std::move(stop));
    QCoro::Task<std::optional<Json>> posting = PendingSaves::startFor(action, [&] {
        return api->postJsonAccepted(QStringLiteral("/admin/courses"), std::move(body));
    });
    co_await std::move(posting);
}

QCoro::Task<> CoursesApi::renameAdminCourseAccepted(std::int64_t courseId, QString courseName) const
{
    return accepted(m_api->patchJsonAccepted(coursePath("/admin/courses", courseId),
                                             Json{{"course_name", json::toStd(courseName)}}));
}

QCoro::Task<UserCourse> CoursesApi::renameAdminCourse(std::int64_t courseId, QString courseName) const
{
    return readCourse(m_api->patchJsonAccepted(coursePath("/admin/courses", courseId),
                                               Json{{"course_name", json::toStd(courseName)}}),
                      sentCourse(courseId, courseName));
}

QCoro::Task<> CoursesApi::deleteAdminCourse(std::int64_t courseId) const
{
    return m_api->del(coursePath("/admin/courses", courseId));
}

} // namespace vek
