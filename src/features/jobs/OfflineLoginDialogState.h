#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vek {

// The re-login dialog of the offline sync: runs the ordinary sign-in (which fills the session)
// without remembering anything, and asks the dialog to close with true after a successful one.
class OfflineLoginDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString serverUrl READ serverUrl WRITE setServerUrl NOTIFY serverUrlChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(bool obscurePassword READ obscurePassword WRITE setObscurePassword NOTIFY obscurePasswordChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    static QString missingFieldsText();

    explicit OfflineLoginDialogState(QObject *parent = nullptr);

    const QString &serverUrl() const { return m_serverUrl; }
    void setServerUrl(const QString &value);
    const QString &email() const { return m_email; }
    void setEmail(const QString &value);
    const QString &password() const { return m_password; }
    void setPassword(const QString &value);
    bool submitting() const { return m_submitting; }
    bool obscurePassword() const { return m_obscurePassword; }
    void setObscurePassword(bool value);
    const QString &error() const { return m_error; }

    // "Logg inn" and Enter in the password field: starts a sign-in and forgets it.
    Q_INVOKABLE void submit();
    // The work itself, for tests. Never fails.
    QCoro::Task<> runSubmit();

signals:
    void serverUrlChanged();
    void emailChanged();
    void passwordChanged();
    void submittingChanged();
    void obscurePasswordChanged();
    void errorChanged();
    // Signed in: the dialog closes with true.
    void succeeded();

private:
    void setSubmitting(bool value);
    void setError(const QString &value);

    QString m_serverUrl;
    QString m_email;
    QString m_password;
    bool m_submitting = false;
    bool m_obscurePassword = true;
    QString m_error;
};

} // namespace vek
