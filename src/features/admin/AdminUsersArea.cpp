/*
 * Keeps the admin users area's list and its one-user editor, and runs load, save and delete as
 * detached coroutines through the screen's AdminApi. Setters change a field and emit editorChanged
 * only on a real change. A successful save or delete reloads the list, and every load ends by
 * filling the editor with the signed-in user's own record. A delete takes two calls: prepareDelete
 * notes the user and the question, and deleteSelected then sends it.
 */
#include "AdminUsersArea.h"

#include "AdminRules.h"
#include "AdminScreenState.h"
#include "org/CodeTables.h"
#include "services/admin/AdminApi.h"
#include "services/net/ApiException.h"
#include "services/auth/AuthSession.h"
#include "services/net/DetachedTask.h"
#include "text/Text.h"
#include "services/saves/PendingSaves.h"

#include <QPointer>
#include <QVariantMap>

namespace vek {

namespace {
// The editor's defaults for a new user, used by the constructor and by newUser alike.
const QString kNewUserBuCode = QStringLiteral("GRLU");
const QString kNewUserProductGroup = QStringLiteral("4102");
} // namespace

AdminUsersArea::AdminUsersArea(AdminScreenState *screen)
    : AdminArea(screen), m_buCode(kNewUserBuCode), m_selectedProductGroups{kNewUserProductGroup}
{
}

// Each map carries the keys the cards read; the id goes as qint64 so the view gets a plain number.
QVariantList AdminUsersArea::filteredUsers() const
{
    QVariantList out;
    for (const UserProfile &user : m_users) {
        if (!admin::userMatchesSearch(user, m_search))
            continue;
        out.append(QVariantMap{{QStringLiteral("id"), qint64(user.id)},
                               {QStringLiteral("fullName"), user.fullName},
                               {QStringLiteral("email"), user.email},
                               {QStringLiteral("line"), admin::userCardLine(user)}});
    }
    return out;
}

void AdminUsersArea::setSearchText(const QString &text)
{
    // The raw text decides whether anything changed, while the trimmed, lower-cased copy in
    // m_search is what the matching uses.
    if (text == m_searchText)
        return;
    m_searchText = text;
    m_search = text::trim(text).toLower();
    emit usersChanged();
}

void AdminUsersArea::setName(const QString &value)
{
    if (value == m_name)
        return;
    m_name = value;
    emit editorChanged();
}

void AdminUsersArea::setEmail(const QString &value)
{
    if (value == m_email)
        return;
    m_email = value;
    emit editorChanged();
}

void AdminUsersArea::setPassword(const QString &value)
{
    if (value == m_password)
        return;
    m_password = value;
    emit editorChanged();
}

void AdminUsersArea::setShowPassword(bool value)
{
    if (value == m_showPassword)
        return;
    m_showPassword = value;
    emit editorChanged();
}

// The BU choices are the keys of the LBU table, read anew on each call.
QStringList AdminUsersArea::buCodes() const
{
    return org::keysOf(org::lbuLpgTable());
}

QString AdminUsersArea::buCode() const
{
    // m_buCode can hold an unnormalized code from chooseBuCode, so the dropdown always gets the
    // normalized form.
    return admin::normalizeBuCode(m_buCode);
}

QStringList AdminUsersArea::availableProductGroups() const
{
    return admin::productGroupsOf(buCode());
}

QStringList AdminUsersArea::adminLevelChoices() const
{
    // Index equals level: entry 0 is level 0 up to entry 3 for level 3, matching what
    // chooseAdminLevel stores.
    return {admin::roleText(0), admin::roleText(1), admin::roleText(2), admin::roleText(3)};
}

void AdminUsersArea::load()
{
    // The Task<bool> from loadUsers is wrapped in a Task<> that awaits it and drops the answer
    // before it is handed to detached.
    detached([](QCoro::Task<bool> loading) -> QCoro::Task<> { co_await std::move(loading); }(loadUsers()));
}

void AdminUsersArea::save()
{
    detached(saveUser());
}

void AdminUsersArea::deleteSelected()
{
    detached(deleteUser());
}

void AdminUsersArea::selectUser(qint64 id)
{
    // An id not in the list leaves the editor unchanged.
    for (const UserProfile &user : m_users) {
        if (user.id == id) {
            fillEditor(user);
            return;
        }
    }
}

void AdminUsersArea::fillEditor(const UserProfile &user)
{
    const QString bu = admin::normalizeBuCode(user.division);
    m_selectedUserId = user.id;
    m_name = user.fullName;
    m_email = user.email;
    // The password field is never filled from a stored user; it is always cleared.
    m_password.clear();
    m_buCode = bu;
    // Only one product group is selected, the one productGroupFor picks for the normalized BU, and
    // a missing admin level reads as 0.
    m_selectedProductGroups = {admin::productGroupFor(bu, user.productGroup)};
    m_adminLevel = user.admin.value_or(0);
    emit editorChanged();
}

void AdminUsersArea::newUser()
{
    m_selectedUserId.reset();
    m_name.clear();
    m_email.clear();
    m_password.clear();
    m_buCode = kNewUserBuCode;
    m_selectedProductGroups = {kNewUserProductGroup};
    m_adminLevel = 0;
    emit editorChanged();
}

void AdminUsersArea::chooseBuCode(const QString &code)
{
    if (code.isEmpty())
        return;
    // The code is stored as given, but its groups are looked up through the normalized code; the
    // first offered group becomes the only selection, or none when the BU offers no groups.
    m_buCode = code;
    const QStringList groups = admin::productGroupsOf(admin::normalizeBuCode(code));
    m_selectedProductGroups = groups.isEmpty() ? QStringList() : QStringList{groups.first()};
    emit editorChanged();
}

void AdminUsersArea::setProductGroupSelected(const QString &code, bool selected)
{
    m_selectedProductGroups = admin::toggledProductGroup(m_selectedProductGroups, code, selected);
    emit editorChanged();
}

void AdminUsersArea::chooseAdminLevel(int level)
{
    // Ignored unless the signed-in admin level may assign levels.
    if (!admin::canAssignAdminLevels(admin::signedInAdminLevel()))
        return;
    m_adminLevel = level;
    emit editorChanged();
}

bool AdminUsersArea::prepareDelete()
{
    if (!admin::canManageUsers(admin::signedInAdminLevel())) {
        emit message(QStringLiteral("Kun Admin 1 og Admin 2 kan slette brukere."));
        return false;
    }
    if (!m_selectedUserId) {
        emit message(QStringLiteral("Velg en bruker som skal slettes."));
        return false;
    }
    // Used when the selected id is no longer in the list.
    QString who = QStringLiteral("denne brukeren");
    for (const UserProfile &user : m_users) {
        if (user.id == *m_selectedUserId) {
            who = user.fullName;
            break;
        }
    }
    // The id is copied aside so deleteUser deletes this user even if the selection changes before
    // the confirmation.
    m_deleteUserId = m_selectedUserId;
    m_deleteQuestion = QStringLiteral("Vil du slette ") + who + u'?';
    emit deleteQuestionChanged();
    return true;
}

void AdminUsersArea::putUser(const UserProfile &user)
{
    bool placed = false;
    // No break: every listed entry with this id is replaced.
    for (UserProfile &listed : m_users) {
        if (listed.id == user.id) {
            listed = user;
            placed = true;
        }
    }
    if (!placed)
        m_users.append(user);
    emit usersChanged();
}

void AdminUsersArea::selectOwnRecord()
{
    // Without a signed-in user the editor stays as it is.
    const std::optional<UserProfile> &me = AuthSession::currentUser();
    if (!me)
        return;
    for (const UserProfile &user : m_users) {
        // The letter case of the address counts.
        if (user.email == me->email) {
            fillEditor(user);
            return;
        }
    }
}

void AdminUsersArea::setLoading(bool value)
{
    if (value == m_loadingUsers)
        return;
    m_loadingUsers = value;
    emit loadingChanged();
}

void AdminUsersArea::setSaving(bool value)
{
    if (value == m_savingUser)
        return;
    m_savingUser = value;
    emit savingChanged();
}

QCoro::Task<bool> AdminUsersArea::loadUsers()
{
    // The guard tells whether this area still exists after each await; every use of members after
    // an await checks it first.
    QPointer self(this);
    setLoading(true);
    const std::shared_ptr<AdminApi> api = screen()->adminApi();
    std::optional<QList<UserProfile>> users;
    // Any failure is swallowed, leaving users empty, which the message below reports.
    try {
        users = co_await api->fetchUsers();
    } catch (...) {
    }
    // If the area is gone, nothing is touched, not even the loading flag.
    if (!self)
        co_return false;
    setLoading(false);
    if (!users) {
        emit message(QStringLiteral("Kunne ikke hente brukere akkurat nå."));
        co_return false;
    }
    m_users = std::move(*users);
    emit usersChanged();
    // After the list is replaced the editor jumps to the signed-in user's record; with no match it
    // keeps what it showed.
    selectOwnRecord();
    co_return true;
}

QCoro::Task<> AdminUsersArea::saveUser()
{
    QPointer self(this);
    // The rights check comes before the busy check, so a user without rights always gets the
    // message.
    if (!admin::canManageUsers(admin::signedInAdminLevel())) {
        emit message(QStringLiteral("Kun Admin 1 og Admin 2 kan opprette eller endre brukere."));
        co_return;
    }
    if (m_savingUser)
        co_return;
    const QString name = text::trim(m_name);
    const QString email = text::trim(m_email);
    const QString password = text::trim(m_password);
    const std::optional<std::int64_t> id = m_selectedUserId;
    // A new user needs a password; an existing user may leave it blank to send none.
    if (name.isEmpty() || email.isEmpty() || (!id && password.isEmpty())) {
        emit message(QStringLiteral("Fyll ut navn, e-post og passord."));
        co_return;
    }
    setSaving(true);
    // Only the earliest chosen code that is still selected is stored.
    const QString productGroup = m_selectedProductGroups.value(0);
    const QString division = m_buCode;
    const std::int64_t level = m_adminLevel;
    const std::shared_ptr<AdminApi> api = screen()->adminApi();
    const QString fallback = QStringLiteral("Kunne ikke lagre bruker.");
    std::optional<QString> failure;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        if (id) {
            // A blank password is sent as absent when updating.
            const std::optional<QString> newPassword = password.isEmpty() ? std::nullopt : std::optional(password);
            auto writing = action.start([&] {
                return api->updateUser(*id, name, email, newPassword, division, productGroup, level);
            });
            co_await std::move(writing);
        } else {
            auto writing = action.start([&] {
                return api->createUser(name, email, password, division, productGroup, level);
            });
            co_await std::move(writing);
        }
    } catch (const ApiException &error) {
        const QString text = text::trim(error.message());
        failure = text.isEmpty() ? fallback : text;
    } catch (...) {
        failure = fallback;
    }
    if (!self)
        co_return;
    // On failure the editor keeps its fields for another try.
    if (failure) {
        emit message(*failure);
        setSaving(false);
        co_return;
    }
    // The saving flag stays set through the reload, so a second save is refused until the list is
    // back; the reload also moves the editor to the signed-in user's own record.
    co_await loadUsers();
    if (!self)
        co_return;
    emit message(QStringLiteral("Bruker lagret."));
    setSaving(false);
}

QCoro::Task<> AdminUsersArea::deleteUser()
{
    QPointer self(this);
    // Without a prepared id, as after a finished delete, nothing is sent.
    if (m_savingUser || !m_deleteUserId)
        co_return;
    const std::int64_t id = *m_deleteUserId;
    // Cleared before sending, so another deleteSelected needs a new prepareDelete.
    m_deleteUserId.reset();
    setSaving(true);
    const std::shared_ptr<AdminApi> api = screen()->adminApi();
    bool deleted = false;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] { return api->deleteUser(id); });
        co_await std::move(writing);
        deleted = true;
    } catch (...) {
    }
    if (!self)
        co_return;
    if (!deleted) {
        emit message(QStringLiteral("Kunne ikke slette bruker."));
        setSaving(false);
        co_return;
    }
    // The list is reloaded before newUser so the cleared editor, not the own record that loadUsers
    // selects, is what remains.
    co_await loadUsers();
    if (!self)
        co_return;
    newUser();
    emit message(QStringLiteral("Bruker slettet."));
    setSaving(false);
}

} // namespace vek
