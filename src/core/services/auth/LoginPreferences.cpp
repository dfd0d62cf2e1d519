#include "services/auth/LoginPreferences.h"

#include "config/ApiConfig.h"
#include "config/SettingsFolder.h"
#include "json/Json.h"
#include "platform/CredentialStore.h"
#include "services/net/DetachedTask.h"
#include "text/Text.h"

#include <QCoroFuture>
#include <QDir>
#include <QFuture>
#include <QPromise>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <functional>
#include <optional>
#include <stdexcept>

namespace vek {

namespace {

const QString kFileName = QStringLiteral("login_prefs.json");

// The current file when it exists, else the older one when that exists.
std::optional<QString> existingFile()
{
    for (const QString &path : {LoginPreferences::filePath(), LoginPreferences::legacyFilePath()}) {
        if (QFileInfo::exists(path))
            return path;
    }
    return std::nullopt;
}

// The file's JSON object; nullopt when it cannot be read or is not a JSON object.
std::optional<Json> readObjectFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<Json> value = json::tryParse(file.readAll());
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

} // namespace

QString LoginPreferences::filePath()
{
    return QDir(settingsFolder()).filePath(kFileName);
}

QString LoginPreferences::legacyFilePath()
{
    QString roaming = qEnvironmentVariable("APPDATA");
    if (roaming.isEmpty()) {
        QString profile = qEnvironmentVariable("USERPROFILE");
#ifndef Q_OS_WIN
        if (profile.isEmpty())
            profile = qEnvironmentVariable("HOME");
#endif
        if (profile.isEmpty())
            profile = QStringLiteral(".");
        roaming = QDir(profile).filePath(QStringLiteral("AppData/Roaming"));
    }
    return QDir(roaming).filePath(QStringLiteral("Ruvik/") + kFileName);
}

namespace {

// Where nothing names a server, the address this run was started for (none in a normal start).
LoginPreferencesData withLaunchAddress(LoginPreferencesData data)
{
    if (data.serverUrl.isEmpty())
        data.serverUrl = ApiConfig::launchBaseUrl();
    return data;
}

QCoro::Task<LoginPreferencesData> loadRemembered()
{
    // The file first: the credential store (a secret service over D-Bus, loaded on first use) is
    // asked only when there is a remembered sign-in to complete, so a first start never waits
    // for it.
    const std::optional<QString> path = existingFile();
    if (!path)
        co_return LoginPreferencesData{};
    LoginPreferencesData data;
    try {
        const std::optional<Json> object = readObjectFile(*path);
        if (!object)
            co_return LoginPreferencesData{};
        data.rememberMe = json::readOptionalBool(*object, "remember_me").value_or(true);
        if (!data.rememberMe)
            co_return data;
        data.serverUrl = json::readString(*object, "server_url");
        data.email = json::readString(*object, "email");
    } catch (...) {
        co_return LoginPreferencesData{};
    }
    try {
        const std::shared_ptr<CredentialStore> store = CredentialStore::instance();
        data.password = (co_await store->read(LoginPreferences::kPasswordEntry)).value_or(QString());
    } catch (...) {
        data.password.clear();
    }
    co_return data;
}

} // namespace

QCoro::Task<LoginPreferencesData> LoginPreferences::load()
{
    co_return withLaunchAddress(co_await loadRemembered());
}

namespace {

// The credential store's writes and removals, one at a time: each waits for the one asked before.
QFuture<void> &lastStoreTurn()
{
    static QFuture<void> last = QtFuture::makeReadyFuture();
    return last;
}

QCoro::Task<> inTurn(std::function<QCoro::Task<>()> operation)
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    const QFuture<void> before = std::exchange(lastStoreTurn(), done->future());
    co_await before;
    try {
        co_await operation();
    } catch (...) {
        done->finish();
        throw;
    }
    done->finish();
}

} // namespace

void LoginPreferences::writeFile(const QString &email, bool rememberMe, const QString &serverUrl)
{
    const QString folder = settingsFolder();
    if (!QDir().mkpath(folder))
        throw std::runtime_error("Kunne ikke opprette mappen " + folder.toStdString());

    Json object = Json::object();
    object["remember_me"] = rememberMe;
    object["server_url"] = json::toStd(rememberMe ? ApiConfig::sanitizeUrl(serverUrl) : QString());
    object["email"] = json::toStd(rememberMe ? text::trim(email) : QString());
    object["password"] = "";

    QSaveFile file(filePath());
    const QByteArray bytes = json::compact(object);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("Kunne ikke skrive " + filePath().toStdString() + ": "
                                 + file.errorString().toStdString());
}

QCoro::Task<> LoginPreferences::updateStore(bool rememberMe, QString password)
{
    if (rememberMe && password.isEmpty())
        co_return;
    co_await inTurn([rememberMe, password]() -> QCoro::Task<> {
        const std::shared_ptr<CredentialStore> store = CredentialStore::instance();
        if (!rememberMe)
            co_await store->remove(kPasswordEntry);
        else
            co_await store->write(kPasswordEntry, password);
    });
}

QCoro::Task<> LoginPreferences::save(QString email, QString password, bool rememberMe, QString serverUrl)
{
    writeFile(email, rememberMe, serverUrl);
    co_await updateStore(rememberMe, std::move(password));
}

void LoginPreferences::saveWithoutWaitingForStore(QString email, QString password, bool rememberMe, QString serverUrl)
{
    writeFile(email, rememberMe, serverUrl);
    detached(updateStore(rememberMe, std::move(password)));
}

QCoro::Task<> LoginPreferences::updateStoredPassword(QString newPassword)
{
    // Only a file that says "remember_me" true lets a password be stored: with no file, an
    // unreadable one or any other value nobody asked for the password to be remembered.
    const std::optional<QString> path = existingFile();
    if (!path)
        co_return;
    const std::optional<Json> object = readObjectFile(*path);
    if (!object)
        co_return;
    const auto flag = object->find("remember_me");
    if (flag == object->end() || !flag->is_boolean() || !flag->get<bool>())
        co_return;
    if (newPassword.isEmpty())
        co_return;
    co_await inTurn([newPassword]() -> QCoro::Task<> {
        const std::shared_ptr<CredentialStore> store = CredentialStore::instance();
        co_await store->write(kPasswordEntry, newPassword);
    });
}

} // namespace vek
