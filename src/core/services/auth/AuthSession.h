#pragma once

#include "models/UserProfile.h"

#include <QObject>
#include <QString>

#include <optional>

namespace vek {

// The process-wide session. Plain values read and written on the UI thread; changed() lets pages
// follow them.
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

    static void setToken(std::optional<QString> value);
    static void setCurrentUser(std::optional<UserProfile> value);
    static void setBaseUrl(std::optional<QString> value);
    static void setPassword(std::optional<QString> value);
    // Back to the state at program start (tests).
    static void reset();

signals:
    void changed();

private:
    AuthSession() = default;
    std::optional<QString> m_token;
    std::optional<UserProfile> m_currentUser;
    std::optional<QString> m_baseUrl;
    std::optional<QString> m_password;
};

} // namespace vek
