/*
 * Free functions that hold the admin page's rules. They cover which area numbers exist and how
 * each area reacts to a user-list load or a refresh, the signed-in admin level and the rights it
 * grants, and the texts built from users, guest invitations and AI scopes. The BU code and
 * product-group helpers draw on the organisation code tables, so that the user editor's groups
 * stay inside the list of the chosen BU code. Apart from the constant label list, only
 * signedInAdminLevel reads anything beyond its arguments: the session's current user.
 */
#include "AdminRules.h"

#include "org/CodeTables.h"
#include "services/auth/AuthSession.h"
#include "text/Text.h"

namespace vek::admin {

const QStringList &areaLabels()
{
    // Built once, on first use. The order must follow the Area numbers, because isArea and the
    // dropdown index into this list by number.
    static const QStringList labels = {
        QStringLiteral("Brukere"),       QStringLiteral("Kurs"),           QStringLiteral("Lenker"),
        QStringLiteral("ABRA"),          QStringLiteral("Statistikk"),     QStringLiteral("Varsler"),
        QStringLiteral("Anleggsrapport"), QStringLiteral("Eksterne"),      QStringLiteral("VEK Dokumenter"),
        QStringLiteral("AI"),            QStringLiteral("Instrukser"),
    };
    return labels;
}

bool isArea(int area)
{
    // With the eleven labels, 0 to 10 pass and -1 or 11 fail.
    return area >= 0 && area < areaLabels().size();
}

bool userLoadHidesBody(int area)
{
    // These areas depend on the user list. Links, guests, document defaults, AI and instructions
    // keep their body while users load.
    switch (area) {
    case UsersArea:
    case CoursesArea:
    case AbraArea:
    case StatisticsArea:
    case NoticesArea:
    case SiteReportArea:
        return true;
    default:
        return false;
    }
}

bool refreshReloadsUsers(int area)
{
    // These four take their refresh from the user list instead of their own handler.
    // AdminScreenState::refresh checks this before it looks up a handler.
    return area == UsersArea || area == CoursesArea || area == LinksArea || area == SiteReportArea;
}

std::int64_t adminLevelOf(const std::optional<UserProfile> &user)
{
    // A missing user or a missing admin value gives 0, which no right accepts.
    return user && user->admin ? *user->admin : 0;
}

std::int64_t signedInAdminLevel()
{
    return adminLevelOf(AuthSession::currentUser());
}

bool canManageUsers(std::int64_t level)
{
    // Level 3, shown as Prosjektleder by roleText, gets no admin rights, and neither does 0.
    return level == 1 || level == 2;
}

bool canAssignAdminLevels(std::int64_t level)
{
    return level == 2;
}

QString noAccessText()
{
    return QStringLiteral("Kun Admin 1 og Admin 2 har tilgang til Admin.");
}

QString formatDateTime(const DateTime &value)
{
    // Day, month, hour and minute are padded to two digits, so day 5 becomes 05 and minute 7
    // becomes 07. The year is written as it is.
    auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
    return two(value.day()) + u'.' + two(value.month()) + u'.' + QString::number(value.year()) + u' '
           + two(value.hour()) + u':' + two(value.minute());
}

QString adminScopeValue(const QString &choice)
{
    // The prefix check is case-sensitive and needs the trailing space, so a choice beginning "alle
    // " passes through unchanged.
    return choice.startsWith(QLatin1String("Alle ")) ? QString() : choice;
}

QString normalizeBuCode(const QString &division)
{
    // The code is trimmed and upper-cased first, so " ke " matches as KE, and an LBU table key is
    // returned in upper case.
    const QString code = text::trim(division).toUpper();
    if (org::isLbuCode(code))
        return code;
    if (code == QLatin1String("KE"))
        return QStringLiteral("GRKE");
    // An empty, blank or unknown division falls back to GRLU.
    return QStringLiteral("GRLU");
}

QStringList productGroupsOf(const QString &buCode)
{
    return org::listOf(org::lbuLpgTable(), buCode);
}

QString productGroupFor(const QString &buCode, const QString &stored)
{
    const QStringList groups = productGroupsOf(buCode);
    const QString trimmed = text::trim(stored);
    // An empty group list (an unknown BU code) keeps whatever was stored, even an empty text.
    // Otherwise a stored value outside the list is replaced by the first group.
    if (groups.contains(trimmed) || groups.isEmpty())
        return trimmed;
    return groups.first();
}

QStringList toggledProductGroup(QStringList selected, const QString &code, bool on)
{
    if (on) {
        // The code is appended only when it is absent, so the list keeps the order of choosing and
        // never holds a code twice.
        if (!selected.contains(code))
            selected.append(code);
        return selected;
    }
    selected.removeAll(code);
    // If the removal leaves nothing, the code is appended again, so deselecting "A" from ["A"]
    // keeps ["A"].
    if (selected.isEmpty())
        selected.append(code);
    return selected;
}

QString roleText(std::optional<std::int64_t> level)
{
    // An absent level reads as 0 and, like any number not listed, shows as Bruker.
    switch (level.value_or(0)) {
    case 1:
        return QStringLiteral("Admin 1");
    case 2:
        return QStringLiteral("Admin 2");
    case 3:
        return QStringLiteral("Prosjektleder");
    default:
        return QStringLiteral("Bruker");
    }
}

bool userMatchesSearch(const UserProfile &user, const QString &search)
{
    if (search.isEmpty())
        return true;
    // The haystack is lower-cased here but the search is not, so a search with upper-case letters
    // never matches.
    const QString haystack = QStringList{user.fullName, user.email, user.division, user.productGroup}.join(u' ');
    return haystack.toLower().contains(search);
}

QString userCardLine(const UserProfile &user)
{
    // An empty division or product group shows as a dash.
    auto orDash = [](const QString &value) { return value.isEmpty() ? QStringLiteral("-") : value; };
    return QStringLiteral("BU Code: ") + orDash(user.division) + QStringLiteral(" | Product Group: ")
           + orDash(user.productGroup) + QStringLiteral(" | Rolle: ") + roleText(user.admin);
}

bool isInviteExpired(const GuestJobInvite &invite, const DateTime &now)
{
    // Both comparisons are strict, so an active invitation that expires exactly now is neither
    // expired nor deactivatable.
    return !invite.isActive || invite.expiresAt < now;
}

bool isInviteDeactivatable(const GuestJobInvite &invite, const DateTime &now)
{
    return invite.isActive && invite.expiresAt > now;
}

QString inviteShownName(const GuestJobInvite &invite)
{
    return text::isBlank(invite.guestName) ? invite.guestEmail : invite.guestName;
}

QString aiScopeLabel(const AiFeatureScope &scope)
{
    const QString lbu = text::trim(scope.lbu);
    const QString lpg = text::trim(scope.lpg);
    // The codes are trimmed first, so a code of only whitespace counts as empty and reads as all.
    if (lbu.isEmpty() && lpg.isEmpty())
        return QStringLiteral("Alle LBU og LPG");
    if (lbu.isEmpty())
        return QStringLiteral("Alle LBU - ") + lpg;
    if (lpg.isEmpty())
        return lbu + QStringLiteral(" - alle LPG");
    return lbu + QStringLiteral(" - ") + lpg;
}

} // namespace vek::admin
