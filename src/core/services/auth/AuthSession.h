#pragma once

#include "models/UserProfile.h"
#include "services/net/ApiException.h"

#include <QObject>
#include <QString>

#include <optional>

namespace vek {

// The process-wide session. Plain values read and written on the UI thread; changed() lets pages
// follow them.
//
// A signed-in session has an id: the requests of an action or a save go under the session they
// were made in (SessionBinding), never under another. The id changes when another session begins
// (another account, another address) and when the session ends (its token cleared, or another
// address set); a sign-in again of the same account at the same address keeps it and takes the new
// token. A session's requests go to the address it began at, with its token, and nowhere else.
class AuthSession : public QObject
{
    Q_OBJECT
public:
    static AuthSession &instance();

    static const std::optional<QString> &token() { return instance().m_token; }
    static const std::optional<UserProfile> &currentUser() { return instance().m_currentUser; }
    static const std::optional<QString> &baseUrl() { return instance().m_baseUrl; }
    static const std::optional<QString> &password() { return instance().m_password; }
    static bool isAuthenticated() { return token().has_value() && !token()->isEmpty(); }
    // The signed-in session; 0 while nobody is.
    static quint64 sessionId() { return instance().m_session; }

    // A sign-in's token for account at baseUrl: the same session when that account is signed in
    // there already, else a new one (none without a token).
    static void beginSession(const QString &baseUrl, const QString &account, std::optional<QString> token);
    // No token ends the session; a token while nobody is signed in begins one (of no named account).
    static void setToken(std::optional<QString> value);
    static void setCurrentUser(std::optional<UserProfile> value);
    // The address of the next sign-in and of requests while nobody is signed in; another address
    // than the session's ends the session.
    static void setBaseUrl(std::optional<QString> value);
    static void setPassword(std::optional<QString> value);
    // Back to the state at program start (tests).
    static void reset();

signals:
    void changed();

private:
    AuthSession() = default;
    void endSession();
    void newSession(std::optional<QString> baseUrl, QString account);
    std::optional<QString> m_token;
    std::optional<UserProfile> m_currentUser;
    std::optional<QString> m_baseUrl;
    std::optional<QString> m_password;
    quint64 m_session = 0;
    quint64 m_lastSession = 0;
    std::optional<QString> m_sessionBaseUrl;
    QString m_account;
    friend class SessionBinding;
};

// A request of a session that has ended: it is never sent, under no session and under no other.
class SessionEndedException : public ApiException
{
public:
    SessionEndedException() : ApiException(text()) {}
    static QString text() { return QStringLiteral("Du ble logget ut før endringen ble sendt."); }
};

// The session a client's requests go under: the one signed in when the client was made, or, when
// nobody was, the first one signed in at a request. Pages make their clients when they open, so a
// page's requests (its actions' and saves' after it is gone too) belong to the page's session. A
// request an action makes goes under the session the action began in, also through a client made
// after the action's first wait; a save's goes under its client's, the session of its edit,
// whenever the save starts.
class SessionBinding
{
public:
    SessionBinding() : m_session(AuthSession::sessionId()) {}
    // The session a request made now goes under: the current action's (PendingSaves::Hold::start,
    // PendingSaves::currentSession), whichever client makes it; else, a save's outside any action
    // and a request outside any hold included, the client's own (0: nobody is signed in, and the
    // client has no session yet: the request goes without a token).
    quint64 forRequest() const;
    // The address and token a request of session goes with; throws SessionEndedException when
    // that session is no longer the signed-in one. Session 0 gives the current address and no token.
    struct Credentials
    {
        std::optional<QString> baseUrl;
        std::optional<QString> token;
    };
    static Credentials credentialsOf(quint64 session);

private:
    mutable quint64 m_session = 0;
};

} // namespace vek
