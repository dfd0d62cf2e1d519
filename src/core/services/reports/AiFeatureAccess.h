#pragma once

#include <QCoroTask>

#include <memory>

namespace vek {

class ApiClient;

// The process-wide switch that asks the server whether the AI feature is on for the signed-in
// user. It caches nothing: every call asks anew, with a client of the session signed in at the call
// (one client for the whole process would belong to the first session only).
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
};

} // namespace vek
