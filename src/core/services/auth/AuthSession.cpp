#include "services/auth/AuthSession.h"

namespace vek {

AuthSession &AuthSession::instance()
{
    static AuthSession session;
    return session;
}

void AuthSession::setToken(std::optional<QString> value)
{
    instance().m_token = std::move(value);
    emit instance().changed();
}

void AuthSession::setCurrentUser(std::optional<UserProfile> value)
{
    instance().m_currentUser = std::move(value);
    emit instance().changed();
}

void AuthSession::setBaseUrl(std::optional<QString> value)
{
    instance().m_baseUrl = std::move(value);
    emit instance().changed();
}

void AuthSession::setPassword(std::optional<QString> value)
{
    instance().m_password = std::move(value);
    emit instance().changed();
}

void AuthSession::reset()
{
    auto &s = instance();
    s.m_token.reset();
    s.m_currentUser.reset();
    s.m_baseUrl.reset();
    s.m_password.reset();
    emit s.changed();
}

} // namespace vek
