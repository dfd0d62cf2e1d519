#include "services/reports/AiFeatureAccess.h"

#include "json/Json.h"
#include "services/auth/AuthSession.h"
#include "services/net/ApiClient.h"

namespace vek {

AiFeatureAccess::AiFeatureAccess() = default;

AiFeatureAccess::~AiFeatureAccess() = default;

AiFeatureAccess &AiFeatureAccess::instance()
{
    // Lives until the process ends; never destroyed, so that no network object outlives the
    // application object in a static destructor.
    static auto *access = new AiFeatureAccess;
    return *access;
}

QCoro::Task<bool> AiFeatureAccess::isEnabled() const
{
    const quint64 session = AuthSession::sessionId();
    if (!m_api || m_session != session) {
        m_api = std::make_shared<ApiClient>();
        m_session = session;
    }
    return ask(m_api);
}

QCoro::Task<bool> AiFeatureAccess::ask(std::shared_ptr<ApiClient> api)
{
    try {
        const Json answer = co_await api->getObject(QStringLiteral("/ai/feature"));
        const auto it = answer.find("enabled");
        co_return it != answer.end() && it->is_boolean() && it->get<bool>();
    } catch (...) {
        co_return false;
    }
}

} // namespace vek
