#pragma once

#include <QCoroTask>
#include <QString>

namespace vek {

// The remembered sign-in data as one value.
struct LoginPreferencesData
{
    bool rememberMe = true;
    QString serverUrl;
    QString email;
    QString password;

    bool operator==(const LoginPreferencesData &) const = default;
};

// The remembered sign-in data of the computer's user: "login_prefs.json" in the settings folder
// (the "Husk meg" choice, the server address and the e-mail) and the password as the entry
// "login_password" of the credential store. The password is never written into the file. Nothing
// is cached: every call reads or writes anew.
class LoginPreferences
{
public:
    static inline const QString kPasswordEntry = QStringLiteral("login_password");

    static QString filePath();
    // The older location, still read while the current file does not exist; never written.
    static QString legacyFilePath();

    // Never fails: any problem gives the default data (remember flag true, every text empty).
    // Without a remembered address the address is ApiConfig::launchBaseUrl() ("" in a normal start).
    static QCoro::Task<LoginPreferencesData> load();
    // Writes the file (address and e-mail only while rememberMe is set; "password" always ""), then
    // deletes the stored password (rememberMe false) or stores a non-empty one (rememberMe true).
    // Failures reach the caller; a failing store leaves the file written.
    static QCoro::Task<> save(QString email, QString password, bool rememberMe, QString serverUrl);
    // The same save without waiting for the credential store, for the sign-in: a desktop keyring
    // may first ask the user (to unlock it, or to create it), and the program goes on meanwhile.
    // The file is written before this returns (a failure throws); the password is stored when the
    // store answers and dropped quietly when it refuses or fails.
    static void saveWithoutWaitingForStore(QString email, QString password, bool rememberMe, QString serverUrl);
    // After a password change: stores the new (non-empty) password only when the remembered data
    // says "remember_me" is true. The file is not touched.
    static QCoro::Task<> updateStoredPassword(QString newPassword);

    // Writes and removals of the stored password run one at a time in the order asked, so a
    // removal asked after a write that still waits for the user is not undone by it.
private:
    static void writeFile(const QString &email, bool rememberMe, const QString &serverUrl);
    static QCoro::Task<> updateStore(bool rememberMe, QString password);
};

} // namespace vek
