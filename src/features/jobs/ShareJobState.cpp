/*
 * Backs the share-job flow and the guest-invite dialog. ShareJobState fetches the users a job can
 * be shared with and filters them by a typed query. It keeps the chosen user by id across
 * filtering and shares the job with that user. InviteGuestDialogState checks the guest's name,
 * company, e-mail and duration, then sends the invite. Each public action starts a detached
 * coroutine that holds a QPointer and swallows exceptions; the coroutine checks that pointer again
 * after every network await before touching state.
 */
#include "ShareJobState.h"

#include "Navigator.h"
#include "services/net/ApiException.h"
#include "services/jobs/JobsApi.h"
#include "text/Text.h"
#include "services/saves/PendingSaves.h"

namespace vek {

// ---- ShareJobState --------------------------------------------------------------------------------

QList<UserProfile> ShareJobState::matchingUsers(const QList<UserProfile> &users, const QString &query)
{
    // The query is trimmed and lower-cased, and an empty query returns every user. For example, "
    // Ola " becomes "ola", which matches "Ola Nordmann" or an e-mail holding "ola".
    const QString needle = text::trim(query).toLower();
    if (needle.isEmpty())
        return users;
    QList<UserProfile> matches;
    for (const UserProfile &user : users) {
        // Name and e-mail are joined by one space, so a needle that spans both, such as "nordmann
        // ola@", still matches.
        const QString haystack = (user.fullName + QLatin1Char(' ') + user.email).toLower();
        if (haystack.contains(needle))
            matches.append(user);
    }
    return matches;
}

// Keeps the old selection only if it is still among the matches, otherwise falls back to the first
// match, or to none when nothing matches. For example, selected 7 with match ids [3, 5] gives 3.
std::optional<std::int64_t> ShareJobState::keptSelection(const QList<UserProfile> &matches,
                                                         std::optional<std::int64_t> selected)
{
    if (selected) {
        for (const UserProfile &user : matches) {
            if (user.id == *selected)
                return selected;
        }
    }
    if (matches.isEmpty())
        return std::nullopt;
    return matches.first().id;
}

QString ShareJobState::userLabel(const UserProfile &user)
{
    return user.fullName + QStringLiteral(" (") + user.email + QLatin1Char(')');
}

QString ShareJobState::sharedText(const QString &fullName)
{
    return QStringLiteral("Oppdraget ble delt med ") + fullName + QLatin1Char('.');
}

ShareJobState::ShareJobState(QObject *parent)
    : QObject(parent)
{
}

void ShareJobState::setJobId(qint64 id)
{
    if (m_jobId == id)
        return;
    m_jobId = id;
    emit jobIdChanged();
}

void ShareJobState::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    refreshMatches();
}

QStringList ShareJobState::matchLabels() const
{
    QStringList labels;
    labels.reserve(m_matches.size());
    for (const UserProfile &user : m_matches)
        labels.append(userLabel(user));
    return labels;
}

int ShareJobState::selectedIndex() const
{
    // The index is -1 with no selection. After refreshMatches or select, a set id is always among
    // m_matches.
    if (!m_selectedId)
        return -1;
    for (qsizetype i = 0; i < m_matches.size(); ++i) {
        if (m_matches.at(i).id == *m_selectedId)
            return int(i);
    }
    return -1;
}

void ShareJobState::refreshMatches()
{
    m_matches = matchingUsers(m_users, m_query);
    m_selectedId = keptSelection(m_matches, m_selectedId);
    // Emitted on every refresh, even when neither the matches nor the selection changed.
    emit selectionChanged();
}

void ShareJobState::select(int matchIndex)
{
    // Out-of-range indexes, including the -1 a view may send, leave the selection untouched.
    if (matchIndex < 0 || matchIndex >= m_matches.size())
        return;
    m_selectedId = m_matches.at(matchIndex).id;
    emit selectionChanged();
}

void ShareJobState::start()
{
    // The lambda takes a QPointer, so the coroutine frame carries its own guard; any exception
    // ends here unreported.
    [](QPointer<ShareJobState> self) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->runStart();
        } catch (...) {
        }
    }(this);
}

QCoro::Task<> ShareJobState::runStart()
{
    QPointer self(this);
    bool enabled = true;
    try {
        const JobsApi api;
        // If the settings cannot be read, the guest choice is still offered.
        enabled = co_await api.fetchGuestInviteSettings();
    } catch (...) {
        // Unreadable: the guest choice is offered.
        enabled = true;
    }
    if (!self)
        co_return;
    if (m_guestInvitesEnabled != enabled) {
        m_guestInvitesEnabled = enabled;
        emit guestInvitesEnabledChanged();
    }
    // Emitted on every completed run, whether or not the flag changed.
    emit choiceReady();
}

void ShareJobState::startInternal()
{
    [](QPointer<ShareJobState> self) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->loadUsers();
        } catch (...) {
        }
    }(this);
}

