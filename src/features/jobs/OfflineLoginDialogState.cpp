#include "OfflineLoginDialogState.h"

#include "config/ApiConfig.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"
#include "services/auth/AuthApi.h"
#include "services/auth/AuthSession.h"
#include "text/Text.h"

#include <QPointer>

#include <memory>

namespace vek {

QString OfflineLoginDialogState::missingFieldsText()
{
    return QStringLiteral("Fyll inn serveradresse, e-post og passord.");
}

OfflineLoginDialogState::OfflineLoginDialogState(QObject *parent) : QObject(parent) {}

void OfflineLoginDialogState::setServerUrl(const QString &value)
{
    if (m_serverUrl == value)
        return;
    m_serverUrl = value;
    emit serverUrlChanged();
}

void OfflineLoginDialogState::setEmail(const QString &value)
{
    if (m_email == value)
        return;
    m_email = value;
    emit emailChanged();
}

void OfflineLoginDialogState::setPassword(const QString &value)
{
    if (m_password == value)
        return;
    m_password = value;
    emit passwordChanged();
}

void OfflineLoginDialogState::setObscurePassword(bool value)
{
    if (m_obscurePassword == value)
        return;
    m_obscurePassword = value;
    emit obscurePasswordChanged();
}

void OfflineLoginDialogState::setSubmitting(bool value)
{
    if (m_submitting == value)
        return;
    m_submitting = value;
    emit submittingChanged();
}

void OfflineLoginDialogState::setError(const QString &value)
{
    if (m_error == value)
        return;
    m_error = value;
    emit errorChanged();
}

void OfflineLoginDialogState::submit()
{
    runSubmit();
}

QCoro::Task<> OfflineLoginDialogState::runSubmit()
{
    QPointer self(this);
    if (m_submitting)
        co_return;
    const QString address = ApiConfig::sanitizeUrl(m_serverUrl);
    const QString email = text::trim(m_email);
    const QString password = m_password; // exactly as typed
    if (address.isEmpty() || email.isEmpty() || password.isEmpty()) {
        setError(missingFieldsText());
        co_return;
    }
    // The same address rule as the sign-in page.
    if (!ApiConfig::hasSignInScheme(address)) {
        setError(ApiConfig::badSchemeText());
        co_return;
    }
    setError(QString());
    setSubmitting(true);

    // A bearer token only ever goes to the address that issued it. The sign-in points the session
    // at the new address before the server has answered, so a token of another address goes now:
    // no request of any page (and none after a failed sign-in) can carry it there.
    const QString tokenAddress = ApiConfig::sanitizeUrl(AuthSession::baseUrl().value_or(ApiConfig::defaultBaseUrl()));
    if (AuthSession::token() && tokenAddress != address)
        AuthSession::setToken(std::nullopt);

    // A client of its own for every attempt; it lives in this frame, so a closed dialog does not
    // cut the sign-in short.
    const AuthApi auth(std::make_shared<ApiClient>());
    QString failure;
    bool signedIn = false;
    try {
        co_await auth.login(email, password, address);
        signedIn = true;
    } catch (const std::exception &error) {
        failure = errorText(error);
    } catch (...) {
        failure = QStringLiteral("Kunne ikke logge inn akkurat nå.");
    }
    if (!self)
        co_return;
    if (signedIn) {
        // Still "submitting" while the dialog closes.
        emit succeeded();
        co_return;
    }
    setError(failure);
    setSubmitting(false);
}

} // namespace vek
