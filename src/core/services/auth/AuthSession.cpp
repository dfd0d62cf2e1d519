/*
 * Holds the process-wide session and resolves which session a request belongs to. Session ids come
 * from a counter that only grows, so an ended session's id never comes back, and a binding holding
 * it fails credentialsOf from then on. Each setter emits changed after updating.
 */
#include "services/auth/AuthSession.h"

#include "services/saves/PendingSaves.h"
#include "text/Text.h"

namespace vek {

AuthSession &AuthSession::instance()
{
    static AuthSession session;
    return session;
}

void AuthSession::endSession()
{
    m_session = 0;
    m_sessionBaseUrl.reset();
    m_account.clear();
}

void AuthSession::newSession(std::optional<QString> baseUrl, QString account)
{
    // Pre-increment makes the first id 1, keeping 0 for "nobody signed in".
    m_session = ++m_lastSession;
    m_sessionBaseUrl = std::move(baseUrl);
    m_account = std::move(account);
}

void AuthSession::beginSession(const QString &baseUrl, const QString &account, std::optional<QString> token)
{
    auto &s = instance();
    // The account is trimmed and lowercased, so differences in case or surrounding spaces still
    // count as the same account.
    const QString who = text::trim(account).toLower();
    const bool same = s.m_session != 0 && s.m_sessionBaseUrl == std::optional(baseUrl) && s.m_account == who;
    s.m_baseUrl = baseUrl;
    if (!token)
        s.endSession();
    else if (!same)
        s.newSession(baseUrl, who);
    // The token is stored after the session decision, so a same-account sign-in keeps its id and
    // takes the new token.
    s.m_token = std::move(token);
    emit s.changed();
}

void AuthSession::setToken(std::optional<QString> value)
{
    auto &s = instance();
    if (!value)
        s.endSession();
    else if (s.m_session == 0)
        s.newSession(s.m_baseUrl, QString());
    s.m_token = std::move(value);
    emit s.changed();
}

void AuthSession::setCurrentUser(std::optional<UserProfile> value)
{
    instance().m_currentUser = std::move(value);
    emit instance().changed();
}

void AuthSession::setBaseUrl(std::optional<QString> value)
{
    auto &s = instance();
    // Setting the address the session already has keeps it.
    if (s.m_session != 0 && value != s.m_sessionBaseUrl)
        s.endSession();
    s.m_baseUrl = std::move(value);
    emit s.changed();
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
    s.endSession();
    emit s.changed();
}

quint64 SessionBinding::forRequest() const
{
    // An action's session wins over the client's own.
    if (const quint64 action = PendingSaves::currentSession())
        return action;
    // A client made while nobody was signed in adopts the first session seen at a request and
    // keeps it.
    if (m_session == 0)
        m_session = AuthSession::sessionId();
    return m_session;
}

SessionBinding::Credentials SessionBinding::credentialsOf(quint64 session)
{
    if (session == 0)
        return {AuthSession::baseUrl(), std::nullopt};
    if (session != AuthSession::sessionId())
        throw SessionEndedException();
    return {AuthSession::instance().m_sessionBaseUrl, AuthSession::token()};
}

} // namespace vek
