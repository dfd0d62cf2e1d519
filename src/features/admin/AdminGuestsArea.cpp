/*
 * Holds the admin view of guest invitations and the app-wide switch that lets users invite guests,
 * and turns the held invitations into card maps for QML. Each invokable entry point starts a
 * coroutine through detached() and returns at once. Each coroutine checks its busy state first,
 * calls the AdminApi taken from the screen, and after every await checks a QPointer to the area
 * before it touches any member. The actions on one invitation share m_busyIds: takeForAction marks
 * the id, and every later exit while the area still exists frees it through release or failAction,
 * each emitting invitesChanged so the cards' busy flag follows. Granting full access hands the new
 * user to AdminUsersArea.
 */
#include "AdminGuestsArea.h"

#include "AdminRules.h"
#include "AdminScreenState.h"
#include "AdminUsersArea.h"
#include "services/admin/AdminApi.h"
#include "services/net/ApiException.h"
#include "services/net/DetachedTask.h"
#include "services/saves/PendingSaves.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>

namespace vek {


AdminGuestsArea::AdminGuestsArea(AdminScreenState *screen, AdminUsersArea *users) : AdminArea(screen), m_users(users)
{
}

void AdminGuestsArea::enter()
{
    loadInvites(false);
    loadSettings();
}

QVariantList AdminGuestsArea::invites() const
{
    return cards(false);
}

QVariantList AdminGuestsArea::deactivatableInvites() const
{
    return cards(true);
}

QVariantList AdminGuestsArea::cards(bool deactivatableOnly) const
{
    // "now" is read once, so the deactivatable filter and each card's expired flag are judged at
    // the same instant.
    const DateTime now = DateTime::nowUtc();
    QList<GuestJobInvite> shown;
    for (const GuestJobInvite &invite : m_invites) {
        if (!deactivatableOnly || admin::isInviteDeactivatable(invite, now))
            shown.append(invite);
    }
    // Sorts newest first; stable_sort keeps the held order for equal times. For example, invites
    // created at 09:00 and 10:00 come out as 10:00, then 09:00.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const GuestJobInvite &a, const GuestJobInvite &b) { return a.createdAt > b.createdAt; });
    QVariantList out;
    for (const GuestJobInvite &invite : shown) {
        const bool expired = admin::isInviteExpired(invite, now);
        out.append(QVariantMap{
            {QStringLiteral("id"), qint64(invite.id)},
            {QStringLiteral("shownName"), admin::inviteShownName(invite)},
            {QStringLiteral("email"), invite.guestEmail},
            {QStringLiteral("company"), invite.company},
            {QStringLiteral("jobTitle"), invite.jobTitle},
            {QStringLiteral("customer"), invite.customer},
            {QStringLiteral("projectNumber"), invite.projectNumber},
            {QStringLiteral("invitedBy"), QStringLiteral("Invitert av ") + invite.invitedByName},
            {QStringLiteral("created"), QStringLiteral("Opprettet ") + admin::formatDateTime(invite.createdAt)},
            {QStringLiteral("access"), QStringLiteral("Tilgang til ") + admin::formatDateTime(invite.expiresAt)},
            {QStringLiteral("expired"), expired},
            {QStringLiteral("busy"), m_busyIds.contains(invite.id)},
        });
    }
    return out;
}

void AdminGuestsArea::loadInvites(bool force)
{
    detached(loadGuestInvites(force));
}

void AdminGuestsArea::loadSettings()
{
    detached(loadGuestInviteSettings());
}

void AdminGuestsArea::saveSettings(bool enabled)
{
    detached(updateGuestInviteSettings(enabled));
}

void AdminGuestsArea::grantFullAccess(qint64 inviteId)
{
    detached(grantGuestFullAccess(inviteId));
}

void AdminGuestsArea::deleteInvite(qint64 inviteId)
{
    detached(deleteGuestInvite(inviteId));
}

void AdminGuestsArea::deactivate(qint64 inviteId)
{
    detached(deactivateGuestInvite(inviteId));
}

std::optional<GuestJobInvite> AdminGuestsArea::takeForAction(std::int64_t inviteId)
{
    // A second click on an invitation whose action is still running does nothing, and neither does
    // an unknown id: both give nullopt.
    if (m_busyIds.contains(inviteId))
        return std::nullopt;
    for (const GuestJobInvite &invite : m_invites) {
        if (invite.id == inviteId) {
            m_busyIds.insert(inviteId);
            emit invitesChanged();
            // Returns a copy, so the caller still has the invitation after m_invites drops or
            // replaces it.
            return invite;
        }
    }
    return std::nullopt;
}

void AdminGuestsArea::release(std::int64_t inviteId)
{
    // Emits even when the id was not marked, so the view always re-reads the busy flags.
    m_busyIds.remove(inviteId);
    emit invitesChanged();
}

void AdminGuestsArea::failAction(std::int64_t inviteId, const std::exception_ptr &error)
{
    release(inviteId);
    emit message(errorText(error));
}

QCoro::Task<> AdminGuestsArea::loadGuestInvites(bool force)
{
    QPointer self(this);
    // A running load wins. Without force, a held non-empty list is kept, so enter() fetches only
    // while nothing is held.
    if (m_loadingInvites || (!m_invites.isEmpty() && !force))
        co_return;
    m_loadingInvites = true;
    emit invitesChanged();
    const std::shared_ptr<AdminApi> api = screen()->adminApi();
    std::optional<QList<GuestJobInvite>> invites;
    // The failure is swallowed here and reported below with a fixed text, not the error's own
    // message.
    try {
        invites = co_await api->fetchGuestInvites();
    } catch (...) {
    }
    // The area may have been destroyed during the await; touching members after that would use a
    // dead object.
    if (!self)
        co_return;
    m_loadingInvites = false;
    // On failure the old list stays, but invitesChanged is still emitted so loadingInvites turns
    // false in the view.
    if (invites)
        m_invites = std::move(*invites);
    emit invitesChanged();
    if (!invites)
        emit message(QStringLiteral("Kunne ikke hente eksterne brukere akkurat nå."));
}

QCoro::Task<> AdminGuestsArea::loadGuestInviteSettings()
{
    QPointer self(this);
    m_loadingSettings = true;
    emit settingsChanged();
    const std::shared_ptr<AdminApi> api = screen()->adminApi();
    std::optional<bool> enabled;
    try {
        enabled = co_await api->fetchGuestInviteSettings();
    } catch (...) {
    }
    if (!self)
        co_return;
    m_loadingSettings = false;
    if (enabled)
        m_invitesEnabled = *enabled;
    emit settingsChanged();
    if (!enabled)
        emit message(QStringLiteral("Kunne ikke hente innstilling for eksterne invitasjoner."));
}

QCoro::Task<> AdminGuestsArea::updateGuestInviteSettings(bool enabled)
{
    QPointer self(this);
    // A second save while one runs is dropped, not queued.
    if (m_savingSettings)
        co_return;
    m_savingSettings = true;
    emit settingsChanged();
    const std::shared_ptr<AdminApi> api = screen()->adminApi();
    std::optional<bool> stored;
    std::exception_ptr error;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] { return api->updateGuestInviteSettings(enabled); });
        stored = co_await std::move(writing);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    m_savingSettings = false;
    // The switch takes the value the server answered, not the one asked for, and the message below
    // follows that answer.
    if (stored)
        m_invitesEnabled = *stored;
    emit settingsChanged();
    if (!stored)
        emit message(errorText(error));
    else if (*stored)
        emit message(QStringLiteral("Invitering av eksterne er aktivert for appen."));
    else
        emit message(QStringLiteral("Invitering av eksterne er deaktivert for appen."));
}

