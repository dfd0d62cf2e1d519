// Sign-in client, user profile, remembered sign-in data, and the AI rewrite button with its
// feature switch and text service.

#include "TestSupport.h"

#include "AiRewriteButtonState.h"
#include "NoNetworkFactory.h"
#include "config/SettingsFolder.h"
#include "models/AiFeatureScope.h"
#include "models/UserProfile.h"
#include "platform/CredentialStore.h"
#include "services/reports/AiFeatureAccess.h"
#include "services/reports/AiTextApi.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"
#include "services/net/HttpExchange.h"
#include "services/auth/AuthApi.h"
#include "services/auth/AuthSession.h"
#include "services/auth/LoginPreferences.h"
#include "services/admin/SiteReportAccessApi.h"
#include "services/saves/PendingSaves.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace vek;
using namespace vek::test;

namespace {

const QString kNone = QStringLiteral("<none>");
const QByteArray kNoFile = "<none>";

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : kNoFile;
}

StandinResponse scripted(const QByteArray &kind, const QByteArray &body, int status)
{
    if (kind == "drop")
        return StandinResponse::dropped();
    if (kind == "text")
        return StandinResponse::text(body, status);
    return StandinResponse::json(json::parse(body), status);
}

// A text field stand-in: the button reads and writes "text" and "cursorPosition".
struct Field : QObject
{
    explicit Field(const QString &text) { setProperty("text", text); setProperty("cursorPosition", 0); }
    QString text() const { return property("text").toString(); }
};

} // namespace

class AuthTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> m_home;
    std::shared_ptr<MemoryCredentialStore> m_store;

    void setStore(const QString &stored, const QString &mode)
    {
        if (stored != kNone)
            m_store->entries.insert(LoginPreferences::kPasswordEntry, stored);
        m_store->available = mode != QLatin1String("unavailable");
        m_store->failing = mode == QLatin1String("failing");
    }
    QString stored() const
    {
        return m_store->entries.value(LoginPreferences::kPasswordEntry, kNone);
    }
    void writePrefs(const QByteArray &current, const QByteArray &legacy)
    {
        if (current != kNoFile)
            writeFile(LoginPreferences::filePath(), current);
        if (legacy != kNoFile)
            writeFile(LoginPreferences::legacyFilePath(), legacy);
    }

