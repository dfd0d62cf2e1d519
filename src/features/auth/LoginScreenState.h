#pragma once

#include "services/jobs/OfflineJobStore.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace vek {

class AuthApi;

// The state of the sign-in page: the three fields, "Husk meg", the sign-in itself with its checks
// and error text, the remembered sign-in data (loaded when the page opens, saved as the fields
// change and after a sign-in) and the list of jobs held offline on this computer, which open
// without signing in.
class LoginScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString serverUrl READ serverUrl WRITE setServerUrl NOTIFY serverUrlChanged)
    Q_PROPERTY(bool rememberMe READ rememberMe WRITE setRememberMe NOTIFY rememberMeChanged)
    Q_PROPERTY(bool addressShown READ addressShown WRITE setAddressShown NOTIFY addressShownChanged)
    Q_PROPERTY(bool signingIn READ signingIn NOTIFY signingInChanged)
    Q_PROPERTY(bool loadingPreferences READ loadingPreferences NOTIFY loadingPreferencesChanged)
    Q_PROPERTY(bool savingPreferences READ savingPreferences NOTIFY savingPreferencesChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // The offline list for the page: one map per job with "title", "subtitle", "abraText" and
    // "syncText", in the store's order.
    Q_PROPERTY(QVariantList offlineJobs READ offlineJobs NOTIFY offlineJobsChanged)
    Q_PROPERTY(bool offlineLoading READ offlineLoading NOTIFY offlineLoadingChanged)

public:
    static QString emptyAddressText();
    static QString badSchemeText();
    static QString signInFailedText();
    // "Synkronisert dd.MM.yyyy HH:mm" in local time, or "Ikke synkronisert ennå".
    static QString syncText(const std::optional<DateTime> &lastSyncedAt);
    // The four texts of one offline tile.
    static QVariantMap tileOf(const OfflineJobEntry &entry);

    explicit LoginScreenState(QObject *parent = nullptr);
    ~LoginScreenState() override;

    const QString &email() const { return m_email; }
    void setEmail(const QString &email);
    const QString &password() const { return m_password; }
    void setPassword(const QString &password);
    const QString &serverUrl() const { return m_serverUrl; }
    void setServerUrl(const QString &serverUrl);
    bool rememberMe() const { return m_rememberMe; }
    // The "Husk meg" box: the new value, then a save of the preferences.
    void setRememberMe(bool remember);
    bool addressShown() const { return m_addressShown; }
    void setAddressShown(bool shown);
    bool signingIn() const { return m_signingIn; }
    bool loadingPreferences() const { return m_loadingPreferences; }
    bool savingPreferences() const { return m_savingPreferences; }
    const QString &errorText() const { return m_errorText; }
    QVariantList offlineJobs() const;
    bool offlineLoading() const { return m_offlineLoading; }
    const QList<OfflineJobEntry> &offlineEntries() const { return m_offlineEntries; }

    // The caret of the e-mail or address field moved: saves like a change of its text.
    Q_INVOKABLE void fieldTouched();
    Q_INVOKABLE void toggleAddress() { setAddressShown(!m_addressShown); }
    // "Logg inn": starts a sign-in and forgets it.
    Q_INVOKABLE void signIn();
    // "Åpne offline" on the tile at index.
    Q_INVOKABLE void openOffline(int index);

    // The work itself, for tests.
    QCoro::Task<> runSignIn();
    QCoro::Task<> runOpenOffline(int index);
    QCoro::Task<> loadPreferences();
    QCoro::Task<> readOfflineJobs();
    QCoro::Task<> saveOnChange();

signals:
    void emailChanged();
    void passwordChanged();
    void serverUrlChanged();
    void rememberMeChanged();
    void addressShownChanged();
    void signingInChanged();
    void loadingPreferencesChanged();
    void savingPreferencesChanged();
    void errorTextChanged();
    void offlineJobsChanged();
    void offlineLoadingChanged();
    // Asks the page to take the keyboard focus away from its fields.
    void clearFocusRequested();

private:
    void setSigningIn(bool value);
    void setSavingPreferences(bool value);
    void setErrorText(const QString &text);
    void setOfflineLoading(bool value);
    void startSaveOnChange();

    // The fields the user has changed (typed in, or the box ticked): remembered data read later
    // leaves them as they are.
    enum Typed : unsigned { TypedEmail = 1, TypedPassword = 2, TypedServerUrl = 4, TypedRememberMe = 8 };

    QString m_email;
    QString m_password;
    QString m_serverUrl;
    bool m_rememberMe = true;
    bool m_addressShown = false;
    bool m_signingIn = false;
    bool m_loadingPreferences = true;
    bool m_savingPreferences = false;
    // A change arrived while a save was running: one more save follows it.
    bool m_saveAgain = false;
    unsigned m_typed = 0;
    // A sign-in has started or an offline project was opened: the session's address is theirs.
    bool m_sessionTaken = false;
    QString m_errorText;
    QList<OfflineJobEntry> m_offlineEntries;
    bool m_offlineLoading = false;
    // Counts the reads of the offline list, so that only the latest one's answer is shown.
    int m_offlineRead = 0;

    std::unique_ptr<AuthApi> m_authApi;
    std::shared_ptr<OfflineJobStore> m_offlineStore;
};

} // namespace vek
