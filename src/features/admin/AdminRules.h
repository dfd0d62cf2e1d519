#pragma once

// The admin page's own rules, free of any page: the areas, the rights of the signed-in user, the
// texts it builds from records, and the user editor's BU code and product-group choices.

#include "models/AiFeatureScope.h"
#include "models/GuestJobInvite.h"
#include "models/UserProfile.h"
#include "time/DateTime.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace vek::admin {

// The areas of the page, by number.
enum Area : int {
    UsersArea = 0,
    CoursesArea = 1,
    LinksArea = 2,
    AbraArea = 3,
    StatisticsArea = 4,
    NoticesArea = 5,
    SiteReportArea = 6,
    GuestsArea = 7,
    DocumentDefaultsArea = 8,
    AiArea = 9,
    InstructionsArea = 10,
};

// The labels of the area dropdown, in number order.
const QStringList &areaLabels();
bool isArea(int area);
// While the user list loads, these areas show only a progress indicator in place of the body.
bool userLoadHidesBody(int area);
// The refresh action of these areas reloads the user list.
bool refreshReloadsUsers(int area);

// The admin level of a user; none signed in and an absent level count as 0.
std::int64_t adminLevelOf(const std::optional<UserProfile> &user);
// The signed-in user's level (the session's current user).
std::int64_t signedInAdminLevel();
// Levels 1 and 2 may open the page and create, change and delete users.
bool canManageUsers(std::int64_t level);
// Only level 2 sets admin levels and stops guest invitations from the users area.
bool canAssignAdminLevels(std::int64_t level);
QString noAccessText();

// dd.MM.yyyy HH:mm of the value's own calendar fields; no zone conversion.
QString formatDateTime(const DateTime &value);
// The server value of an LBU or LPG choice: "" for a choice that begins with "Alle ".
QString adminScopeValue(const QString &choice);

// The user editor's BU code of a stored division: a key of the LBU table after trimming and
// upper-casing, "KE" as GRKE, anything else GRLU.
QString normalizeBuCode(const QString &division);
// The product-group chips of a BU code (its LBU table list; none for an unknown code).
QStringList productGroupsOf(const QString &buCode);
// The product group shown for a stored one: trimmed, or the list's first code when it is not in
// the list of the BU code.
QString productGroupFor(const QString &buCode, const QString &stored);
// Selecting (on) or deselecting a chip. The codes keep the order they were chosen in; the last
// selected code cannot be deselected.
QStringList toggledProductGroup(QStringList selected, const QString &code, bool on);
// "Bruker", "Admin 1", "Admin 2" or "Prosjektleder".
QString roleText(std::optional<std::int64_t> level);
// Whether a user matches a search text that is already trimmed and lower-cased.
bool userMatchesSearch(const UserProfile &user, const QString &search);
// "BU Code: ... | Product Group: ... | Rolle: ...".
QString userCardLine(const UserProfile &user);

// An invitation is expired when it is not active or its expiry lies before now.
bool isInviteExpired(const GuestJobInvite &invite, const DateTime &now);
// The invitations the deactivation card offers: active and expiring after now.
bool isInviteDeactivatable(const GuestJobInvite &invite, const DateTime &now);
// The guest name when it is not blank, else the guest e-mail.
QString inviteShownName(const GuestJobInvite &invite);

// The text shown for an AI scope (codes trimmed).
QString aiScopeLabel(const AiFeatureScope &scope);

} // namespace vek::admin
