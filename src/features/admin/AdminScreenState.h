#pragma once

#include "AdminAbraArea.h"
#include "AdminAiArea.h"
#include "AdminDocumentDefaultsArea.h"
#include "AdminGuestsArea.h"
#include "AdminNoticesArea.h"
#include "AdminStatisticsArea.h"
#include "AdminUsersArea.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace vek {

class AbraApi;
class AdminApi;
class MessagesApi;

// The state of the admin page: the chosen area, the page's refresh action, the rights of the
// signed-in user and the areas themselves. Every area lives as long as the page; the embedded tabs
// (courses, links, site-report access, instructions) are contents of their own and take nothing
// from here.
class AdminScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList areaLabels READ areaLabels CONSTANT)
    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY selectedTabChanged)
    Q_PROPERTY(bool hasAccess READ hasAccess NOTIFY rightsChanged)
    Q_PROPERTY(QString noAccessText READ noAccessText CONSTANT)
    Q_PROPERTY(bool canManageUsers READ canManageUsers NOTIFY rightsChanged)
    Q_PROPERTY(bool canAssignAdminLevels READ canAssignAdminLevels NOTIFY rightsChanged)
    Q_PROPERTY(bool showsBodySpinner READ showsBodySpinner NOTIFY bodyChanged)
    Q_PROPERTY(vek::AdminUsersArea *users READ users CONSTANT)
    Q_PROPERTY(vek::AdminGuestsArea *guests READ guests CONSTANT)
    Q_PROPERTY(vek::AdminAiArea *ai READ ai CONSTANT)
    Q_PROPERTY(vek::AdminAbraArea *abra READ abra CONSTANT)
    Q_PROPERTY(vek::AdminStatisticsArea *statistics READ statistics CONSTANT)
    Q_PROPERTY(vek::AdminDocumentDefaultsArea *documentDefaults READ documentDefaults CONSTANT)
    Q_PROPERTY(vek::AdminNoticesArea *notices READ notices CONSTANT)

public:
    explicit AdminScreenState(QObject *parent = nullptr);
    ~AdminScreenState() override;

    QStringList areaLabels() const;
    int selectedTab() const { return m_selectedTab; }
    QString selectedLabel() const;
    // Only admin levels 1 and 2 use the page; for anybody else it starts no load.
    bool hasAccess() const;
    QString noAccessText() const;
    bool canManageUsers() const;
    bool canAssignAdminLevels() const;
    // While the user list loads, some areas show only a progress indicator.
    bool showsBodySpinner() const;

    AdminUsersArea *users() const { return m_users; }
    AdminGuestsArea *guests() const { return m_guests; }
    AdminAiArea *ai() const { return m_ai; }
    AdminAbraArea *abra() const { return m_abra; }
    AdminStatisticsArea *statistics() const { return m_statistics; }
    AdminDocumentDefaultsArea *documentDefaults() const { return m_documentDefaults; }
    AdminNoticesArea *notices() const { return m_notices; }

    // The page's clients, each over its own REST client, made with the page.
    const std::shared_ptr<AdminApi> &adminApi() const { return m_adminApi; }
    const std::shared_ptr<AbraApi> &abraApi() const { return m_abraApi; }
    const std::shared_ptr<MessagesApi> &messagesApi() const { return m_messagesApi; }

    // The area that handles entry and refresh of an area number (one area may handle several).
    void setAreaHandler(int area, AdminArea *handler);

    // The first loads, once the page is there: the users, the guest switch and, for level 2, the
    // guest invitations. Nothing without access.
    Q_INVOKABLE void start();
    // Shows an area and starts its entry load.
    Q_INVOKABLE void setTab(int area);
    // The refresh action: the load of the shown area.
    Q_INVOKABLE void refresh();

signals:
    void selectedTabChanged();
    void rightsChanged();
    void bodyChanged();
    // A snack bar of the page, from any area.
    void message(const QString &text);

private:
    void adopt(AdminArea *area);

    std::shared_ptr<AdminApi> m_adminApi;
    std::shared_ptr<AbraApi> m_abraApi;
    std::shared_ptr<MessagesApi> m_messagesApi;
    int m_selectedTab = 0;
    QHash<int, AdminArea *> m_handlers;
    AdminUsersArea *m_users = nullptr;
    AdminGuestsArea *m_guests = nullptr;
    AdminAiArea *m_ai = nullptr;
    AdminAbraArea *m_abra = nullptr;
    AdminStatisticsArea *m_statistics = nullptr;
    AdminDocumentDefaultsArea *m_documentDefaults = nullptr;
    AdminNoticesArea *m_notices = nullptr;
};

} // namespace vek
