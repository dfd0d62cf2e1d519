// The program ends cleanly while its pages still wait for the server. Each round runs this program
// again as a child ("--close"): the real window against a stand-in server that keeps every answer
// back, with the job list loading, a job's risk analysis reading its state and the site report's AI
// buttons asking whether the feature is on; the window is closed once the server has all those
// requests, and the child ends as the program does (VekRezedApp::endAfterClose, then the end of
// main). Before the application object goes, the child looks for connection managers and threads
// of the program still alive (test::leftAtEnd) and prints what it found.

#include "DemoData.h"
#include "Navigator.h"
#include "StandinServer.h"
#include "TestSupport.h"
#include "VekRezedApp.h"

#include "config/Durations.h"
#include "models/UserProfile.h"
#include "services/auth/AuthSession.h"
#include "services/net/HttpExchange.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>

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
        AuthSession::setBaseUrl(server.baseUrl());
        AuthSession::setToken(server.issueToken(1));
        for (const Json &user : server.data()["users"])
            if (user.value("id", std::int64_t(0)) == 1)
                AuthSession::setCurrentUser(UserProfile::fromJson(user));
        const Job job = test::demoJob(server, kJob);
        server.holdAnswers(true);

        auto engine = std::make_unique<QQmlApplicationEngine>();
        if (!VekRezedApp::load(*engine))
            return 4;
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
        auto *navigator = engine->singletonInstance<Navigator *>(qmlTypeId("VekRezed.Widgets", 1, 0, "Navigator"));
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
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 2 && qstrcmp(argv[1], "--close") == 0)
        return closeWhileLoading(argc, argv);
    QGuiApplication app(argc, argv);
    test::initTestApplication();
    return test::runTestProgram([&] {
        AppCloseTest test;
        return QTest::qExec(&test, argc, argv);
    });
}

#include "tst_app_close.moc"
