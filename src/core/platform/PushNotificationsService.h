#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

namespace vek {

class ApiClient;

// Push messages do not exist on the desktop: the service keeps its flags and never subscribes.
class PushNotificationsService
{
public:
    static PushNotificationsService &instance();

    QCoro::Task<> initialize();
    void dispose();

    bool initialized() const { return m_initialized; }
    bool subscribed() const { return m_subscribed; }

private:
    PushNotificationsService();
    ~PushNotificationsService();
    std::unique_ptr<ApiClient> m_api;
    bool m_initialized = false;
    bool m_subscribed = false;
};

// The local alert shown when solo-work monitoring is switched on: nothing to show on the desktop.
struct IosLocalAlerts
{
    static QCoro::Task<> showSoloWorkActivated(QString contactName, QString checklistName);
};

} // namespace vek
