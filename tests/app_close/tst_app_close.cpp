// The program ends cleanly while its pages still wait for the server. Each round runs this program
// again as a child ("--close"): the real window against a stand-in server that keeps every answer
// back, with the job list loading, a job's risk analysis reading its state and the site report's AI
// buttons asking whether the feature is on; the window is closed once the server has all those
// requests, and the child ends as the program does (VekRezedApp::endAfterClose, then the end of
// main). Before the application object goes, the child looks for connection managers and threads
// of the program still alive (test::leftAtEnd) and prints what it found.
// A child ("--save") also edits the risk analysis at this test's own server and closes the window
// twice while the edit's save waits; the test then opens the page again as after a restart.

#include "DemoData.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "PageOpeners.h"
#include "StandinServer.h"
#include "TestSupport.h"
#include "VekRezedApp.h"

#include "config/Durations.h"
#include "models/UserProfile.h"
#include "platform/AppFolders.h"
#include "services/auth/AuthSession.h"
#include "services/jobs/JobStateApi.h"
#include "services/net/HttpExchange.h"
#include "services/saves/PendingSaves.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

using namespace vek;

namespace {

constexpr std::int64_t kJob = 1;
// A teardown under a manager's thread does not crash every time.
constexpr int kRounds = 3;

bool allAsked(const test::StandinServer &server)
{
    return !server.requestsTo("GET", QStringLiteral("/jobs")).isEmpty()
           && !server.requestsTo("GET", QStringLiteral("/jobs/%1/state").arg(kJob)).isEmpty()
           && !server.requestsTo("GET", QStringLiteral("/jobs/%1/site-report").arg(kJob)).isEmpty()
           && !server.requestsTo("GET", QStringLiteral("/ai/feature")).isEmpty();
}

// Signs in user 1 of data's demo users at baseUrl with token.
void signIn(test::StandinServer &data, const QString &baseUrl, const QString &token)
{
    AuthSession::setBaseUrl(baseUrl);
    AuthSession::setToken(token);
    for (const Json &user : data.data()["users"])
        if (user.value("id", std::int64_t(0)) == 1)
            AuthSession::setCurrentUser(UserProfile::fromJson(user));
}

Navigator *navigatorOf(QQmlApplicationEngine &engine)
{
    return engine.singletonInstance<Navigator *>(qmlTypeId("VekRezed.Widgets", 1, 0, "Navigator"));
}

int closeWhileLoading(int argc, char **argv)
{
    QApplication app(argc, argv);
    test::initTestApplication();
    int code = 0;
    {
        net::ConnectionManagers managers;
        test::TempHome home;
        test::StandinServer server;
        server.installDefaultRoutes();
        if (!server.listen())
            return 3;
        signIn(server, server.baseUrl(), server.issueToken(1));
        const Job job = test::demoJob(server, kJob);
        server.holdAnswers(true);

        auto engine = std::make_unique<QQmlApplicationEngine>();
        if (!VekRezedApp::load(*engine))
            return 4;
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
        Navigator *navigator = navigatorOf(*engine);
        navigator->openNamed(QStringLiteral("/jobs"));
        navigator->openNamed(QStringLiteral("/risk-analysis"), QVariant::fromValue(job));
        navigator->openNamed(QStringLiteral("/site-report"), QVariant::fromValue(job));
        QTimer poll;
        QElapsedTimer waited;
        waited.start();
        QObject::connect(&poll, &QTimer::timeout, window, [&] {
            if (!allAsked(server) && waited.elapsed() < 60'000)
                return;
            poll.stop();
            std::printf("asked %s\n", allAsked(server) ? "all" : "not all");
            window->close();
        });
        poll.start(10);
        code = app.exec();
        code = VekRezedApp::endAfterClose(code, [&engine] { engine.reset(); });
    }
    // What is still alive as the application object is about to go.
    const QStringList left = test::leftAtEnd();
    std::printf("left: %s\n", qPrintable(left.join(QLatin1String(", "))));
    std::fflush(stdout);
    return code;
}

// The parent has written a line to this child's input.
bool toldOnInput()
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    char line[8];
    return ::poll(&input, 1, 0) > 0 && ::read(STDIN_FILENO, line, sizeof line) > 0;
}

const QString kFirstEdit = QStringLiteral(" E1.");
const QString kSecondEdit = QStringLiteral(" E2.");

// The child of closingWhileASaveWaits: the real window on the risk analysis of job 1, at the
// parent's server (baseUrl), its kept edits in folder. The first edit is typed into the description;
// while its save waits (`wait`: "held", its answer kept back, until the parent says so on the
// input; "paused", in the pause before its next attempt after a 503) the second edit is typed and
// the window closed twice, and the child ends as the program does.
int closeWhileSaving(int argc, char **argv, const QString &wait, const QString &baseUrl, const QString &token,
                     const QString &folder)
{
    QApplication app(argc, argv);
    test::initTestApplication();
    // The program's time-outs: the held answer's attempt is not cut while a loaded machine takes
    // its time to the close.
    durations::setTimeoutScale(1.0);
    int code = 0;
    {
        net::ConnectionManagers managers;
        AppFolders::setSupport(folder);
        test::StandinServer demo; // the demo data alone: the user and the job
        demo.installDefaultRoutes();
        signIn(demo, baseUrl, token);
        auto engine = std::make_unique<QQmlApplicationEngine>();
        if (!VekRezedApp::load(*engine))
            return 4;
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
        navigatorOf(*engine)->openNamed(QStringLiteral("/risk-analysis"), QVariant::fromValue(test::demoJob(demo, kJob)));

        bool typed = false;
        bool paused = false;
        durations::setWaitObserver([&](std::chrono::milliseconds unscaled) {
            if (!typed || unscaled != JobStateApi::kRetryStep)
                return;
            // The pause outlasts the child: the close always falls in it.
            durations::setScale(1000);
            paused = true;
        });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, window, [&] {
            auto *field = window->findChild<QQuickItem *>(QStringLiteral("descriptionField"));
            QObject *state = window->findChild<QObject *>(QStringLiteral("riskAnalysisState"));
            if (!field || !state || !state->property("loaded").toBool())
                return;
            if (!typed) {
                field->setProperty("text", field->property("text").toString() + kFirstEdit);
                typed = true;
                return;
            }
            if (!(wait == u"paused" ? paused : toldOnInput()))
                return;
            poll.stop();
            field->setProperty("text", field->property("text").toString() + kSecondEdit);
            window->close();
            window->close();
        });
        poll.start(10);
        code = app.exec();
        code = VekRezedApp::endAfterClose(code, [&engine] { engine.reset(); });
    }
    return code;
}

} // namespace

