#pragma once

#include "AdminArea.h"
#include "models/UserProfile.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

namespace vek {

// The users area: the list of every user with its search, and the editor of one user (a new one
// when none is selected). Every load selects the signed-in user's own record.
class AdminUsersArea : public AdminArea
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the admin page's state")
    Q_PROPERTY(bool loadingUsers READ loadingUsers NOTIFY loadingChanged)
    Q_PROPERTY(bool savingUser READ savingUser NOTIFY savingChanged)
    Q_PROPERTY(QVariantList filteredUsers READ filteredUsers NOTIFY usersChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY usersChanged)
    Q_PROPERTY(bool hasSelectedUser READ hasSelectedUser NOTIFY editorChanged)
    Q_PROPERTY(qint64 selectedUserId READ selectedUserIdOrNone NOTIFY editorChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY editorChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY editorChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY editorChanged)
    Q_PROPERTY(bool showPassword READ showPassword WRITE setShowPassword NOTIFY editorChanged)
    Q_PROPERTY(QStringList buCodes READ buCodes CONSTANT)
    Q_PROPERTY(QString buCode READ buCode NOTIFY editorChanged)
    Q_PROPERTY(QStringList availableProductGroups READ availableProductGroups NOTIFY editorChanged)
    Q_PROPERTY(QStringList selectedProductGroups READ selectedProductGroups NOTIFY editorChanged)
    Q_PROPERTY(QStringList adminLevelChoices READ adminLevelChoices CONSTANT)
    Q_PROPERTY(int adminLevel READ adminLevel NOTIFY editorChanged)
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY deleteQuestionChanged)

public:
    explicit AdminUsersArea(AdminScreenState *screen);

    void refresh() override { load(); }

    bool loadingUsers() const { return m_loadingUsers; }
    bool savingUser() const { return m_savingUser; }
    const QList<UserProfile> &users() const { return m_users; }
    // The users matching the search, as the cards show them.
    QVariantList filteredUsers() const;
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);

    bool hasSelectedUser() const { return m_selectedUserId.has_value(); }
    std::optional<std::int64_t> selectedUserId() const { return m_selectedUserId; }
    qint64 selectedUserIdOrNone() const { return m_selectedUserId.value_or(-1); }
    QString name() const { return m_name; }
    void setName(const QString &value);
    QString email() const { return m_email; }
    void setEmail(const QString &value);
    QString password() const { return m_password; }
    void setPassword(const QString &value);
    bool showPassword() const { return m_showPassword; }
    void setShowPassword(bool value);
    QStringList buCodes() const;
    // The BU dropdown's value.
    QString buCode() const;
    QStringList availableProductGroups() const;
    // The chosen codes in the order they were chosen; never empty.
    QStringList selectedProductGroups() const { return m_selectedProductGroups; }
    QStringList adminLevelChoices() const;
    int adminLevel() const { return int(m_adminLevel); }
    QString deleteQuestion() const { return m_deleteQuestion; }

    // Started and never awaited.
    Q_INVOKABLE void load();
    Q_INVOKABLE void save();
    // After the user confirmed the question of prepareDelete().
    Q_INVOKABLE void deleteSelected();

    Q_INVOKABLE void selectUser(qint64 id);
    Q_INVOKABLE void newUser();
    Q_INVOKABLE void chooseBuCode(const QString &code);
    Q_INVOKABLE void setProductGroupSelected(const QString &code, bool selected);
    Q_INVOKABLE void chooseAdminLevel(int level);
    // Refuses a delete without rights or without a selected user (with a message); otherwise
    // notes the user and sets deleteQuestion, and the view asks it.
    Q_INVOKABLE bool prepareDelete();

    // Puts a user in place of the listed user with its id, or at the end of the list.
    void putUser(const UserProfile &user);

    // The work itself, for tests. None of them fails; loadUsers answers whether the list was read.
    QCoro::Task<bool> loadUsers();
    QCoro::Task<> saveUser();
    QCoro::Task<> deleteUser();

signals:
    void loadingChanged();
    void savingChanged();
    void usersChanged();
    void editorChanged();
    void deleteQuestionChanged();

private:
    void fillEditor(const UserProfile &user);
    void selectOwnRecord();
    void setLoading(bool value);
    void setSaving(bool value);

    QList<UserProfile> m_users;
    bool m_loadingUsers = true;
    bool m_savingUser = false;
    QString m_searchText;
    QString m_search; // trimmed and lower-cased

    std::optional<std::int64_t> m_selectedUserId;
    QString m_name;
    QString m_email;
    QString m_password;
    bool m_showPassword = false;
    QString m_buCode;
    QStringList m_selectedProductGroups;
    std::int64_t m_adminLevel = 0;

    std::optional<std::int64_t> m_deleteUserId;
    QString m_deleteQuestion;
};

} // namespace vek
