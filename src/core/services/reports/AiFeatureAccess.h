#pragma once

#include <QCoroTask>

#include <memory>

namespace vek {

class ApiClient;

// The process-wide switch that asks the server whether the AI feature is on for the signed-in
// user. It caches nothing: every call asks anew.
class AiFeatureAccess
{
public:
    static AiFeatureAccess &instance();

    // GET "/ai/feature": its "enabled" when that is a truth value, false otherwise. Never fails.
    QCoro::Task<bool> isEnabled() const;

private:
    AiFeatureAccess();
    ~AiFeatureAccess();
    static QCoro::Task<bool> ask(std::shared_ptr<ApiClient> api);
    std::shared_ptr<ApiClient> m_api;
};

} // namespace vek