QCoro::Task<> AdminGuestsArea::grantGuestFullAccess(std::int64_t inviteId)
{
    QPointer self(this);
    // The copy is read after removeIf below has taken the invitation out of m_invites.
    const std::optional<GuestJobInvite> invite = takeForAction(inviteId);
    if (!invite)
        co_return;
    const std::shared_ptr<AdminApi> api = screen()->adminApi();
    std::optional<UserProfile> user;
    bool granted = false;
    std::exception_ptr error;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] { return api->grantGuestFullAccess(inviteId); });
        user = co_await std::move(writing);
        granted = true;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (!granted) {
        failAction(inviteId, error);
        co_return;
    }
    // Every invitation of that guest goes: the guest is a user like any other now.
    m_invites.removeIf([&](const GuestJobInvite &held) { return held.guestUserId == invite->guestUserId; });
    // The id is no longer held, but release still clears its busy mark and refreshes the cards.
    release(inviteId);
    const QString name = admin::inviteShownName(*invite);
    if (user) {
        m_users->putUser(*user);
        emit message(name + QStringLiteral(" har fått full tilgang som bruker."));
        co_return;
    }
    // Granted; the answer named no user. The list is read again for the user as the server now
    // keeps it (never one made up from the invitation); a user it does not show is told.
    const bool read = co_await m_users->loadUsers();
    if (!self)
        co_return;
    // A failed read also gives the "not found in the user list" text, because listed is false.
    const bool listed = read && std::any_of(m_users->users().cbegin(), m_users->users().cend(),
                                            [&](const UserProfile &listedUser) {
                                                return listedUser.id == invite->guestUserId;
                                            });
    emit message(listed ? name + QStringLiteral(" har fått full tilgang som bruker.")
                        : name + QStringLiteral(" har fått full tilgang som bruker, men ble ikke funnet i brukerlisten."));
}

QCoro::Task<> AdminGuestsArea::deactivateGuestInvite(std::int64_t inviteId)
{
    QPointer self(this);
    if (!takeForAction(inviteId))
        co_return;
    const std::shared_ptr<AdminApi> api = screen()->adminApi();
    std::optional<GuestJobInvite> changed;
    bool ended = false;
    std::exception_ptr error;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] { return api->deactivateGuestInvite(inviteId); });
        changed = co_await std::move(writing);
        ended = true;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    // The !changed test makes only the first held match count.
    for (const GuestJobInvite &held : std::as_const(m_invites)) {
        if (ended && !changed && held.id == inviteId) {
            // Ended; the answer named no invitation: the one held, no longer active.
            changed = held;
            changed->isActive = false;
        }
    }
    // Ended, but the invitation is no longer held: a default value stands in so no failure is
    // reported, and the replace loop below then matches nothing.
    if (ended && !changed)
        changed = GuestJobInvite{};
    if (!changed) {
        failAction(inviteId, error);
        co_return;
    }
    for (GuestJobInvite &held : m_invites) {
        if (held.id == inviteId)
            held = *changed;
    }
    release(inviteId);
    emit message(QStringLiteral("Ekstern tilgang ble deaktivert."));
}

QCoro::Task<> AdminGuestsArea::deleteGuestInvite(std::int64_t inviteId)
{
    QPointer self(this);
    if (!takeForAction(inviteId))
        co_return;
    const std::shared_ptr<AdminApi> api = screen()->adminApi();
    std::exception_ptr error;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] { return api->deleteGuestInvite(inviteId); });
        co_await std::move(writing);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    // A delete gives no value, so success is the absence of a caught exception.
    if (error) {
        failAction(inviteId, error);
        co_return;
    }
    m_invites.removeIf([&](const GuestJobInvite &held) { return held.id == inviteId; });
    release(inviteId);
    emit message(QStringLiteral("Ekstern bruker ble slettet."));
}

} // namespace vek
