#pragma once

#include "AdminArea.h"
#include "models/GuestJobInvite.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <exception>
#include <optional>

namespace vek {

class AdminUsersArea;

// The external guests: every invitation of a guest to a job, the actions on one invitation
// (stop it, delete it, make the guest a full user) and the program-wide switch that lets users
// invite guests at all.
class AdminGuestsArea : public AdminArea
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the admin page's state")
    // Every invitation, newest first, as the cards show it.
    Q_PROPERTY(QVariantList invites READ invites NOTIFY invitesChanged)
    // The running invitations that may still be stopped, newest first.
    Q_PROPERTY(QVariantList deactivatableInvites READ deactivatableInvites NOTIFY invitesChanged)
    Q_PROPERTY(bool loadingInvites READ loadingInvites NOTIFY invitesChanged)
    Q_PROPERTY(bool invitesEnabled READ invitesEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool loadingSettings READ loadingSettings NOTIFY settingsChanged)
    Q_PROPERTY(bool savingSettings READ savingSettings NOTIFY settingsChanged)

public:
    AdminGuestsArea(AdminScreenState *screen, AdminUsersArea *users);

    // The list (when none is held) and then the switch.
    void enter() override;
    void refresh() override { loadInvites(true); }

    QVariantList invites() const;
    QVariantList deactivatableInvites() const;
    const QList<GuestJobInvite> &inviteList() const { return m_invites; }
    bool loadingInvites() const { return m_loadingInvites; }
    bool isBusy(std::int64_t inviteId) const { return m_busyIds.contains(inviteId); }
    bool invitesEnabled() const { return m_invitesEnabled; }
    bool loadingSettings() const { return m_loadingSettings; }
    bool savingSettings() const { return m_savingSettings; }

    // Started and never awaited.
    Q_INVOKABLE void loadInvites(bool force = false);
    Q_INVOKABLE void loadSettings();
    // After the user confirmed the question of the view.
    Q_INVOKABLE void saveSettings(bool enabled);
    Q_INVOKABLE void grantFullAccess(qint64 inviteId);
    Q_INVOKABLE void deleteInvite(qint64 inviteId);
    // Asks nothing.
    Q_INVOKABLE void deactivate(qint64 inviteId);

    // The work itself, for tests. None of them fails.
    QCoro::Task<> loadGuestInvites(bool force = false);
    QCoro::Task<> loadGuestInviteSettings();
    QCoro::Task<> updateGuestInviteSettings(bool enabled);
    QCoro::Task<> grantGuestFullAccess(std::int64_t inviteId);
    QCoro::Task<> deactivateGuestInvite(std::int64_t inviteId);
    QCoro::Task<> deleteGuestInvite(std::int64_t inviteId);

signals:
    void invitesChanged();
    void settingsChanged();

private:
    QVariantList cards(bool deactivatableOnly) const;
    // The held invitation of that id that no action runs on; marks it busy.
    std::optional<GuestJobInvite> takeForAction(std::int64_t inviteId);
    void release(std::int64_t inviteId);
    // A failed action: the invitation is free again and the failure is told.
    void failAction(std::int64_t inviteId, const std::exception_ptr &error);

    AdminUsersArea *m_users;
    QList<GuestJobInvite> m_invites;
    bool m_loadingInvites = false;
    QSet<std::int64_t> m_busyIds;
    bool m_invitesEnabled = true;
    bool m_loadingSettings = false;
    bool m_savingSettings = false;
};

} // namespace vek
