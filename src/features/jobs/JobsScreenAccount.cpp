/*
 * Drawer and avatar values read from AuthSession, with placeholder texts when there is no user or
 * a field is empty. Also runs the password change as one PendingSaves action and handles signing
 * out. Sign-out waits for pending saves to settle, then clears the token, user and password, and
 * goes to the login route only if this page is still current.
 */
#include "JobsScreenState.h"

#include "JobListRules.h"
#include "Navigator.h"
#include "platform/PushNotificationsService.h"
#include "services/auth/AuthSession.h"
#include "services/net/DetachedTask.h"
#include "text/Text.h"
#include "services/saves/PendingSaves.h"

// The signed-in user's side of the job list: the drawer's user data, the password change and
// signing out.

namespace vek {

// ---- Drawer, password and sign-out --------------------------------------------------------------

QString JobsScreenState::avatarLabel() const
{
    const auto &user = AuthSession::currentUser();
    return joblist::avatarLabel(user ? user->email : QString(), user ? user->fullName : QString());
}

// This falls back to the e-mail, and that falls back to "-". With no user, the drawer initials
// therefore come out as "RV".
QString JobsScreenState::drawerName() const
{
    const auto &user = AuthSession::currentUser();
    const QString name = user ? text::trim(user->fullName) : QString();
    return name.isEmpty() ? drawerEmail() : name;
}

QString JobsScreenState::drawerInitials() const
{
    return joblist::drawerInitials(drawerName());
}

// A guest account shows the guest text whatever its admin level.
QString JobsScreenState::drawerRole() const
{
    const auto &user = AuthSession::currentUser();
    if (user && user->isGuest)
        return QStringLiteral("Gjestebruker");
    return joblist::roleText(user ? user->admin : std::nullopt);
}

QString JobsScreenState::drawerEmail() const
{
    const auto &user = AuthSession::currentUser();
    return user ? user->email : QStringLiteral("-");
}

QString JobsScreenState::drawerBuCode() const
{
    const auto &user = AuthSession::currentUser();
    return user && !user->division.isEmpty() ? user->division : QStringLiteral("-");
}

QString JobsScreenState::drawerProductGroup() const
{
    const auto &user = AuthSession::currentUser();
    return user && !user->productGroup.isEmpty() ? user->productGroup : QStringLiteral("Ikke satt");
}

// Only the length is exposed: an eight-character password shows as eight asterisks.
QString JobsScreenState::maskedPassword() const
{
    const auto &password = AuthSession::password();
    if (!password || password->isEmpty())
        return QStringLiteral("-");
    return QString(password->length(), QLatin1Char('*'));
}

// These are the same levels that roleText names "Administrator".
bool JobsScreenState::canOpenAdmin() const
{
    const auto &user = AuthSession::currentUser();
    return user && (user->admin == 1 || user->admin == 2);
}

QStringList JobsScreenState::passwordFieldErrors(const QString &current, const QString &newPassword,
                                                 const QString &confirmation)
{
    return joblist::passwordFieldErrors(current, newPassword, confirmation);
}

void JobsScreenState::setChangingPassword(bool value)
{
    if (m_changingPassword == value)
        return;
    m_changingPassword = value;
    emit changingPasswordChanged();
}

void JobsScreenState::setPasswordError(const QString &text)
{
    if (m_passwordError == text)
        return;
    m_passwordError = text;
    emit passwordErrorChanged();
}

void JobsScreenState::clearPasswordError()
{
    setPasswordError(QString());
}

void JobsScreenState::changePassword(const QString &current, const QString &newPassword)
{
    // self is a parameter of the coroutine lambda, not a capture, because parameters are copied
    // into the coroutine frame while captures live in the temporary closure. A page destroyed
    // before the task runs makes it do nothing.
    detached([](QPointer<JobsScreenState> self, QString current, QString newPassword) -> QCoro::Task<> {
        if (self)
            co_await self->runChangePassword(current, newPassword);
    }(this, current, newPassword));
}

QCoro::Task<bool> JobsScreenState::runChangePassword(QString current, QString newPassword)
{
    QPointer self(this);
    // A second call while one is running returns false and leaves the shown error untouched.
    if (m_changingPassword)
        co_return false;
    // The server's change and the remembered password's update are one action.
    PendingSaves::Hold action = PendingSaves::action();
    setChangingPassword(true);
    setPasswordError(QString());
    auto writing = action.start([&] { return jobsio::changePassword(m_apiClient, current, newPassword); });
    const jobsio::PasswordChange change = co_await std::move(writing);
    // The hold is released before the self check, so the action ends even if the page is gone.
    action.release();
    if (!self)
        co_return change.accepted;
    setChangingPassword(false);
    if (!change.accepted) {
        setPasswordError(change.problem);
        co_return false;
    }
    emit passwordChangeSucceeded();
    // change.stored separates a change the server accepted and that was also remembered locally
    // from one the server accepted that was not.
    showSnackBar(change.stored ? passwordChangedText() : passwordStoreFailedText());
    co_return true;
}

void JobsScreenState::logout()
{
    if (m_leaving)
        return;
    m_leaving = true;
    emit leavingChanged();
    // With nothing pending, sign-out is immediate. Otherwise it waits for the saves to settle,
    // bounded by kQuitBound.
    if (PendingSaves::instance().count() == 0) {
        // The page is recorded before any waiting, so afterwards endSession can tell whether this
        // page is still the current one.
        endSession(OwnPage(this));
        return;
    }
    detached([](QPointer<JobsScreenState> self, OwnPage page) -> QCoro::Task<> {
        co_await PendingSaves::settleAll(PendingSaves::kQuitBound);
        if (self)
            self->endSession(page);
    }(this, OwnPage(this)));
}

void JobsScreenState::endSession(const OwnPage &page)
{
    // The push-notification initialize call is started and not awaited, before the credentials are
    // cleared.
    detached(PushNotificationsService::instance().initialize());
    // The server address stays for the next sign-in.
    AuthSession::setToken(std::nullopt);
    AuthSession::setCurrentUser(std::nullopt);
    AuthSession::setPassword(std::nullopt);
    // If another page is on top, the credentials are still cleared but there is no navigation.
    if (Navigator *navigator = page.navigatorIfCurrent())
        navigator->replaceNamed(QStringLiteral("/login"));
}

void JobsScreenState::openAdmin()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->openNamed(QStringLiteral("/admin"));
}

} // namespace vek
