#include "platform/PushNotificationsService.h"

#include "services/net/ApiClient.h"

namespace vek {

PushNotificationsService::PushNotificationsService()
    : m_api(std::make_unique<ApiClient>())
{
}

PushNotificationsService::~PushNotificationsService() = default;

PushNotificationsService &PushNotificationsService::instance()
{
    // Lives until the process ends; deliberately never destroyed so that no network object outlives
    // the application object in a static destructor.
    static auto *service = new PushNotificationsService;
    return *service;
}

QCoro::Task<> PushNotificationsService::initialize()
{
    co_return;
}

void PushNotificationsService::dispose()
{
    m_subscribed = false; // no subscription exists on this platform
}

QCoro::Task<> IosLocalAlerts::showSoloWorkActivated(QString, QString)
{
    co_return;
}

} // namespace vek
