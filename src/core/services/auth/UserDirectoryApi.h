#pragma once

#include "models/UserProfile.h"
#include "services/net/ApiClient.h"

#include <QCoroTask>
#include <QList>

#include <cstdint>
#include <memory>
#include <optional>

namespace vek {

// The users that the signed-in user may pick (solo-work contacts, report recipients).
class UserDirectoryApi
{
public:
    explicit UserDirectoryApi(std::shared_ptr<ApiClient> api = std::make_shared<ApiClient>());

    // In the server's order; entries that are not objects are skipped, a broken profile fails all.
    QCoro::Task<QList<UserProfile>> fetchDirectory(std::optional<std::int64_t> jobId = std::nullopt) const;

private:
    std::shared_ptr<ApiClient> m_api;
};

} // namespace vek
