/*
 * Fetches the user directory as a list of UserProfile values, optionally narrowed to one job; the
 * request is started right away and readProfiles awaits it.
 */
#include "services/auth/UserDirectoryApi.h"

namespace vek {

namespace {

QCoro::Task<QList<UserProfile>> readProfiles(QCoro::Task<Json> request)
{
    const Json list = co_await std::move(request);
    QList<UserProfile> users;
    for (const Json &entry : list) {
        if (entry.is_object())
            users.append(UserProfile::fromJson(entry));
    }
    co_return users;
}

} // namespace

UserDirectoryApi::UserDirectoryApi(std::shared_ptr<ApiClient> api)
    : m_api(std::move(api))
{
}

QCoro::Task<QList<UserProfile>> UserDirectoryApi::fetchDirectory(std::optional<std::int64_t> jobId) const
{
    QString path = QStringLiteral("/users/directory");
    // For job 42 the path becomes "/users/directory?job_id=42"; without a job the whole directory
    // is asked for.
    if (jobId)
        path += QStringLiteral("?job_id=%1").arg(*jobId);
    return readProfiles(m_api->getList(path));
}

} // namespace vek
