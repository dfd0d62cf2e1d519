#pragma once

#include "AdminTabState.h"
#include "models/UserCourse.h"
#include "models/UserProfile.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace vek {

class AdminApi;
class CoursesApi;

// The tab "Kurs" of the admin page: an administrator uploads a course file for a chosen active
// user and opens (PDF), renames and deletes that user's courses. The list shown is always the
// chosen user's: an answer for a user who is no longer chosen, or for an older load, is dropped.
class CoursesAdminTabState : public AdminTabState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loadingUsers READ loadingUsers NOTIFY usersChanged)
    Q_PROPERTY(bool hasUsers READ hasUsers NOTIFY usersChanged)
    // "Name (e-mail)" of the chosen user; empty when none is chosen.
    Q_PROPERTY(QString selectedUserText READ selectedUserText NOTIFY usersChanged)
    Q_PROPERTY(QString courseName READ courseName WRITE setCourseName NOTIFY formChanged)
    Q_PROPERTY(QString attachmentPath READ attachmentPath NOTIFY formChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY formChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool loadingCourses READ loadingCourses NOTIFY coursesChanged)
    // [{id, courseName, fileName, uploadedText, userName, canOpen, opening, renaming, deleting}].
    Q_PROPERTY(QVariantList courses READ courseRows NOTIFY coursesChanged)

public:
    explicit CoursesAdminTabState(QObject *parent = nullptr);
    ~CoursesAdminTabState() override;

    bool loadingUsers() const { return m_loadingUsers; }
    bool hasUsers() const { return !m_users.isEmpty(); }
    QString selectedUserText() const;
    std::optional<std::int64_t> selectedUserId() const { return m_selectedUserId; }
    QString courseName() const { return m_courseName; }
    void setCourseName(const QString &name);
    QString attachmentPath() const { return m_pickedPath; }
    bool uploading() const { return m_uploading; }
    QString errorText() const { return m_error; }
    bool loadingCourses() const { return m_loadingCourses; }
    QVariantList courseRows() const;
    const QList<UserCourse> &courses() const { return m_courses; }

    // The users for the picker whose name and e-mail hold the search text (trimmed, any case):
    // [{id, fullName, email, chosen}].
    Q_INVOKABLE QVariantList matchingUsers(const QString &query) const;
    // A user picked in the picker (also the chosen one): that user's courses load.
    Q_INVOKABLE void chooseUser(qint64 userId);
    Q_INVOKABLE void pickAttachment();
    Q_INVOKABLE void upload();
    Q_INVOKABLE void openCourse(qint64 courseId);
    // The text the rename dialog gave back.
    Q_INVOKABLE void renameCourse(qint64 courseId, const QString &name);
    Q_INVOKABLE QString courseNameOf(qint64 courseId) const;
    Q_INVOKABLE QString deleteQuestion(qint64 courseId) const;
    // After the question was answered yes.
    Q_INVOKABLE void deleteCourse(qint64 courseId);

    QCoro::Task<> loadUsers();
    QCoro::Task<> loadCourses();
    QCoro::Task<> runPick();
    QCoro::Task<> runUpload();
    QCoro::Task<> runOpen(std::int64_t courseId);
    QCoro::Task<> runRename(std::int64_t courseId, QString name);
    QCoro::Task<> runDelete(std::int64_t courseId);

signals:
    void usersChanged();
    void formChanged();
    void errorTextChanged();
    void coursesChanged();

private:
    const UserCourse *courseById(std::int64_t courseId) const;
    void setError(const QString &text);
    void setMark(std::optional<std::int64_t> &mark, std::optional<std::int64_t> value);
    void setRowMark(QSet<std::int64_t> &marks, std::int64_t courseId, bool on);

    std::shared_ptr<AdminApi> m_adminApi;
    std::shared_ptr<CoursesApi> m_coursesApi;
    QList<UserProfile> m_users;
    QList<UserCourse> m_courses;
    std::optional<std::int64_t> m_selectedUserId;
    // The user whose courses m_courses holds (a failed load keeps the list before it).
    std::optional<std::int64_t> m_listedUserId;
    QString m_courseName;
    QString m_pickedPath;
    bool m_loadingUsers = true;
    bool m_loadingCourses = false;
    int m_courseLoadSerial = 0;
    bool m_uploading = false;
    // Per row: two rows deleted or renamed in a row each keep their mark until their own answer.
    QSet<std::int64_t> m_deletingCourseIds;
    QSet<std::int64_t> m_renamingCourseIds;
    std::optional<std::int64_t> m_openingCourseId;
    QString m_error;
};

} // namespace vek
