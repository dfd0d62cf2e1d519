/*
 * Builds the admin page's state. It creates three API clients, each over its own ApiClient, and
 * then creates the area objects. It forwards each area's message signal to its own and maps area
 * numbers to the area that handles entry and refresh. start, setTab and refresh each check the
 * signed-in level first and do nothing without access. Courses, links, site report and
 * instructions have no handler here: choosing them only changes the selected tab, and refreshing
 * any of them except instructions reloads the user list.
 */
#include "AdminScreenState.h"

#include "AdminRules.h"
#include "services/jobs/AbraApi.h"
#include "services/admin/AdminApi.h"
#include "services/auth/AuthSession.h"
#include "services/admin/MessagesApi.h"

namespace vek {

AdminScreenState::AdminScreenState(QObject *parent)
    : QObject(parent),
      m_adminApi(std::make_shared<AdminApi>(std::make_shared<ApiClient>())),
      m_abraApi(std::make_shared<AbraApi>(std::make_shared<ApiClient>())),
      m_messagesApi(std::make_shared<MessagesApi>(std::make_shared<ApiClient>()))
{
    m_users = new AdminUsersArea(this);
    // The guests area is given the users area, and statistics is given the ABRA area, so each must
    // be created after the area it receives.
    m_guests = new AdminGuestsArea(this, m_users);
    m_ai = new AdminAiArea(this);
    adopt(m_users);
    adopt(m_guests);
    adopt(m_ai);
    setAreaHandler(admin::UsersArea, m_users);
    setAreaHandler(admin::GuestsArea, m_guests);
    setAreaHandler(admin::AiArea, m_ai);
    m_abra = new AdminAbraArea(this);
    m_statistics = new AdminStatisticsArea(this, m_abra);
    // The ABRA area learns of the statistics area only once both exist, which closes the two-way
    // link.
    m_abra->setStatistics(m_statistics);
    m_documentDefaults = new AdminDocumentDefaultsArea(this);
    m_notices = new AdminNoticesArea(this);
    for (AdminArea *area : std::initializer_list<AdminArea *>{m_abra, m_statistics, m_documentDefaults, m_notices})
        adopt(area);
    setAreaHandler(admin::AbraArea, m_abra);
    setAreaHandler(admin::StatisticsArea, m_statistics);
    setAreaHandler(admin::DocumentDefaultsArea, m_documentDefaults);
    setAreaHandler(admin::NoticesArea, m_notices);
    // showsBodySpinner depends on the users' loading flag, so a change of that flag is announced
    // as bodyChanged.
    connect(m_users, &AdminUsersArea::loadingChanged, this, &AdminScreenState::bodyChanged);
    // Rights are read from the session on every access, so a session change only needs a
    // notification.
    connect(&AuthSession::instance(), &AuthSession::changed, this, &AdminScreenState::rightsChanged);
}

AdminScreenState::~AdminScreenState() = default;

void AdminScreenState::adopt(AdminArea *area)
{
    connect(area, &AdminArea::message, this, &AdminScreenState::message);
}

void AdminScreenState::setAreaHandler(int area, AdminArea *handler)
{
    // A handler whose parent is another object is reparented here, so the page owns it, and its
    // messages are forwarded.
    if (handler && handler->parent() != this) {
        handler->setParent(this);
        adopt(handler);
    }
    // insert replaces any earlier handler for the same area number.
    m_handlers.insert(area, handler);
}

QStringList AdminScreenState::areaLabels() const
{
    return admin::areaLabels();
}

QString AdminScreenState::selectedLabel() const
{
    // value gives an empty text for an index outside the list.
    return admin::areaLabels().value(m_selectedTab);
}

bool AdminScreenState::hasAccess() const
{
    return admin::canManageUsers(admin::signedInAdminLevel());
}

QString AdminScreenState::noAccessText() const
{
    return admin::noAccessText();
}

bool AdminScreenState::canManageUsers() const
{
    return admin::canManageUsers(admin::signedInAdminLevel());
}

bool AdminScreenState::canAssignAdminLevels() const
{
    return admin::canAssignAdminLevels(admin::signedInAdminLevel());
}

bool AdminScreenState::showsBodySpinner() const
{
    return m_users->loadingUsers() && admin::userLoadHidesBody(m_selectedTab);
}

void AdminScreenState::start()
{
    if (!hasAccess())
        return;
    m_users->load();
    m_guests->loadSettings();
    // Invitations load only for level 2, the level that may stop them.
    if (canAssignAdminLevels())
        m_guests->loadInvites();
}

void AdminScreenState::setTab(int area)
{
    // An area number out of range, or a user without access, leaves the tab unchanged.
    if (!admin::isArea(area) || !hasAccess())
        return;
    // Choosing the tab already shown emits nothing but still calls the handler's enter.
    if (area != m_selectedTab) {
        m_selectedTab = area;
        emit selectedTabChanged();
        emit bodyChanged();
    }
    if (AdminArea *handler = m_handlers.value(area))
        handler->enter();
}

void AdminScreenState::refresh()
{
    if (!hasAccess())
        return;
    // This check comes before the handler map, so refreshing the users area reloads users even
    // though that area also has a handler.
    if (admin::refreshReloadsUsers(m_selectedTab)) {
        m_users->load();
        return;
    }
    if (AdminArea *handler = m_handlers.value(m_selectedTab))
        handler->refresh();
}

} // namespace vek