private slots:
    void init()
    {
        AuthSession::reset();
        m_home = std::make_unique<TempHome>();
        m_store = std::make_shared<MemoryCredentialStore>();
        CredentialStore::setInstance(m_store);
    }
    void cleanup()
    {
        m_home.reset();
        AuthSession::reset();
    }

    // ---- Sign-in -------------------------------------------------------------------------------

    void loginFormBody_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("blank") << "demo 123" << QByteArray("username=ola%40rezed.no&password=demo+123");
        QTest::newRow("plus") << "a+b" << QByteArray("username=ola%40rezed.no&password=a%2Bb");
        QTest::newRow("ampersand and equals") << "x&y=z" << QByteArray("username=ola%40rezed.no&password=x%26y%3Dz");
        QTest::newRow("all of them, non-ASCII, percent")
            << QStringLiteral("p å+ &=%") << QByteArray("username=ola%40rezed.no&password=p+%C3%A5%2B+%26%3D%25");
    }
    void loginFormBody()
    {
        QFETCH(QString, password);
        QFETCH(QByteArray, body);
        ServerFixture fx;
        fx.server.data()["users"][0]["_password"] = json::toStd(password);

        AuthApi api(std::make_shared<ApiClient>());
        const UserProfile user = await(api.login(QStringLiteral("ola@rezed.no"), password, fx.server.baseUrl()));

        const auto posts = fx.server.requestsTo("POST", QStringLiteral("/auth/login"));
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts[0].body, body);
        QVERIFY(!posts[0].header("Authorization"));
        // The server read the same password back out of the form.
        QCOMPARE(user.id, qint64(1));
    }

    void loginSession_data()
    {
        QTest::addColumn<QByteArray>("loginAnswer"); // "" = the server's own sign-in
        QTest::addColumn<int>("loginStatus");
        QTest::addColumn<int>("meStatus");           // 0 = the server's own "/auth/me"
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");          // "" = success, "<type>" = JsonTypeError
        QTest::addColumn<QString>("token");          // "new", "old" or "none"

        QTest::newRow("success") << QByteArray() << 200 << 0 << "demo123" << "" << "new";
        QTest::newRow("wrong password") << QByteArray() << 200 << 0 << "feil" << "Feil e-post eller passord." << "old";
        QTest::newRow("sign-in refused without detail")
            << QByteArray("{}") << 500 << 0 << "demo123" << "Serverfeil (500)." << "old";
        QTest::newRow("/auth/me fails") << QByteArray() << 200 << 403 << "demo123" << "Ingen tilgang." << "new";
        QTest::newRow("no access_token")
            << QByteArray("{\"token_type\":\"bearer\"}") << 200 << 0 << "demo123" << "Not authenticated" << "none";
        QTest::newRow("access_token null")
            << QByteArray("{\"access_token\":null}") << 200 << 0 << "demo123" << "Not authenticated" << "none";
        QTest::newRow("access_token of another kind")
            << QByteArray("{\"access_token\":5}") << 200 << 0 << "demo123" << "<type>" << "old";
    }
    void loginSession()
    {
        QFETCH(QByteArray, loginAnswer);
        QFETCH(int, loginStatus);
        QFETCH(int, meStatus);
        QFETCH(QString, password);
        QFETCH(QString, error);
        QFETCH(QString, token);

        ServerFixture fx;
        fx.signIn(3);
        const UserProfile before = *AuthSession::currentUser();
        AuthSession::setToken(QStringLiteral("old-token"));
        AuthSession::setBaseUrl(StandinServer::unusedBaseUrl());
        AuthSession::setPassword(QStringLiteral("old"));
        if (!loginAnswer.isEmpty())
            fx.server.script("POST", QStringLiteral("/auth/login"), StandinResponse::json(json::parse(loginAnswer), loginStatus));
        if (meStatus)
            fx.server.script("GET", QStringLiteral("/auth/me"), StandinResponse::detail(QStringLiteral("Ingen tilgang."), meStatus));

        AuthApi api(std::make_shared<ApiClient>());
        QString thrown;
        std::optional<UserProfile> user;
        try {
            user = await(api.login(QStringLiteral("ola@rezed.no"), password, fx.server.baseUrl()));
        } catch (const ApiException &e) {
            thrown = e.message();
        } catch (const JsonTypeError &) {
            thrown = QStringLiteral("<type>");
        }
        QCOMPARE(thrown, error);

        // Address and password are set before the form post, whatever follows.
        QCOMPARE(AuthSession::baseUrl(), std::optional(fx.server.baseUrl()));
        QCOMPARE(AuthSession::password(), std::optional(password));

        const auto me = fx.server.requestsTo("GET", QStringLiteral("/auth/me"));
        if (token == QLatin1String("old")) {
            QCOMPARE(AuthSession::token(), std::optional(QStringLiteral("old-token")));
            QVERIFY(me.isEmpty());
        } else if (token == QLatin1String("none")) {
            QVERIFY(!AuthSession::token());
            QCOMPARE(me.size(), 1);
            QVERIFY(!me[0].header("Authorization"));
        } else {
            QVERIFY(AuthSession::token());
            QVERIFY(*AuthSession::token() != QLatin1String("old-token"));
            QCOMPARE(me.size(), 1);
            QCOMPARE(me[0].header("Authorization"), std::optional("Bearer " + AuthSession::token()->toUtf8()));
        }

        if (error.isEmpty()) {
            QCOMPARE(user->id, qint64(1));
            QCOMPARE(AuthSession::currentUser()->id, qint64(1));
            QCOMPARE(AuthSession::currentUser()->email, QStringLiteral("ola@rezed.no"));
        } else {
            QCOMPARE(AuthSession::currentUser()->id, before.id);
        }
    }

    // A client belongs to the session it was made in (or, made while nobody was signed in, to the
    // first one signed in at a request): after that session ends, its requests go nowhere, neither
    // without a token nor under the next session's token or address. A sign-in again of the same
    // account at the same address keeps the session, and the client goes on with the new token.
    // So it is whatever holds the request: the action that began in the session (whichever client
    // makes the request), a save whose hold is taken only after what happens next (one queued
    // behind a slow save), or nothing (a read).
    void clientsKeepTheirSession_data()
    {
        QTest::addColumn<QString>("client"); // "rest" or "site report access"
        // When the client is made: while signed in, before the sign-in, or inside an action that
        // began signed in, after what happens next (as a step after the action's first wait).
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("then"); // what happens before its request
        // What holds the request: "action" (a write of an action taken signed in), "save" (a
        // write of a save whose hold is taken after what happens next), "none" (a read).
        QTest::addColumn<QString>("under");
        QTest::addColumn<bool>("sent");
        for (const char *client : {"rest", "site report access"}) {
            for (const char *made : {"signed in", "before", "in the action"}) {
                for (const char *under : {"action", "save", "none"}) {
                    // A client made after what happens next belongs to the session then: only an
                    // action that began before keeps it out of that session.
                    if (qstrcmp(made, "in the action") == 0 && qstrcmp(under, "action") != 0)
                        continue;
                    QByteArray name = QByteArray(client) + ", made " + made + ", ";
                    if (qstrcmp(under, "save") == 0)
                        name += "in a save started after, ";
                    else if (qstrcmp(under, "none") == 0)
                        name += "outside any action, ";
                    QTest::newRow(name + "still signed in") << client << made << "nothing" << under << true;
                    QTest::newRow(name + "signed out") << client << made << "sign out" << under << false;
                    QTest::newRow(name + "another user at the same address")
                        << client << made << "sign out, kari here" << under << false;
                    QTest::newRow(name + "another user at another address")
                        << client << made << "sign out, kari there" << under << false;
                    QTest::newRow(name + "same user again after signing out")
                        << client << made << "sign out, ola here" << under << false;
                    QTest::newRow(name + "same user signs in again") << client << made << "ola here" << under << true;
                    QTest::newRow(name + "same user at another address")
                        << client << made << "ola there" << under << false;
                }
            }
        }
    }
    void clientsKeepTheirSession()
    {
        QFETCH(QString, client);
        QFETCH(QString, made);
        QFETCH(QString, then);
        QFETCH(QString, under);
        QFETCH(bool, sent);
        ServerFixture fx;
        StandinServer there;
        there.installDefaultRoutes();
        QVERIFY(there.listen());
        const auto signInNow = [&](const QString &email, const QString &address) {
            AuthSession::setBaseUrl(address); // as the sign-in page does
            const AuthApi auth(std::make_shared<ApiClient>());
            await(auth.login(email, QStringLiteral("demo123"), address));
        };

        std::optional<ApiClient> rest;
        std::optional<SiteReportAccessApi> access;
        const auto make = [&] {
            if (client == QLatin1String("rest"))
                rest.emplace();
            else
                access.emplace();
        };
        if (made == QLatin1String("before"))
            make();
        signInNow(QStringLiteral("ola@rezed.no"), fx.server.baseUrl());
        const PendingSaves::Hold action = PendingSaves::action();
        if (made == QLatin1String("signed in"))
            make();
        else if (made == QLatin1String("before") && rest)
            await(rest->getObject(QStringLiteral("/auth/me"))); // the first request binds it
        else if (made == QLatin1String("before"))
            await(access->fetchCurrentUserHasAccess());

        if (then.startsWith(QLatin1String("sign out")))
            AuthSession::setToken(std::nullopt); // as the job list's sign-out does
        if (then.endsWith(QLatin1String("kari here")))
            signInNow(QStringLiteral("kari@rezed.no"), fx.server.baseUrl());
        else if (then.endsWith(QLatin1String("kari there")))
            signInNow(QStringLiteral("kari@rezed.no"), there.baseUrl());
        else if (then.endsWith(QLatin1String("ola here")))
            signInNow(QStringLiteral("ola@rezed.no"), fx.server.baseUrl());
        else if (then.endsWith(QLatin1String("ola there")))
            signInNow(QStringLiteral("ola@rezed.no"), there.baseUrl());
        if (made == QLatin1String("in the action"))
            make();
        const std::optional<QString> token = AuthSession::token();
        fx.server.clearRequests();
        there.clearRequests();

        const QString path = QStringLiteral("/admin/site-report-access/1");
        // A save's hold, taken now (as a queued save's is when it starts), outside the action.
        const PendingSaves::Hold save =
            under == QLatin1String("save") ? PendingSaves::Hold(PendingSaves::Kind::Server) : PendingSaves::Hold();
        const QString result = outcome([&] {
            if (under == QLatin1String("none")) {
                if (rest)
                    await(rest->getObject(path));
                else
                    await(access->fetchCurrentUserHasAccess());
                return QStringLiteral("sent");
            }
            const PendingSaves::Hold &hold = save.held() ? save : action;
            QCoro::Task<> writing = hold.start([&]() -> QCoro::Task<> {
                if (rest)
                    co_await rest->putJsonAccepted(path, Json{{"is_active", true}});
                else
                    co_await access->deleteRule(1);
            });
            await(std::move(writing));
            return QStringLiteral("sent");
        });
        QList<RecordedRequest> requests = fx.server.requests();
        requests += there.requests();
        if (sent) {
            QVERIFY(!result.contains(SessionEndedException::text()));
            QCOMPARE(requests.size(), 1);
            QCOMPARE(requests[0].header("Authorization"), std::optional<QByteArray>("Bearer " + token->toUtf8()));
            QCOMPARE(fx.server.requests().size(), 1);
        } else {
            const QString ended = rest ? QStringLiteral("ApiException: ") : QStringLiteral("other: ");
            QCOMPARE(result, ended + SessionEndedException::text());
            QCOMPARE(requests.size(), 0);
        }
    }

    void userProfile_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("admin"); // -1: none
        QTest::addColumn<bool>("guest");
        QTest::newRow("full") << QByteArray("{\"id\":7,\"full_name\":\"A\",\"email\":\"a@b.no\",\"division\":\"L\",\"product_group\":\"P\",\"admin\":2,\"is_active\":true,\"is_guest\":true}")
                              << true << 2 << true;
        QTest::newRow("admin null, is_guest absent") << QByteArray("{\"id\":7,\"admin\":null}") << true << -1 << false;
        QTest::newRow("nulls take defaults") << QByteArray("{\"id\":7,\"full_name\":null,\"is_active\":null}") << true << -1 << false;
        QTest::newRow("id absent") << QByteArray("{\"full_name\":\"A\"}") << false << 0 << false;
        QTest::newRow("id null") << QByteArray("{\"id\":null}") << false << 0 << false;
        QTest::newRow("id 7.0") << QByteArray("{\"id\":7.0}") << false << 0 << false;
        QTest::newRow("admin as text") << QByteArray("{\"id\":7,\"admin\":\"2\"}") << false << 0 << false;
        QTest::newRow("is_guest as text") << QByteArray("{\"id\":7,\"is_guest\":\"false\"}") << false << 0 << false;
        QTest::newRow("email as number") << QByteArray("{\"id\":7,\"email\":5}") << false << 0 << false;
        QTest::newRow("not an object") << QByteArray("[1]") << false << 0 << false;
    }
    void userProfile()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(int, admin);
        QFETCH(bool, guest);
        if (!ok) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, UserProfile::fromJson(json::parse(json)));
            return;
        }
        const UserProfile user = UserProfile::fromJson(json::parse(json));
        QCOMPARE(user.id, qint64(7));
        QCOMPARE(user.admin.has_value(), admin >= 0);
        if (admin >= 0)
            QCOMPARE(*user.admin, qint64(admin));
        QCOMPARE(user.isGuest, guest);
    }

    // ---- Remembered sign-in data ---------------------------------------------------------------

    void settingsLocations_data()
    {
        QTest::addColumn<bool>("profile");
        QTest::addColumn<bool>("home");
        QTest::addColumn<bool>("appData");
        QTest::addColumn<QString>("folder");  // relative to the temporary home; "<cwd>" for the working folder
        QTest::addColumn<QString>("legacy");
        QTest::newRow("all set") << true << true << true << "profile/.ruvik" << "appdata/Ruvik/login_prefs.json";
        QTest::newRow("no APPDATA") << true << true << false << "profile/.ruvik"
                                    << "profile/AppData/Roaming/Ruvik/login_prefs.json";
#ifndef Q_OS_WIN
        QTest::newRow("only HOME") << false << true << false << "home/.ruvik"
                                   << "home/AppData/Roaming/Ruvik/login_prefs.json";
#endif
        QTest::newRow("nothing set") << false << false << false << "<cwd>/.ruvik"
                                     << "<cwd>/AppData/Roaming/Ruvik/login_prefs.json";
    }
    void settingsLocations()
    {
        QFETCH(bool, profile);
        QFETCH(bool, home);
        QFETCH(bool, appData);
        QFETCH(QString, folder);
        QFETCH(QString, legacy);
        qputenv("HOME", home ? m_home->path(QStringLiteral("home")).toUtf8() : QByteArray());
        if (!profile)
            qputenv("USERPROFILE", QByteArray());
        if (!appData)
            qputenv("APPDATA", QByteArray());
        auto expand = [&](QString relative) {
            if (relative.startsWith(QLatin1String("<cwd>/")))
                return QDir::cleanPath(QDir(QDir::currentPath()).filePath(relative.mid(6)));
            return QDir::cleanPath(m_home->path(relative));
        };
        auto absolute = [](const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); };
        QCOMPARE(absolute(settingsFolder()), expand(folder));
        QCOMPARE(absolute(LoginPreferences::filePath()), expand(folder + QStringLiteral("/login_prefs.json")));
        QCOMPARE(absolute(LoginPreferences::legacyFilePath()), expand(legacy));
    }

    void load_data()
    {
        QTest::addColumn<QByteArray>("current");
        QTest::addColumn<QByteArray>("legacy");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("storeMode");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");

        const QByteArray full = "{\"remember_me\":true,\"server_url\":\"https://a.no\",\"email\":\"a@b.no\",\"password\":\"\"}";
        QTest::newRow("first run") << kNoFile << kNoFile << "pw" << "ok" << true << "" << "" << "";
        QTest::newRow("remember false hides everything")
            << QByteArray("{\"remember_me\":false,\"server_url\":\"https://a.no\",\"email\":\"a@b.no\"}") << kNoFile << "pw"
            << "ok" << false << "" << "" << "";
        QTest::newRow("only an e-mail") << QByteArray("{\"email\":\"a@b.no\"}") << kNoFile << "pw" << "ok" << true << ""
                                        << "a@b.no" << "pw";
        QTest::newRow("remember null counts as true")
            << QByteArray("{\"remember_me\":null,\"server_url\":\"https://a.no\"}") << kNoFile << kNone << "ok" << true
            << "https://a.no" << "" << "";
        QTest::newRow("full") << full << kNoFile << "pw" << "ok" << true << "https://a.no" << "a@b.no" << "pw";
        QTest::newRow("file password never read")
            << QByteArray("{\"remember_me\":true,\"password\":\"from-file\"}") << kNoFile << kNone << "ok" << true << ""
            << "" << "";
        QTest::newRow("invalid JSON") << QByteArray("{remember") << kNoFile << "pw" << "ok" << true << "" << "" << "";
        QTest::newRow("not an object") << QByteArray("[true]") << kNoFile << "pw" << "ok" << true << "" << "" << "";
        QTest::newRow("address of another kind")
            << QByteArray("{\"remember_me\":true,\"server_url\":5}") << kNoFile << "pw" << "ok" << true << "" << "" << "";
        QTest::newRow("flag of another kind")
            << QByteArray("{\"remember_me\":\"yes\",\"email\":\"a@b.no\"}") << kNoFile << "pw" << "ok" << true << "" << ""
            << "";
        QTest::newRow("only the older file") << kNoFile << full << "pw" << "ok" << true << "https://a.no" << "a@b.no"
                                             << "pw";
        QTest::newRow("current file wins over the older one")
            << QByteArray("{\"remember_me\":true,\"email\":\"ny@b.no\"}") << full << "pw" << "ok" << true << ""
            << "ny@b.no" << "pw";
        QTest::newRow("store not available") << full << kNoFile << "pw" << "unavailable" << true << "https://a.no"
                                             << "a@b.no" << "";
        QTest::newRow("store failing") << full << kNoFile << "pw" << "failing" << true << "https://a.no" << "a@b.no"
                                       << "";
    }
    void load()
    {
        QFETCH(QByteArray, current);
        QFETCH(QByteArray, legacy);
        QFETCH(QString, stored);
        QFETCH(QString, storeMode);
        QFETCH(bool, remember);
        QFETCH(QString, url);
        QFETCH(QString, email);
        QFETCH(QString, password);
        writePrefs(current, legacy);
        setStore(stored, storeMode);

        const LoginPreferencesData data = await(LoginPreferences::load());
        QCOMPARE(data.rememberMe, remember);
        QCOMPARE(data.serverUrl, url);
        QCOMPARE(data.email, email);
        QCOMPARE(data.password, password);
    }

    // The credential store (a secret service on the desktop, slow to start) is asked only to
    // complete a remembered sign-in, never on a first start.
    void load_asksStoreOnlyForRememberedSignIn_data()
    {
        QTest::addColumn<QByteArray>("current");
        QTest::addColumn<int>("reads");
        QTest::newRow("first run") << kNoFile << 0;
        QTest::newRow("not remembered") << QByteArray("{\"remember_me\":false,\"email\":\"a@b.no\"}") << 0;
        QTest::newRow("unreadable file") << QByteArray("{remember") << 0;
        QTest::newRow("remembered") << QByteArray("{\"remember_me\":true,\"email\":\"a@b.no\"}") << 1;
    }
    void load_asksStoreOnlyForRememberedSignIn()
    {
        QFETCH(QByteArray, current);
        QFETCH(int, reads);
        writePrefs(current, kNoFile);
        setStore(QStringLiteral("pw"), QStringLiteral("ok"));
        const LoginPreferencesData data = await(LoginPreferences::load());
        QCOMPARE(m_store->reads, reads);
        QCOMPARE(data.password, reads ? QStringLiteral("pw") : QString());
    }

    void load_unreadableFile()
    {
        // A folder where the file should be cannot be read: the default data.
        QDir().mkpath(LoginPreferences::filePath());
        setStore(QStringLiteral("pw"), QStringLiteral("ok"));
        QCOMPARE(await(LoginPreferences::load()), LoginPreferencesData{});
    }

    void save_data()
    {
        QTest::addColumn<QString>("storedBefore");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("storedAfter");

        QTest::newRow("remember with password")
            << kNone << " a@b.no " << "hemmelig" << true << " https://a.no// "
            << QByteArray("{\"remember_me\":true,\"server_url\":\"https://a.no\",\"email\":\"a@b.no\",\"password\":\"\"}")
            << "hemmelig";
        QTest::newRow("remember, empty password keeps the stored one")
            << "tidligere" << "a@b.no" << "" << true << "https://a.no"
            << QByteArray("{\"remember_me\":true,\"server_url\":\"https://a.no\",\"email\":\"a@b.no\",\"password\":\"\"}")
            << "tidligere";
        QTest::newRow("not remembered: texts emptied, password deleted")
            << "tidligere" << "a@b.no" << "hemmelig" << false << "https://a.no"
            << QByteArray("{\"remember_me\":false,\"server_url\":\"\",\"email\":\"\",\"password\":\"\"}") << kNone;
    }
    void save()
    {
        QFETCH(QString, storedBefore);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, remember);
        QFETCH(QString, url);
        QFETCH(QByteArray, file);
        QFETCH(QString, storedAfter);
        setStore(storedBefore, QStringLiteral("ok"));
        QVERIFY(!QDir(settingsFolder()).exists());

        await(LoginPreferences::save(email, password, remember, url));
        QCOMPARE(readFile(LoginPreferences::filePath()), file);
        QCOMPARE(stored(), storedAfter);
    }

    void save_afterOlderFile()
    {
        const QByteArray older = "{\"remember_me\":true,\"server_url\":\"https://gammel.no\",\"email\":\"gammel@b.no\"}";
        writePrefs(kNoFile, older);
        QCOMPARE(await(LoginPreferences::load()).email, QStringLiteral("gammel@b.no"));

        await(LoginPreferences::save(QStringLiteral("ny@b.no"), QString(), true, QStringLiteral("https://ny.no")));
        QCOMPARE(readFile(LoginPreferences::legacyFilePath()), older); // never written
        const LoginPreferencesData data = await(LoginPreferences::load());
        QCOMPARE(data.email, QStringLiteral("ny@b.no"));
        QCOMPARE(data.serverUrl, QStringLiteral("https://ny.no"));
    }

    void save_storeProblems()
    {
        // A store that fails: the error reaches the caller and the file is already written.
        setStore(kNone, QStringLiteral("failing"));
        QVERIFY_THROWS_EXCEPTION(CredentialStoreError,
                                 await(LoginPreferences::save(QStringLiteral("a@b.no"), QStringLiteral("pw"), true,
                                                              QStringLiteral("https://a.no"))));
        QVERIFY(readFile(LoginPreferences::filePath()).contains("a@b.no"));

        // A store that does not exist: nothing is remembered, no failure, and the password is
        // nowhere on disk.
        setStore(kNone, QStringLiteral("unavailable"));
        m_store->failing = false;
        await(LoginPreferences::save(QStringLiteral("a@b.no"), QStringLiteral("hemmelig-pw"), true,
                                     QStringLiteral("https://a.no")));
        QCOMPARE(stored(), kNone);
        QVERIFY(!readFile(LoginPreferences::filePath()).contains("hemmelig-pw"));
        QCOMPARE(await(LoginPreferences::load()).password, QString());
    }

    void save_folderCannotBeMade()
    {
        // The settings folder's place is taken by a file.
        writeFile(settingsFolder(), "x");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 await(LoginPreferences::save(QStringLiteral("a@b.no"), QString(), true, QString())));
    }

    void updateStoredPassword_data()
    {
        QTest::addColumn<QByteArray>("current");
        QTest::addColumn<QByteArray>("legacy");
        QTest::addColumn<QString>("storedBefore");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("storedAfter");

        const QByteArray yes = "{\"remember_me\":true,\"server_url\":\"\",\"email\":\"a@b.no\",\"password\":\"\"}";
        const QByteArray no = "{\"remember_me\":false,\"server_url\":\"\",\"email\":\"\",\"password\":\"\"}";
        QTest::newRow("remembered") << yes << kNoFile << "gammelt" << "nytt" << "nytt";
        QTest::newRow("remembered, empty password changes nothing") << yes << kNoFile << "gammelt" << "" << "gammelt";
        QTest::newRow("not remembered") << no << kNoFile << kNone << "nytt" << kNone;
        QTest::newRow("no file at all") << kNoFile << kNoFile << kNone << "nytt" << kNone;
        QTest::newRow("flag absent") << QByteArray("{\"email\":\"a@b.no\"}") << kNoFile << kNone << "nytt" << kNone;
        QTest::newRow("flag null") << QByteArray("{\"remember_me\":null}") << kNoFile << kNone << "nytt" << kNone;
        QTest::newRow("flag of another kind") << QByteArray("{\"remember_me\":\"true\"}") << kNoFile << kNone << "nytt"
                                              << kNone;
        QTest::newRow("invalid JSON") << QByteArray("{") << kNoFile << kNone << "nytt" << kNone;
        QTest::newRow("older file remembered") << kNoFile << yes << kNone << "nytt" << "nytt";
        QTest::newRow("current file decides over the older one") << no << yes << kNone << "nytt" << kNone;
    }
    void updateStoredPassword()
    {
        QFETCH(QByteArray, current);
        QFETCH(QByteArray, legacy);
        QFETCH(QString, storedBefore);
        QFETCH(QString, newPassword);
        QFETCH(QString, storedAfter);
        writePrefs(current, legacy);
        setStore(storedBefore, QStringLiteral("ok"));

        await(LoginPreferences::updateStoredPassword(newPassword));
        QCOMPARE(stored(), storedAfter);
        QCOMPARE(readFile(LoginPreferences::filePath()), current);
        QCOMPARE(readFile(LoginPreferences::legacyFilePath()), legacy);
    }

    void updateStoredPassword_storeFails()
    {
        writePrefs("{\"remember_me\":true}", kNoFile);
        setStore(kNone, QStringLiteral("failing"));
        QVERIFY_THROWS_EXCEPTION(CredentialStoreError, await(LoginPreferences::updateStoredPassword(QStringLiteral("nytt"))));
    }

    // ---- AI text ---------------------------------------------------------------------------------

    void cleanAiText_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("label in any case, phrase corrected")
            << "FORBEDRET TEKST: Arbeidet skal kontrollert utføres." << "Arbeidet skal utføres kontrollert.";
        QTest::newRow("label on a line of its own") << "Forbedret tekst:\n  Linje en." << "Linje en.";
        QTest::newRow("last label wins") << "Intro\nResultat: Sluttekst" << "Sluttekst";
        QTest::newRow("label with Unicode blanks")
            << QStringLiteral("Forbedret\u00A0tekst:\u2003Hei") << "Hei";
        QTest::newRow("only a label") << "Svar:" << "";
        QTest::newRow("explanation on the second line")
            << "Arbeidet utføres trygt.\nBEGRUNNELSE: ordstilling.\nMer" << "Arbeidet utføres trygt.";
        QTest::newRow("echo of the input") << "Ny tekst.\nDen opprinnelige teksten var: gammel" << "Ny tekst.";
        QTest::newRow("echo needs a word boundary") << "Ny.\nOpprinnelig tekster" << "Ny. Opprinnelig tekster";
        QTest::newRow("chat marker") << "Ny tekst<|im_end|>rest" << "Ny tekst";
        QTest::newRow("trailing tekst:") << "Ny tekst. Tekst: gammel" << "Ny tekst.";
        QTest::newRow("repeated leading labels") << "Svar: Resultat: tekst - Hei" << "Hei";
        QTest::newRow("three lines become one") << "Første del\nandre del\n\n  tredje del"
                                                << "Første del andre del tredje del";
        QTest::newRow("line breaks among Unicode blanks") << QStringLiteral("A\u00A0\n\u2003B") << "A B";
        QTest::newRow("double quotes") << "\"Sikker jobb.\"" << "Sikker jobb.";
        QTest::newRow("mixed quote runs") << QStringLiteral("\u3000`'\"Hei\"'`\u3000") << "Hei";
        QTest::newRow("inner quotes stay") << "Han sa \"ja\" nå" << "Han sa \"ja\" nå";
        QTest::newRow("capital Iht.") << "Iht. gjeldende regler" << "I henhold til gjeldende regler";
        QTest::newRow("ihht inside a word") << "xihhty" << "xi henhold tily";
        QTest::newRow("capitalised phrase") << "Skal kontrollert utføres ihht VEK" << "Skal utføres kontrollert i henhold til VEK";
        QTest::newRow("chained corrections")
            << "fall av hengende lastt og klem skader" << "fallende eller hengende last og klemskader";
        QTest::newRow("order of corrections") << "Løftet skal kontrolert gjennomføres"
                                              << "Løftet skal kontrollert gjennomføres";
        QTest::newRow("nedfiringssett") << "inkludert en tilgjengelig nedfiringssett"
                                        << "og et nedfiringssett er tilgjengelig";
        QTest::newRow("unchanged") << "Alt er i orden." << "Alt er i orden.";
    }
    void cleanAiText()
    {
        QFETCH(QString, answer);
        QFETCH(QString, cleaned);
        QCOMPARE(AiRewriteButtonState::cleanAiText(answer), cleaned);
    }

    void improveText_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("result"); // or the error text
        QTest::newRow("text") << QByteArray("{\"text\":\"Bedre.\"}") << 0 << "Bedre.";
        QTest::newRow("text absent") << QByteArray("{}") << 0 << "";
        QTest::newRow("text null") << QByteArray("{\"text\":null}") << 0 << "";
        QTest::newRow("text as number") << QByteArray("{\"text\":42}") << 0 << "42";
        // Time-outs at a fiftieth here: 130 s is 2.6 s, the default 30 s is 0.6 s.
        QTest::newRow("slower than the default time-out") << QByteArray("{\"text\":\"Sent.\"}") << 1000 << "Sent.";
        QTest::newRow("slower than 130 s") << QByteArray("{\"text\":\"For sent.\"}") << 3000
                                           << ApiClient::timeoutText();
    }
    void improveText()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, delayMs);
        QFETCH(QString, result);
        TimeoutScale shortTimeouts(0.02);
        ServerFixture fx;
        fx.signIn();
        StandinResponse response = StandinResponse::json(json::parse(answer));
        response.delayMs = delayMs;
        fx.server.script("POST", QStringLiteral("/ai/improve-text"), response);

        AiTextApi api;
        QString got;
        try {
            got = await(api.improveText(QStringLiteral("Kontekst"), QStringLiteral("tekst å")));
        } catch (const ApiException &e) {
            got = e.message();
        }
        QCOMPARE(got, result);
        QCOMPARE(fx.server.lastRequest().body, QStringLiteral("{\"text\":\"tekst å\",\"context\":\"Kontekst\"}").toUtf8());
    }

    void featureSwitch_data()
    {
        QTest::addColumn<QByteArray>("kind"); // json, text, drop, signedOut
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("true") << QByteArray("json") << QByteArray("{\"enabled\":true}") << 200 << true;
        QTest::newRow("false") << QByteArray("json") << QByteArray("{\"enabled\":false}") << 200 << false;
        QTest::newRow("absent") << QByteArray("json") << QByteArray("{}") << 200 << false;
        QTest::newRow("null") << QByteArray("json") << QByteArray("{\"enabled\":null}") << 200 << false;
        QTest::newRow("as text") << QByteArray("json") << QByteArray("{\"enabled\":\"true\"}") << 200 << false;
        QTest::newRow("as number") << QByteArray("json") << QByteArray("{\"enabled\":1}") << 200 << false;
        QTest::newRow("list answer") << QByteArray("json") << QByteArray("[true]") << 200 << false;
        QTest::newRow("server error") << QByteArray("json") << QByteArray("{\"enabled\":true}") << 500 << false;
        QTest::newRow("not JSON") << QByteArray("text") << QByteArray("enabled") << 200 << false;
        QTest::newRow("connection dropped") << QByteArray("drop") << QByteArray() << 0 << false;
        QTest::newRow("signed out") << QByteArray("signedOut") << QByteArray() << 0 << false;
    }
    void featureSwitch()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, enabled);
        ServerFixture fx;
        if (kind != "signedOut") {
            fx.signIn();
            // Every time: the network layer sends a request again once when its connection drops.
            fx.server.script("GET", QStringLiteral("/ai/feature"), scripted(kind, body, status), -1);
        }

        QCOMPARE(await(AiFeatureAccess::instance().isEnabled()), enabled);
        const auto asked = fx.server.requestsTo("GET", QStringLiteral("/ai/feature")).size();

        // The button follows the same answer; it is hidden unless it is true.
        AiRewriteButtonState state;
        QVERIFY(!state.featureEnabled());
        QTRY_VERIFY(state.featureKnown());
        QCOMPARE(state.featureEnabled(), enabled);
        QVERIFY(fx.server.requestsTo("GET", QStringLiteral("/ai/feature")).size() > asked); // nothing cached
    }

    // However many buttons ask, the checks of one session go through one client (one connection
    // manager); a check in another session goes through that session's, with its token.
    void featureChecksShareAClient()
    {
        ServerFixture fx;
        fx.signIn(1);
        (void)await(AiFeatureAccess::instance().isEnabled()); // this session's client is made
        const int managers = net::ConnectionManagers::alive();
        fx.server.holdAnswers(true);
        std::vector<QCoro::Task<bool>> checks;
        for (int i = 0; i < 5; ++i)
            checks.push_back(AiFeatureAccess::instance().isEnabled());
        QTRY_COMPARE(fx.server.requestsTo("GET", QStringLiteral("/ai/feature")).size(), 6);
        QCOMPARE(net::ConnectionManagers::alive(), managers);

        AuthSession::setToken(std::nullopt);
        fx.signIn(2);
        checks.push_back(AiFeatureAccess::instance().isEnabled());
        QTRY_COMPARE(fx.server.requestsTo("GET", QStringLiteral("/ai/feature")).size(), 7);
        QCOMPARE(net::ConnectionManagers::alive(), managers + 1);
        QCOMPARE(fx.server.requestsTo("GET", QStringLiteral("/ai/feature")).constLast().header("Authorization"),
                 std::optional<QByteArray>("Bearer " + AuthSession::token().value_or(QString()).toUtf8()));
        fx.server.releaseHeld();
        for (QCoro::Task<bool> &check : checks)
            (void)await(std::move(check));
    }

    void aiFeatureScope_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("lbu");
        QTest::addColumn<QString>("lpg");
        QTest::newRow("texts") << QByteArray("{\"lbu\":\"L1\",\"lpg\":\"Elektro\"}") << "L1" << "Elektro";
        QTest::newRow("absent and null") << QByteArray("{\"lpg\":null}") << "" << "";
        QTest::newRow("numbers in text form") << QByteArray("{\"lbu\":12,\"lpg\":true}") << "12" << "true";
    }
    void aiFeatureScope()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, lbu);
        QFETCH(QString, lpg);
        const AiFeatureScope scope = AiFeatureScope::fromJson(json::parse(json));
        QCOMPARE(scope.lbu, lbu);
        QCOMPARE(scope.lpg, lpg);
        QCOMPARE(json::compact(scope.toJson()),
                 QByteArray("{\"lbu\":\"") + lbu.toUtf8() + "\",\"lpg\":\"" + lpg.toUtf8() + "\"}");
    }

    void rewrite_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("kind");   // json, text, none (no answer expected)
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("replaced");

        QTest::newRow("improved") << "  arbeidet skal kontrollert utføres " << QByteArray("json")
                                  << QByteArray("{\"text\":\"Forbedret tekst: Arbeidet skal kontrollert utføres.\"}")
                                  << 200 << "Arbeidet skal utføres kontrollert." << "" << true;
        QTest::newRow("no change") << "  Alt er i orden.  " << QByteArray("json")
                                   << QByteArray("{\"text\":\"\\\"Alt er i orden.\\\"\"}") << 200 << "Alt er i orden."
                                   << AiRewriteButtonState::noChangeText() << true;
        QTest::newRow("cleans to nothing") << "tekst" << QByteArray("json") << QByteArray("{\"text\":\"Svar:\"}")
                                           << 200 << "tekst" << "" << false;
        QTest::newRow("text null") << "tekst" << QByteArray("json") << QByteArray("{\"text\":null}") << 200
                                   << "tekst" << "" << false;
        QTest::newRow("server detail") << "tekst" << QByteArray("json")
                                       << QByteArray("{\"detail\":\"AI er ikke tilgjengelig.\"}") << 503 << "tekst"
                                       << "AI er ikke tilgjengelig." << false;
        QTest::newRow("connection dropped") << "tekst" << QByteArray("drop") << QByteArray() << 0 << "tekst"
                                            << ApiClient::unreachableText() << false;
        QTest::newRow("blank field sends nothing") << "  \n " << QByteArray("none") << QByteArray() << 0 << "  \n "
                                                   << "" << false;
    }
    void rewrite()
    {
        QFETCH(QString, field);
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, after);
        QFETCH(QString, message);
        QFETCH(bool, replaced);
        ServerFixture fx;
        fx.signIn();
        if (kind != "none")
            fx.server.script("POST", QStringLiteral("/ai/improve-text"), scripted(kind, answer, status), -1);

        Field target(field);
        AiRewriteButtonState state;
        state.setTarget(&target);
        state.setProperty("contextLabel", QStringLiteral("Arbeidsbeskrivelse i risikovurdering"));
        QSignalSpy messages(&state, &AiRewriteButtonState::message);
        QSignalSpy replacedSpy(&state, &AiRewriteButtonState::textReplaced);

        await(state.runRewrite());
        QCOMPARE(target.text(), after);
        QCOMPARE(replacedSpy.size(), replaced ? 1 : 0);
        QCOMPARE(messages.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(messages[0][0].toString(), message);
        if (replaced)
            QCOMPARE(target.property("cursorPosition").toInt(), after.size());
        QVERIFY(!state.busy());

        const auto sent = fx.server.requestsTo("POST", QStringLiteral("/ai/improve-text"));
        QVERIFY(kind == "none" ? sent.isEmpty() : !sent.isEmpty());
        if (!sent.isEmpty())
            QCOMPARE(json::compact(sent[0].json()),
                     json::compact(Json{{"text", json::toStd(field.trimmed())},
                                        {"context", "Arbeidsbeskrivelse i risikovurdering"}}));
    }

    void rewrite_guards()
    {
        ServerFixture fx;
        fx.signIn();
        StandinResponse slow = StandinResponse::json(Json{{"text", "Ny."}});
        slow.delayMs = 150;
        fx.server.script("POST", QStringLiteral("/ai/improve-text"), slow, -1);
        Field target(QStringLiteral("gammel"));

        // Inert: nothing is sent.
        AiRewriteButtonState inert;
        inert.setTarget(&target);
        inert.setProperty("enabled", false);
        await(inert.runRewrite());
        QCOMPARE(fx.server.requestsTo("POST", QStringLiteral("/ai/improve-text")).size(), 0);

        // A second press while busy does nothing.
        AiRewriteButtonState state;
        state.setTarget(&target);
        state.rewrite();
        QVERIFY(state.busy());
        state.rewrite();
        QTRY_VERIFY(!state.busy());
        QCOMPARE(target.text(), QStringLiteral("Ny."));
        QCOMPARE(fx.server.requestsTo("POST", QStringLiteral("/ai/improve-text")).size(), 1);

        // A field that shows another record by the time the answer comes (another ABRA's
        // reflection, say) keeps its text; the same record takes the answer.
        for (const bool moved : {true, false}) {
            target.setProperty("text", QStringLiteral("gammel"));
            state.setProperty("record", QStringLiteral("7"));
            state.rewrite();
            QVERIFY(state.busy());
            if (moved)
                state.setProperty("record", QStringLiteral("8"));
            QTRY_VERIFY(!state.busy());
            QCOMPARE(target.text(), moved ? QStringLiteral("gammel") : QStringLiteral("Ny."));
        }

        // Typed into while the rewrite ran: what was typed stays, and the rewrite is offered; taking
        // the offer puts it in, but not once the field shows another record.
        for (const bool moved : {false, true}) {
            target.setProperty("text", QStringLiteral("gammel"));
            state.setProperty("record", QStringLiteral("7"));
            QSignalSpy offered(&state, &AiRewriteButtonState::suggestionOffered);
            QSignalSpy replaced(&state, &AiRewriteButtonState::textReplaced);
            state.rewrite();
            target.setProperty("text", QStringLiteral("gammel, og mer skrevet imens"));
            QTRY_VERIFY(!state.busy());
            QCOMPARE(target.text(), QStringLiteral("gammel, og mer skrevet imens"));
            QCOMPARE(offered.size(), 1);
            QCOMPARE(offered[0][0].toString(), QStringLiteral("Ny."));
            QCOMPARE(replaced.size(), 0);
            if (moved)
                state.setProperty("record", QStringLiteral("8"));
            state.applySuggestion();
            QCOMPARE(target.text(), moved ? QStringLiteral("gammel, og mer skrevet imens") : QStringLiteral("Ny."));
            QCOMPARE(replaced.size(), moved ? 0 : 1);
            state.applySuggestion(); // taken once
            QCOMPARE(replaced.size(), moved ? 0 : 1);
        }

        // A button that goes away while its rewrite runs leaves the field alone.
        target.setProperty("text", QStringLiteral("gammel"));
        auto *gone = new AiRewriteButtonState;
        gone->setTarget(&target);
        gone->rewrite();
        delete gone;
        QTRY_COMPARE(fx.server.requestsTo("POST", QStringLiteral("/ai/improve-text")).size(), 6);
        QTest::qWait(300); // well past the answer's 150 ms
        QCOMPARE(target.text(), QStringLiteral("gammel"));
    }

    void buttonInQml_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("feature on") << true;
        QTest::newRow("feature off") << false;
    }
    void buttonInQml()
    {
        QFETCH(bool, enabled);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        ServerFixture fx;
        fx.signIn();
        fx.server.data()["ai"]["enabled"] = enabled;

        QQmlEngine engine;
        NoNetworkFactory::install(engine);
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("\n"
            "            import QtQuick\n"
            "            import QtQuick.Controls\n"
            "            import VekRezed.Widgets\n"
            "            Item {\n"
            "                width: 400; height: 60\n"
            "                property int changes: 0\n"
            "                TextField { id: field; objectName: \"field\"; text: \"tekst\" }\n"
            "                AiRewriteButton { objectName: \"ai\"; target: field; contextLabel: \"Kontekst\"; onChanged: changes++ }\n"
            "            }", QUrl(QStringLiteral("qrc:/test/AiHost.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *button = root->findChild<QQuickItem *>(QStringLiteral("ai"));
        auto *state = root->findChild<AiRewriteButtonState *>(QStringLiteral("aiRewriteButtonState"));
        QVERIFY(button && state);
        QVERIFY(!button->isVisible());
        QTRY_VERIFY(state->featureKnown());
        QCOMPARE(button->isVisible(), enabled);
        QCOMPARE(button->implicitWidth() > 0, enabled);
        if (!enabled)
            return;

        // The field's text goes out and the answer comes back into the field.
        QMetaObject::invokeMethod(state, "rewrite");
        QTRY_COMPARE(root->findChild<QObject *>(QStringLiteral("field"))->property("text").toString(),
                     QStringLiteral("Tekst."));
        QCOMPARE(root->property("changes").toInt(), 1);
    }
};

VEK_TEST_MAIN(AuthTest)
#include "tst_auth.moc"
