// The sign-in page against the stand-in server: checks before sending, a sign-in and what it
// leaves behind, failures, the remembered data, and the jobs held offline.

#include "LoginScreenState.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "TestSupport.h"

#include "config/ApiConfig.h"
#include "models/Job.h"
#include "platform/CredentialStore.h"
#include "services/net/ApiClient.h"
#include "services/auth/AuthSession.h"
#include "services/auth/LoginPreferences.h"
#include "services/jobs/OfflineJobStore.h"

#include <QCoroTimer>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QPromise>
#include <QSaveFile>
#include <QTest>

using namespace vek;
using namespace vek::test;
using namespace std::chrono_literals;

namespace {

// A credential store whose removals wait until the test lets them go, so that a preference save is
// still running when the next change arrives, however busy the machine.
class SlowStore : public MemoryCredentialStore
{
public:
    bool released = false;
    QCoro::Task<> remove(QString key) override
    {
        while (!released)
            co_await QCoro::sleepFor(5ms);
        entries.remove(key);
    }
};

// A credential store that asks the user first, like a desktop keyring that is locked or not yet
// created: a write waits until the test gives the user's answer (true: stored; false: refused),
// and so does a read once holdReads() was called (true: the entry; false: refused).
class AskingStore : public MemoryCredentialStore
{
public:
    AskingStore()
    {
        m_answer.start();
        m_readAnswer.start();
    }
    int writesAsked = 0;
    int readsAsked = 0;
    void answer(bool taken)
    {
        m_answer.addResult(taken);
        m_answer.finish();
    }
    void holdReads() { m_holdReads = true; }
    void answerRead(bool given)
    {
        m_readAnswer.addResult(given);
        m_readAnswer.finish();
    }
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++readsAsked;
        if (m_holdReads) {
            const QFuture<bool> answered = m_readAnswer.future();
            if (!co_await answered)
                throw CredentialStoreError("The user refused");
        }
        co_return co_await MemoryCredentialStore::read(key);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        ++writesAsked;
        const QFuture<bool> answered = m_answer.future();
        const bool taken = co_await answered;
        if (!taken)
            throw CredentialStoreError("The user refused");
        entries.insert(key, value);
    }

private:
    QPromise<bool> m_answer;
    QPromise<bool> m_readAnswer;
    bool m_holdReads = false;
};

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

Json readJsonFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Json();
    return Json::parse(file.readAll().toStdString(), nullptr, false);
}

// A job's pack as the offline store leaves it: its manifest and the job.
void writePack(const Job &job, std::int64_t abraCount, std::optional<DateTime> syncedAt, DateTime downloadedAt)
{
    OfflineJobStatus::Changes changes;
    changes.isAvailable = true;
    changes.cachedAbraCount = abraCount;
    changes.downloadedAt = downloadedAt;
    changes.lastSyncedAt = syncedAt;
    const QDir folder(OfflineJobStore::jobFolderPath(job.id));
    writeFile(folder.filePath(QStringLiteral("manifest.json")),
              json::compact(OfflineJobStatus::empty(job.id).copyWith(changes).toJson()));
    writeFile(folder.filePath(QStringLiteral("job.json")), json::compact(job.toJson()));
}

} // namespace

class LoginTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> m_home;
    std::shared_ptr<MemoryCredentialStore> m_store;

    static LoginScreenState *stateOf(PageHarness &harness)
    {
        QQuickItem *page = harness.currentPage();
        return page ? page->findChild<LoginScreenState *>() : nullptr;
    }
    // Opens the window on the sign-in page and waits until the remembered data is filled in.
    static void waitLoaded(PageHarness &harness)
    {
        QVERIFY(harness.waitForPage(QStringLiteral("LoginScreen")));
        QTRY_VERIFY(stateOf(harness) && !stateOf(harness)->loadingPreferences());
        QTRY_VERIFY(!stateOf(harness)->offlineLoading());
    }
    static void showAddressAndType(PageHarness &harness, const QString &address)
    {
        harness.click(QStringLiteral("addressToggle"));
        QTRY_VERIFY(harness.find(QStringLiteral("serverUrlField"))->isVisible());
        QVERIFY(harness.waitForFrame()); // the column lays itself out again
        harness.typeInto(QStringLiteral("serverUrlField"), address);
    }
    // Pictures for review, taken when VEK_LOGIN_SHOTS names a folder (run under xcb).
    static void shot(PageHarness &harness, const QString &name)
    {
        const QString folder = qEnvironmentVariable("VEK_LOGIN_SHOTS");
        if (folder.isEmpty())
            return;
        QTest::qWait(400);
        harness.window()->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
    QString stored() const { return m_store->entries.value(LoginPreferences::kPasswordEntry, QStringLiteral("<none>")); }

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
        CredentialStore::setInstance(nullptr);
        m_home.reset();
        AuthSession::reset();
    }

    // First start: nothing filled in, "Husk meg" ticked, the address hidden; the address is
    // checked before anything is sent.
    void addressChecks_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("error");
        QTest::newRow("none") << QString() << LoginScreenState::emptyAddressText();
        QTest::newRow("blanks and slashes only") << QStringLiteral("  // ") << LoginScreenState::emptyAddressText();
        QTest::newRow("capital scheme") << QStringLiteral("HTTP://server.no") << LoginScreenState::badSchemeText();
        QTest::newRow("no scheme") << QStringLiteral("server.no") << LoginScreenState::badSchemeText();
        QTest::newRow("other scheme") << QStringLiteral("ftp://server.no") << LoginScreenState::badSchemeText();
    }
    void addressChecks()
    {
        QFETCH(QString, address);
        QFETCH(QString, error);
        ServerFixture fx;
        PageHarness harness;
        waitLoaded(harness);
        QCOMPARE(harness.find(QStringLiteral("rememberMeBox"))->property("checked").toBool(), true);
        QVERIFY(!harness.find(QStringLiteral("serverUrlField"))->isVisible());
        QCOMPARE(harness.text(QStringLiteral("addressToggle")), QStringLiteral("Vis URL"));
        QCOMPARE(harness.text(QStringLiteral("emailField")), QString());
        QCOMPARE(harness.text(QStringLiteral("passwordField")), QString());
        QVERIFY(!harness.find(QStringLiteral("offlineCard"))->isVisible());
        if (!address.isEmpty()) {
            showAddressAndType(harness, address);
            QCOMPARE(harness.text(QStringLiteral("addressToggle")), QStringLiteral("Skjul URL"));
            // Hidden again: the field keeps its text and is still used.
            harness.click(QStringLiteral("addressToggle"));
            QTRY_VERIFY(!harness.find(QStringLiteral("serverUrlField"))->isVisible());
            QVERIFY(harness.waitForFrame()); // the column lays itself out again
        } else {
            shot(harness, QStringLiteral("login-empty"));
        }
        harness.click(QStringLiteral("signInButton"));
        QTRY_COMPARE(harness.text(QStringLiteral("errorText")), error);
        QVERIFY(harness.find(QStringLiteral("errorText"))->isVisible());
        QVERIFY(fx.server.requestsTo("POST", QStringLiteral("/auth/login")).isEmpty());
        QVERIFY(!harness.find(QStringLiteral("serverUrlField"))->isVisible());
        QCOMPARE(harness.find(QStringLiteral("signInButton"))->isEnabled(), true);
        QCOMPARE(harness.currentPage()->objectName(), QStringLiteral("LoginScreen"));
    }

    // A sign-in: what was sent, the session, the remembered data, and the job list shown; the next
    // start shows everything filled in.
    void signInRemembered()
    {
        ServerFixture fx;
        const QString base = fx.server.baseUrl();
        {
            PageHarness harness;
            waitLoaded(harness);
            showAddressAndType(harness, QStringLiteral("  ") + base + QStringLiteral("// "));
            harness.typeInto(QStringLiteral("emailField"), QStringLiteral(" ola@rezed.no "));
            harness.typeInto(QStringLiteral("passwordField"), QStringLiteral("demo123"));
            QCOMPARE(harness.find(QStringLiteral("passwordField"))->property("displayText").toString(),
                     QString(7, QChar(0x2022)));
            shot(harness, QStringLiteral("login-filled"));
            harness.click(QStringLiteral("signInButton"));
            QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
            QCOMPARE(harness.navigator()->depth(), 1);
            QCOMPARE(harness.navigator()->current()->name(), QStringLiteral("/jobs"));

            const auto logins = fx.server.requestsTo("POST", QStringLiteral("/auth/login"));
            QCOMPARE(logins.size(), 1);
            QCOMPARE(logins.first().formFields(),
                     (QList<QPair<QString, QString>>{{"username", "ola@rezed.no"}, {"password", "demo123"}}));
            QVERIFY(AuthSession::isAuthenticated());
            QCOMPARE(AuthSession::currentUser()->id, 1);
            QCOMPARE(AuthSession::baseUrl(), std::optional<QString>(base));
            QCOMPARE(AuthSession::password(), std::optional<QString>(QStringLiteral("demo123")));

            const Json prefs = readJsonFile(LoginPreferences::filePath());
            QCOMPARE(json::compact(prefs), json::compact(Json{{"remember_me", true},
                                                               {"server_url", json::toStd(base)},
                                                               {"email", "ola@rezed.no"},
                                                               {"password", ""}}));
            QCOMPARE(stored(), QStringLiteral("demo123"));
        }
        AuthSession::reset();
        PageHarness harness;
        waitLoaded(harness);
        QCOMPARE(harness.text(QStringLiteral("serverUrlField")), base);
        QCOMPARE(harness.text(QStringLiteral("emailField")), QStringLiteral("ola@rezed.no"));
        QCOMPARE(harness.text(QStringLiteral("passwordField")), QStringLiteral("demo123"));
        QVERIFY(!harness.find(QStringLiteral("serverUrlField"))->isVisible());
        QCOMPARE(AuthSession::baseUrl(), std::optional<QString>(base));
        // Filling the fields in saved nothing.
        QCOMPARE(stored(), QStringLiteral("demo123"));
    }

    // With "Husk meg" ticked and a keyring that asks the user first, the job list opens at once;
    // the password is stored when the keyring takes it, and dropped without a word when it
    // refuses. "Husk meg" unticked before the keyring answers removes the password after the
    // write, never before it.
    void signInWhileKeyringAsks_data()
    {
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("untickedMeanwhile");
        QTest::newRow("keyring takes it") << true << false;
        QTest::newRow("keyring refuses") << false << false;
        QTest::newRow("unticked before it answers") << true << true;
    }
    void signInWhileKeyringAsks()
    {
        QFETCH(bool, taken);
        QFETCH(bool, untickedMeanwhile);
        auto asking = std::make_shared<AskingStore>();
        m_store = asking;
        CredentialStore::setInstance(asking);
        ServerFixture fx;
        PageHarness harness;
        waitLoaded(harness);
        showAddressAndType(harness, fx.server.baseUrl());
        harness.typeInto(QStringLiteral("emailField"), QStringLiteral("ola@rezed.no"));
        harness.typeInto(QStringLiteral("passwordField"), QStringLiteral("demo123"));
        harness.click(QStringLiteral("signInButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
        QCOMPARE(asking->writesAsked, 1);
        QCOMPARE(stored(), QStringLiteral("<none>"));
        QCOMPARE(readJsonFile(LoginPreferences::filePath())["email"].get<std::string>(), "ola@rezed.no");

        const auto removed = std::make_shared<bool>(false);
        if (untickedMeanwhile) {
            [](std::shared_ptr<bool> removed) -> QCoro::Task<> {
                co_await LoginPreferences::save(QString(), QString(), false, QString());
                *removed = true;
            }(removed);
            QTest::qWait(100);
            QVERIFY(!*removed); // waits for the write before it
        }
        asking->answer(taken);
        if (untickedMeanwhile) {
            QTRY_VERIFY(*removed);
            QCOMPARE(stored(), QStringLiteral("<none>"));
        } else if (taken) {
            QTRY_COMPARE(stored(), QStringLiteral("demo123"));
        } else {
            QTest::qWait(200);
            QCOMPARE(stored(), QStringLiteral("<none>"));
        }
        QCOMPARE(harness.currentPage()->objectName(), QStringLiteral("JobsScreen"));
        QCOMPARE(harness.snackBarText(), QString());
    }

    // The keyring's read of the remembered password answers only while a sign-in to another
    // address runs (it first asked the user to unlock it). What the user typed stays, and the
    // sign-in's token never goes to the remembered address: both requests reach the typed one.
    // (The harness itself waits up to 10 s for the remembered data before it gives the page over.)
    void lateKeyringAnswerDuringSignIn()
    {
        auto asking = std::make_shared<AskingStore>();
        m_store = asking;
        CredentialStore::setInstance(asking);
        StandinServer remembered;
        QVERIFY(remembered.listen());
        remembered.installDefaultRoutes();
        asking->entries.insert(LoginPreferences::kPasswordEntry, QStringLiteral("remembered-pass"));
        writeFile(LoginPreferences::filePath(),
                  json::compact(Json{{"remember_me", true}, {"server_url", json::toStd(remembered.baseUrl())},
                                     {"email", "kari@rezed.no"}, {"password", ""}}));
        asking->holdReads();

        ServerFixture fx;
        const QString typed = fx.server.baseUrl();
        // The sign-in's answer comes late enough for the keyring to answer in between.
        fx.server.setGlobalDelay(300);
        PageHarness harness;
        QVERIFY(harness.waitForPage(QStringLiteral("LoginScreen")));
        QTRY_COMPARE(asking->readsAsked, 1);
        LoginScreenState *state = stateOf(harness);
        QVERIFY(state->loadingPreferences());
        showAddressAndType(harness, typed);
        harness.typeInto(QStringLiteral("emailField"), QStringLiteral("ola@rezed.no"));
        harness.typeInto(QStringLiteral("passwordField"), QStringLiteral("demo123"));
        harness.click(QStringLiteral("signInButton"));
        QTRY_COMPARE(fx.server.requests().size(), 1);
        asking->answerRead(true);
        QTRY_VERIFY(!state->loadingPreferences());
        // The typed fields stay as typed.
        QCOMPARE(state->serverUrl(), typed);
        QCOMPARE(state->email(), QStringLiteral("ola@rezed.no"));
        QCOMPARE(state->password(), QStringLiteral("demo123"));

        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
        QVERIFY2(remembered.requests().isEmpty(), remembered.requests().isEmpty() ? "" : remembered.requests().first().target.constData());
        const auto me = fx.server.requestsTo("GET", QStringLiteral("/auth/me"));
        QCOMPARE(me.size(), 1);
        QVERIFY(me.first().header("Authorization").value_or(QByteArray()).startsWith("Bearer "));
        QCOMPARE(AuthSession::baseUrl(), std::optional<QString>(typed));
        QCOMPARE(AuthSession::currentUser()->id, 1);
        // The password typed is the one remembered (the store's queue is free for the next test).
        asking->answer(true);
        QTRY_COMPARE(stored(), QStringLiteral("demo123"));
    }

    // Refused or failed sign-ins: the text shown, the fields as they were, the button usable.
    void signInFails_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        // The password goes out exactly as typed, blanks included.
        QTest::newRow("wrong password") << true << QStringLiteral(" demo123 ") << QStringLiteral("Feil e-post eller passord.");
        QTest::newRow("unreachable server") << false << QStringLiteral("demo123") << ApiClient::unreachableText();
    }
    void signInFails()
    {
        QFETCH(bool, reachable);
        QFETCH(QString, password);
        QFETCH(QString, error);
        ServerFixture fx;
        // A port nothing listens on.
        const QString address = reachable ? fx.server.baseUrl() : StandinServer::unusedBaseUrl();
        PageHarness harness;
        waitLoaded(harness);
        showAddressAndType(harness, address);
        harness.typeInto(QStringLiteral("emailField"), QStringLiteral("ola@rezed.no"));
        harness.typeInto(QStringLiteral("passwordField"), password);
        harness.click(QStringLiteral("signInButton"));
        QTRY_COMPARE(harness.text(QStringLiteral("errorText")), error);
        QTRY_VERIFY(harness.find(QStringLiteral("signInButton"))->isEnabled());
        QCOMPARE(harness.text(QStringLiteral("signInButton")), QStringLiteral("Logg inn"));
        QCOMPARE(harness.text(QStringLiteral("passwordField")), password);
        QCOMPARE(harness.text(QStringLiteral("emailField")), QStringLiteral("ola@rezed.no"));
        QCOMPARE(harness.currentPage()->objectName(), QStringLiteral("LoginScreen"));
        QCOMPARE(stored(), QStringLiteral("<none>"));
        if (reachable) {
            const auto logins = fx.server.requestsTo("POST", QStringLiteral("/auth/login"));
            QCOMPARE(logins.size(), 1);
            QCOMPARE(logins.first().formFields().value(1).second, password);
            shot(harness, QStringLiteral("login-error"));
        }
    }

    // A press while a sign-in runs is refused: the button reads "Logger inn..." and is disabled.
    void signingInBlocksSecondPress()
    {
        ServerFixture fx;
        auto slow = StandinResponse::json(Json{{"access_token", "x"}});
        slow.held = true; // kept back until the second press is in, however slow the machine
        fx.server.script("POST", QStringLiteral("/auth/login"), slow, 1);
        PageHarness harness;
        waitLoaded(harness);
        showAddressAndType(harness, fx.server.baseUrl());
        harness.click(QStringLiteral("signInButton"));
        QTRY_COMPARE(harness.text(QStringLiteral("signInButton")), QStringLiteral("Logger inn..."));
        QVERIFY(!harness.find(QStringLiteral("signInButton"))->isEnabled());
        harness.click(QStringLiteral("signInButton"));
        QTRY_COMPARE(fx.server.heldCount(), 1);
        fx.server.releaseHeld();
        // "/auth/me" refuses the unknown token.
        QTRY_VERIFY(!harness.text(QStringLiteral("errorText")).isEmpty());
        QCOMPARE(fx.server.requestsTo("POST", QStringLiteral("/auth/login")).size(), 1);
    }

    // "Husk meg" unticked removes the stored password at once; a change of the box while a save
    // runs is saved after it, so the file ends with the box's last state.
    void rememberMeChanges_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("remember");
        QTest::newRow("untick") << 1 << false;
        QTest::newRow("untick, tick while saving") << 2 << true;
        QTest::newRow("untick, tick, untick while saving") << 3 << false;
    }
    void rememberMeChanges()
    {
        QFETCH(int, clicks);
        QFETCH(bool, remember);
        auto slow = std::make_shared<SlowStore>();
        m_store = slow;
        CredentialStore::setInstance(slow);
        slow->entries.insert(LoginPreferences::kPasswordEntry, QStringLiteral("demo123"));
        writeFile(LoginPreferences::filePath(),
                  json::compact(Json{{"remember_me", true}, {"server_url", "http:" "//server.no"},
                                {"email", "ola@rezed.no"}, {"password", ""}}));
        ServerFixture fx;
        PageHarness harness;
        waitLoaded(harness);
        QCOMPARE(harness.text(QStringLiteral("passwordField")), QStringLiteral("demo123"));
        for (int i = 0; i < clicks; ++i)
            harness.click(QStringLiteral("rememberMeBox"));
        LoginScreenState *state = stateOf(harness);
        QVERIFY(state->savingPreferences());
        slow->released = true;
        QTRY_VERIFY(!state->savingPreferences());
        QCOMPARE(state->rememberMe(), remember);
        QCOMPARE(harness.find(QStringLiteral("rememberMeBox"))->property("checked").toBool(), remember);
        const Json prefs = readJsonFile(LoginPreferences::filePath());
        QCOMPARE(prefs["remember_me"].get<bool>(), remember);
        QCOMPARE(prefs["email"].get<std::string>(), remember ? "ola@rezed.no" : "");
        // The first untick removed it; ticking again does not bring it back.
        QCOMPARE(stored(), QStringLiteral("<none>"));
    }

    // The texts of an offline tile.
    void offlineTile_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("projectNumber");
        QTest::addColumn<std::optional<DateTime>>("synced");
        QTest::addColumn<QVariantMap>("tile");
        const DateTime march = DateTime::local(2025, 3, 5, 14, 7, 59);
        QTest::newRow("synced") << "Trafo" << "P-1" << std::optional<DateTime>(march)
                                << QVariantMap{{"title", "Trafo"}, {"subtitle", "P-1 | Bergen | Kunde AS"},
                                               {"abraText", "4 ABRA-er lagret lokalt"},
                                               {"syncText", "Synkronisert 05.03.2025 14:07"}};
        QTest::newRow("UTC time shown local")
            << "Trafo" << "" << std::optional<DateTime>(DateTime::utc(2025, 3, 5, 14, 7))
            << QVariantMap{{"title", "Trafo"}, {"subtitle", "Bergen | Kunde AS"},
                           {"abraText", "4 ABRA-er lagret lokalt"},
                           {"syncText", "Synkronisert " + DateTime::utc(2025, 3, 5, 14, 7).toLocal().format("dd.MM.yyyy HH:mm")}};
        QTest::newRow("no title, never synced")
            << "" << "" << std::optional<DateTime>()
            << QVariantMap{{"title", "Uten navn"}, {"subtitle", "Bergen | Kunde AS"},
                           {"abraText", "4 ABRA-er lagret lokalt"}, {"syncText", "Ikke synkronisert ennå"}};
    }
    void offlineTile()
    {
        QFETCH(QString, title);
        QFETCH(QString, projectNumber);
        QFETCH(std::optional<DateTime>, synced);
        QFETCH(QVariantMap, tile);
        Job job;
        job.id = 7;
        job.title = title;
        job.projectNumber = projectNumber;
        job.location = QStringLiteral("Bergen");
        job.customer = QStringLiteral("Kunde AS");
        OfflineJobStatus::Changes changes;
        changes.cachedAbraCount = 4;
        changes.lastSyncedAt = synced;
        QCOMPARE(LoginScreenState::tileOf({job, OfflineJobStatus::empty(7).copyWith(changes)}), tile);
    }

    // A job held offline is listed (latest download first) and opens without signing in; the
    // list is read again when its page closes.
    void offlineJobOpens()
    {
        ServerFixture fx;
        fx.signIn(1);
        AuthSession::setPassword(QStringLiteral("demo123"));
        Job older;
        older.id = 3;
        older.title = QStringLiteral("Gammel <b>jobb</b>");
        Job newer;
        newer.id = 5;
        newer.title = QStringLiteral("Nytt trafo-anlegg");
        newer.projectNumber = QStringLiteral("P-55");
        writePack(older, 0, std::nullopt, DateTime::local(2025, 1, 2));
        writePack(newer, 2, DateTime::local(2025, 3, 5, 14, 7), DateTime::local(2025, 3, 5, 14, 7));

        PageHarness harness;
        waitLoaded(harness);
        QTRY_VERIFY(harness.find(QStringLiteral("offlineCard"))->isVisible());
        QCOMPARE(harness.text(QStringLiteral("offlineTitle")), QStringLiteral("Tilgjengelig offline"));
        QQuickItem *first = harness.find(QStringLiteral("offlineTile_0"));
        QQuickItem *second = harness.find(QStringLiteral("offlineTile_1"));
        QVERIFY(first && second);
        QCOMPARE(findItem(first, QStringLiteral("offlineJobTitle"))->property("text").toString(), newer.title);
        QCOMPARE(findItem(first, QStringLiteral("offlineJobSubtitle"))->property("text").toString(), QStringLiteral("P-55"));
        QCOMPARE(findItem(first, QStringLiteral("offlineJobAbras"))->property("text").toString(),
                 QStringLiteral("2 ABRA-er lagret lokalt"));
        QCOMPARE(findItem(first, QStringLiteral("offlineJobSync"))->property("text").toString(),
                 QStringLiteral("Synkronisert 05.03.2025 14:07"));
        QVERIFY(!findItem(second, QStringLiteral("offlineJobSubtitle"))->isVisible());
        QCOMPARE(findItem(second, QStringLiteral("offlineJobTitle"))->property("textFormat").toInt(), int(Qt::PlainText));
        shot(harness, QStringLiteral("login-offline"));

        harness.tapIn(QStringLiteral("offlineTile_0"), QStringLiteral("openOfflineButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("JobDetailScreen")));
        QVERIFY(!AuthSession::token());
        QVERIFY(!AuthSession::currentUser());
        QVERIFY(!AuthSession::password());
        QCOMPARE(AuthSession::baseUrl(), std::optional<QString>(QString()));
        const QVariant argument = harness.navigator()->current()->argument();
        QVERIFY(argument.canConvert<Job>());
        QCOMPARE(argument.value<Job>().id, 5);
        QCOMPARE(harness.navigator()->current()->name(), QStringLiteral("/job-detail"));
        QCOMPARE(harness.navigator()->depth(), 2);
        QVERIFY(fx.server.requestsTo("POST", QStringLiteral("/auth/login")).isEmpty());

        // Taken off offline while it was open: gone from the list after coming back.
        QVERIFY(QDir(OfflineJobStore::jobFolderPath(5)).removeRecursively());
        harness.navigator()->pop();
        QVERIFY(harness.waitForPage(QStringLiteral("LoginScreen")));
        QTRY_VERIFY(!harness.find(QStringLiteral("offlineTile_1")));
        QCOMPARE(findItem(harness.find(QStringLiteral("offlineTile_0")), QStringLiteral("offlineJobTitle"))
                     ->property("text").toString(),
                 older.title);
    }
};

VEK_TEST_MAIN(LoginTest)
#include "tst_login.moc"
