#pragma once

#include "KeyedListModel.h"

#include "models/UserCourse.h"
#include "models/UserProfile.h"

#include <QCoroTask>
#include <QList>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace vek {

class AdminApi;
class CourseListCardState;
class CoursesApi;

// The courses page: the signed-in user's own certificates with upload, and for admin levels 1 to 3
// the section "Alle kurs" with a chosen user's certificates. The own list loads when the state is
// made; every refresh reloads the managed users as well, which chooses the first one again.
class CoursesScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY coursesChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY coursesChanged)
    // The own certificates, each a UserCourse for the cards.
    Q_PROPERTY(QVariantList courses READ courses NOTIFY coursesChanged)
    // The same as rows that keep their cards across reloads.
    Q_PROPERTY(vek::KeyedListModel *courseRows READ courseRows CONSTANT)
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)

    Q_PROPERTY(bool canViewManagedCourses READ canViewManagedCourses CONSTANT)
    Q_PROPERTY(QString managedIntroText READ managedIntroText CONSTANT)
    Q_PROPERTY(bool sectionOpen READ sectionOpen WRITE setSectionOpen NOTIFY sectionOpenChanged)
    Q_PROPERTY(bool loadingUsers READ loadingUsers NOTIFY managedChanged)
    Q_PROPERTY(bool hasManagedUsers READ hasManagedUsers NOTIFY managedChanged)
    // "Name (e-mail)" of the chosen user; empty when none is chosen.
    Q_PROPERTY(QString selectedUserText READ selectedUserText NOTIFY managedChanged)
    Q_PROPERTY(QString selectedUserName READ selectedUserName NOTIFY managedChanged)
    Q_PROPERTY(bool loadingManagedCourses READ loadingManagedCourses NOTIFY managedChanged)
    Q_PROPERTY(QVariantList managedCourses READ managedCourses NOTIFY managedChanged)
    Q_PROPERTY(vek::KeyedListModel *managedCourseRows READ managedCourseRows CONSTANT)

public:
    static constexpr int kSnackBarMs = 4000;

    explicit CoursesScreenState(QObject *parent = nullptr);
    ~CoursesScreenState() override;

    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    QVariantList courses() const;
    KeyedListModel *courseRows() const { return m_courseRows; }
    bool uploading() const { return m_uploading; }

    bool canViewManagedCourses() const { return m_canViewManaged; }
    QString managedIntroText() const;
    bool sectionOpen() const { return m_sectionOpen; }
    void setSectionOpen(bool open);
    bool loadingUsers() const { return m_loadingUsers; }
    bool hasManagedUsers() const { return !m_managedUsers.isEmpty(); }
    QString selectedUserText() const;
    QString selectedUserName() const;
    bool loadingManagedCourses() const { return m_loadingManagedCourses; }
    QVariantList managedCourses() const;
    KeyedListModel *managedCourseRows() const { return m_managedRows; }
    std::optional<std::int64_t> selectedUserId() const { return m_selectedUserId; }

    // The state of the card of this certificate (a UserCourse), made at the first call and kept
    // by this page: an action started on a card (a save dialog, a rename, a delete) runs to its end
    // and reports also when the lists are read again meanwhile and its card goes.
    // (A QObject for QML: the card's type includes this one.)
    // managed: a card of "Alle kurs" (kept apart from the own list's cards of the same id).
    Q_INVOKABLE QObject *cardFor(const QVariant &course, bool managed = false);
    CourseListCardState *cardStateFor(const QVariant &course, bool managed = false);

    // The managed users that match the search text, for the picker:
    // [{id, fullName, email, division, productGroup, chosen}].
    Q_INVOKABLE QVariantList matchingUsers(const QString &query) const;
    // A user chosen in the picker (also the one already chosen): their certificates load anew.
    Q_INVOKABLE void chooseUser(qint64 userId);

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void reloadManagedCourses();
    // Opens the file picker; a picked file asks for its course name through uploadNameRequested.
    Q_INVOKABLE void pickCourseFile();
    // Uploads the picked file under the name; an empty name sends nothing.
    Q_INVOKABLE void upload(const QString &path, const QString &courseName);

    // Reloads the own list and, for administrators, the managed users; fails when the own list
    // failed, once everything has finished.
    QCoro::Task<> refreshTask();
    QCoro::Task<> loadManagedUsers();
    QCoro::Task<> loadManagedCourses();
    QCoro::Task<> runPick();
    QCoro::Task<> runUpload(QString path, QString courseName);

    // Shown for 4 seconds in the window's snack bar.
    void showSnackBar(const QString &text);

signals:
    void coursesChanged();
    void uploadingChanged();
    void sectionOpenChanged();
    void managedChanged();
    // A file was picked: the page asks for the course name, proposing one.
    void uploadNameRequested(const QString &path, const QString &proposedName);
    void snackBarShown(const QString &text);

private:
    // Cards of certificates no longer listed go once their actions have ended.
    void dropUnlistedCards();

    std::shared_ptr<AdminApi> m_adminApi;
    std::shared_ptr<CoursesApi> m_coursesApi;
    int m_adminLevel = 0;
    bool m_canViewManaged = false;

    QList<UserCourse> m_courses;
    bool m_loading = false;
    bool m_failed = false;
    int m_ownRequest = 0;

    QList<UserProfile> m_managedUsers;
    QList<UserCourse> m_managedCourses;
    std::optional<std::int64_t> m_selectedUserId;
    bool m_loadingUsers = false;
    bool m_loadingManagedCourses = false;
    int m_managedRequest = 0;
    bool m_sectionOpen = false;
    bool m_uploading = false;

    KeyedListModel *m_courseRows = nullptr;
    KeyedListModel *m_managedRows = nullptr;
    QHash<std::int64_t, QPointer<CourseListCardState>> m_cards;
    QHash<std::int64_t, QPointer<CourseListCardState>> m_managedCards;
};

} // namespace vek
