#pragma once

#include "models/UserProfile.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace vek {

class ApiClient;

// The sign-in client: signs a user in against the server and fills the session.
class AuthApi
{
public:
    explicit AuthApi(std::shared_ptr<ApiClient> api);

    // Sets the session's address and password, posts the credentials as a form to "/auth/login",
    // keeps the answer's "access_token" as the session token, then fetches "/auth/me" as the
    // session's current user and returns it. Failures reach the caller unchanged; when "/auth/me"
    // fails the new token stays in the session and the current user stays what it was.
    QCoro::Task<UserProfile> login(QString email, QString password, QString baseUrl) const;

private:
    static QCoro::Task<UserProfile> run(std::shared_ptr<ApiClient> api, QString email, QString password,
                                        QString baseUrl);
    std::shared_ptr<ApiClient> m_api;
};

} // namespace vek
