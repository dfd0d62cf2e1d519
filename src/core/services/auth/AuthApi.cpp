#include "services/auth/AuthApi.h"

#include "json/Json.h"
#include "platform/AppFolders.h"
#include "services/jobs/KeptSaves.h"
#include "services/net/ApiClient.h"
#include "services/auth/AuthSession.h"

namespace vek {

AuthApi::AuthApi(std::shared_ptr<ApiClient> api)
    : m_api(std::move(api))
{
}

QCoro::Task<UserProfile> AuthApi::login(QString email, QString password, QString baseUrl) const
{
    return run(m_api, std::move(email), std::move(password), std::move(baseUrl));
}

QCoro::Task<UserProfile> AuthApi::run(std::shared_ptr<ApiClient> api, QString email, QString password,
                                      QString baseUrl)
{
    AuthSession::setBaseUrl(baseUrl);
    AuthSession::setPassword(password);

    const Json answer = co_await api->postForm(QStringLiteral("/auth/login"),
                                               {{QStringLiteral("username"), email},
                                                {QStringLiteral("password"), password}});
    // The token and the address it belongs to go into the session together: the profile is asked
    // of the server that issued the token, whatever changed the address meanwhile. A sign-in again
    // of the signed-in account keeps its session (its pages' requests go on with the new token);
    // another account's is a new one, and the old session's requests are never sent under it.
    AuthSession::beginSession(baseUrl, email, json::readOptionalString(answer, "access_token"));

    // A client of the session just begun (the one given may belong to the one before).
    const auto session = std::make_shared<ApiClient>();
    const Json me = co_await session->getObject(QStringLiteral("/auth/me"));
    UserProfile user = UserProfile::fromJson(me);
    AuthSession::setCurrentUser(user);
    // Saves of this account that the server never took (before a restart too) are sent now.
    KeptSaves::instance().resume(AppFolders::currentAccount());
    co_return user;
}

} // namespace vek