QCoro::Task<> ShareJobState::loadUsers()
{
    QPointer self(this);
    // Generation counter: every call bumps m_usersLoad, and only the latest load may store its
    // result. For example, load 1 starts, then load 2; when load 1 returns, 1 != 2 and its users
    // are dropped.
    const int load = ++m_usersLoad;
    // Query, selection and list are cleared and announced before the await, so the view shows an
    // empty, loading list at once.
    m_users.clear();
    m_query.clear();
    m_selectedId.reset();
    m_usersLoading = true;
    emit usersChanged();
    refreshMatches();
    QList<UserProfile> users;
    try {
        const JobsApi api;
        users = co_await api.fetchShareableUsers(m_jobId);
    } catch (...) {
        // Shown as an empty list, without an error text.
        users.clear();
    }
    // A fetch failure lands here as an empty list with loading cleared, so it looks the same as
    // having no shareable users.
    if (!self || load != m_usersLoad)
        co_return;
    m_users = users;
    m_usersLoading = false;
    emit usersChanged();
    refreshMatches();
}

void ShareJobState::shareSelected()
{
    [](QPointer<ShareJobState> self) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->runShare();
        } catch (...) {
        }
    }(this);
}

QCoro::Task<> ShareJobState::runShare()
{
    QPointer self(this);
    if (!canShare())
        co_return;
    UserProfile user;
    for (const UserProfile &match : m_matches) {
        if (match.id == *m_selectedId)
            user = match;
    }
    QString message;
    try {
        const JobsApi api;
        const PendingSaves::Hold action = PendingSaves::action();
        // The lambda captures by reference. That is sound because start is awaited in this same
        // frame, while api, user and the hold are still alive.
        auto writing = action.start([&] { return api.shareJob(m_jobId, user.id); });
        co_await std::move(writing);
        message = sharedText(user.fullName);
    } catch (...) {
        message = vek::errorText(std::current_exception());
    }
    // An empty error text shows no snack bar.
    if (!self || message.isEmpty())
        co_return;
    if (Navigator *navigator = Navigator::of(this))
        navigator->showSnackBar(message, 4000);
}

void ShareJobState::guestInvited()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->showSnackBar(InviteGuestDialogState::invitedText(), 4000);
}

// ---- InviteGuestDialogState -----------------------------------------------------------------------

int InviteGuestDialogState::durationDays(const QString &text)
{
    bool ok = false;
    // Text that is not a whole number gives 0, which validationError rejects. For example, "14 "
    // gives 14, and "two" gives 0.
    const int days = text::trim(text).toInt(&ok, 10);
    return ok ? days : 0;
}

QString InviteGuestDialogState::validationError(const QString &name, const QString &company, const QString &email,
                                                const QString &duration)
{
    if (text::trim(name).isEmpty())
        return QStringLiteral("Legg inn navn på gjestebrukeren.");
    if (text::trim(company).isEmpty())
        return QStringLiteral("Legg inn firma.");
    const QString address = text::trim(email);
    if (address.isEmpty() || !address.contains(QLatin1Char('@')))
        return QStringLiteral("Legg inn en gyldig e-post.");
    const int days = durationDays(duration);
    // Both ends are inclusive: 1 and kMaxDays both pass.
    if (days < 1 || days > kMaxDays)
        return QStringLiteral("Varighet må være mellom 1 og 62 dager.");
    return QString();
}

InviteGuestDialogState::InviteGuestDialogState(QObject *parent)
    : QObject(parent)
{
}

void InviteGuestDialogState::setJobId(qint64 id)
{
    if (m_jobId == id)
        return;
    m_jobId = id;
    emit jobIdChanged();
}

void InviteGuestDialogState::setInviting(bool value)
{
    if (m_inviting == value)
        return;
    m_inviting = value;
    emit invitingChanged();
}

void InviteGuestDialogState::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

void InviteGuestDialogState::submit()
{
    [](QPointer<InviteGuestDialogState> self) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->runSubmit();
        } catch (...) {
        }
    }(this);
}

QCoro::Task<> InviteGuestDialogState::runSubmit()
{
    QPointer self(this);
    // m_inviting is set before the await, so a second submit during the request returns here.
    if (m_inviting)
        co_return;
    const QString problem = validationError(m_name, m_company, m_email, m_duration);
    if (!problem.isEmpty()) {
        setErrorText(problem);
        co_return;
    }
    // The trimmed values are sent, the same ones validationError checked.
    const QString name = text::trim(m_name);
    const QString company = text::trim(m_company);
    const QString email = text::trim(m_email);
    const int days = durationDays(m_duration);
    setInviting(true);
    setErrorText(QString());
    QString failure;
    bool done = false;
    try {
        const JobsApi api;
        const PendingSaves::Hold action = PendingSaves::action();
        auto writing = action.start([&] { return api.inviteGuest(m_jobId, name, company, email, days); });
        co_await std::move(writing);
        done = true;
    } catch (...) {
        failure = vek::errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (done) {
        // Shows "Inviterer..." until the dialog has closed.
        emit invited();
        co_return;
    }
    // Only a failure ends the busy state, and it shows the server's or the exception's text.
    setInviting(false);
    setErrorText(failure);
}

} // namespace vek
