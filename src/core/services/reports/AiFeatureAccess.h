#pragma once

#include <QCoroTask>
#include <QtGlobal>

#include <memory>

namespace vek {

class ApiClient;

// The process-wide switch that asks the server whether the AI feature is on for the signed-in
// user. It caches no answer: every call asks anew. The calls of one session share one client (and
// so one connection manager, however many buttons ask); a call in another session makes that
// session's (one client for the whole process would belong to the first session only).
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

    mutable std::shared_ptr<ApiClient> m_api;
    mutable quint64 m_session = 0;
};

} // namespace vek
