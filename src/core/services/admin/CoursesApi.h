#pragma once

#include "models/UserCourse.h"
#include "services/net/ApiClient.h"
#include "services/net/UploadBody.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

namespace vek {

// Course certificates: the signed-in user's own and, for administrators, those of a chosen user.
class CoursesApi
{
public:
    explicit CoursesApi(std::shared_ptr<ApiClient> api = std::make_shared<ApiClient>());

    // The content type sent for a picked file that has none.
    static QString defaultContentType() { return QStringLiteral("application/octet-stream"); }
    // The file name sent for a picked path: its last part, after the last "/" or "\".
    static QString fileNameOf(const QString &pickedPath);

    QCoro::Task<QList<UserCourse>> fetchCurrentUserCourses() const;
    // filePath: the certificate on disk, read on the reader pool within the certificates' size limit
    // (upload::UploadRefused names it; no request is made then); fileName: the name it is sent
    // under (its last part). stop ends the read early.
    QCoro::Task<UserCourse> createCurrentUserCourse(QString filePath, QString contentType, QString courseName,
                                                    QString fileName, upload::StopFlag stop = {}) const;
    QCoro::Task<UserCourse> renameCurrentUserCourse(std::int64_t courseId, QString courseName) const;
    QCoro::Task<> deleteCurrentUserCourse(std::int64_t courseId) const;
    QCoro::Task<QByteArray> downloadCourseFile(std::int64_t courseId) const;

    QCoro::Task<QList<UserCourse>> fetchAdminCourses(std::int64_t userId) const;
    QCoro::Task<UserCourse> createAdminCourse(QString filePath, QString contentType, QString courseName,
                                              QString fileName, std::int64_t userId, upload::StopFlag stop = {}) const;
    QCoro::Task<UserCourse> renameAdminCourse(std::int64_t courseId, QString courseName) const;
    QCoro::Task<> deleteAdminCourse(std::int64_t courseId) const;
    // The same uploads and renames where any 2xx answer counts, whatever its body.
    QCoro::Task<> createAdminCourseAccepted(QString filePath, QString contentType, QString courseName,
                                            QString fileName, std::int64_t userId, upload::StopFlag stop = {}) const;
    QCoro::Task<> renameAdminCourseAccepted(std::int64_t courseId, QString courseName) const;

private:
    std::shared_ptr<ApiClient> m_api;
};

} // namespace vek