class AppCloseTest : public QObject
{
    Q_OBJECT

private slots:
    // The window closed while the job list, a job's state and the AI feature checks wait for the
    // server: nothing of the network outlives the end, and the process ends with status 0.
    void closingWhileLoading()
    {
        for (int round = 1; round <= kRounds; ++round) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--close")});
            QVERIFY(child.waitForFinished(240'000));
            const QByteArray output = child.readAllStandardOutput();
            qInfo().noquote() << "round" << round << output.trimmed();
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            QVERIFY2(output.contains("asked all\n"), output.constData());
            QVERIFY2(output.contains("left: \n"), output.constData());
        }
    }

    void closingWhileASaveWaits_data()
    {
        QTest::addColumn<QString>("wait");
        QTest::newRow("an answer that never comes") << QStringLiteral("held");
        QTest::newRow("the pause before its next attempt") << QStringLiteral("paused");
    }

    // An edit whose save waits as the window is closed twice (the user does not wait), and a second
    // edit made meanwhile: the end cuts the wait, the first save fails as one the close gave up on,
    // and the second, queued behind it, is on disk before the program has ended. After a restart the
    // page's read sends the newest edit.
    void closingWhileASaveWaits()
    {
        QFETCH(QString, wait);
        test::ServerFixture fx;
        fx.signIn(1);
        const QString path = QStringLiteral("/jobs/%1/state").arg(kJob);
        if (wait == u"held")
            fx.server.holdAnswersTo("PUT", path);
        else
            fx.server.script("PUT", path, test::StandinResponse::empty(503));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--save"), wait, fx.server.baseUrl(), fx.server.issueToken(1), folder.path()});
        if (wait == u"held") {
            QTRY_VERIFY_WITH_TIMEOUT(fx.server.heldCount() == 1 || child.state() == QProcess::NotRunning, 120'000);
            child.write("go\n");
        }
        QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 240'000);
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(fx.server.requestsTo("PUT", path).size(), 1);
        fx.server.holdAnswersTo("PUT", QString());
        fx.server.releaseHeld();

        // The restart.
        AppFolders::setSupport(folder.path());
        {
            test::PageHarness harness;
            QVERIFY(test::openRiskAnalysis(harness, test::demoJob(fx.server, kJob)));
            QTRY_VERIFY(QString::fromStdString(fx.server.data()["job_states"]["1"].value("sja_description", std::string()))
                            .endsWith(kFirstEdit + kSecondEdit));
            QTRY_COMPARE(PendingSaves::instance().count(), 0);
        }
        AppFolders::setSupport(QString());
    }

    void guardSeesTheProgramsThreads_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("counted");
        QTest::newRow("a pool's") << QByteArray("vek-readers") << true;
        QTest::newRow("a connection manager's") << QByteArray("QNetworkAccessManager thread") << true;
        QTest::newRow("one just started, not yet named") << QByteArray() << true;
        QTest::newRow("the toolkit's name lookups") << QByteArray("Thread (pooled)") << false;
    }

    // The guard at the end of every test binary (test::leftAtEnd) counts a thread started since the
    // tests began by its name, and one that still bears the binary's name as the program's.
    void guardSeesTheProgramsThreads()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, counted);
        std::atomic<pid_t> id{0};
        std::atomic_bool ends{false};
        std::thread thread([&] {
            if (!name.isEmpty())
                pthread_setname_np(pthread_self(), name.left(15).constData());
            id = gettid();
            while (!ends)
                QThread::msleep(5);
        });
        QTRY_VERIFY(id != 0);
        const QStringList left = test::leftAtEnd();
        ends = true;
        thread.join();
        const QString entry = QStringLiteral("thread %1 ").arg(id.load());
        QCOMPARE(std::any_of(left.begin(), left.end(), [&](const QString &one) { return one.startsWith(entry); }),
                 counted);
    }
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 2 && qstrcmp(argv[1], "--close") == 0)
        return closeWhileLoading(argc, argv);
    if (argc == 6 && qstrcmp(argv[1], "--save") == 0)
        return closeWhileSaving(argc, argv, QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]),
                                QString::fromUtf8(argv[4]), QString::fromUtf8(argv[5]));
    QGuiApplication app(argc, argv);
    test::initTestApplication();
    return test::runTestProgram([&] {
        AppCloseTest test;
        return QTest::qExec(&test, argc, argv);
    });
}

#include "tst_app_close.moc"
