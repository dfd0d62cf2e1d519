// A process that keeps saving job state edits into an offline pack and syncing them with the
// server is killed (SIGKILL) at random moments. After every kill the pack must be whole: each file
// parses and holds the content before or after the edit under way, the pending flag is set whenever
// the pack's job state differs from the server's, and the next sync delivers the last saved edit.
//
// The child is this very executable, started with --crash-child; the stand-in server runs in the
// test process, which keeps its event loop turning while the child works.

#include "TestSupport.h"
#include "services/net/HttpExchange.h"

#include "config/Durations.h"
#include "models/Job.h"
#include "models/JobStateModel.h"
#include "platform/AppFolders.h"
#include "services/auth/AuthSession.h"
#include "services/jobs/JobStateApi.h"
#include "services/jobs/OfflineJobStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace vek;
using namespace vek::test;

namespace {

constexpr std::int64_t kJobId = 1;
constexpr int kKills = 50;

QString editText(std::int64_t n)
{
    return QStringLiteral("endring %1").arg(n);
}

// The number of an edit text, -1 for any other text (the state before the first edit).
std::int64_t editNumber(const QString &text)
{
    if (!text.startsWith(QLatin1String("endring ")))
        return -1;
    bool ok = false;
    const std::int64_t n = text.mid(8).toLongLong(&ok);
    return ok ? n : -1;
}

void say(const QByteArray &line)
{
    // Straight to the pipe: nothing may wait in a buffer when the kill comes.
    const QByteArray out = line + '\n';
    (void)!::write(STDOUT_FILENO, out.constData(), size_t(out.size()));
}

// Saves edits first, next, ... for ever; every third save is followed by a sync.
QCoro::Task<> childLoop(std::int64_t first)
{
    JobStateApi api;
    OfflineJobStore store;
    say("ready");
    for (std::int64_t n = first;; ++n) {
        co_await api.saveJobState(kJobId, JobStateModel().copyWith({.sjaDescription = editText(n)}));
        say("saved " + QByteArray::number(n));
        if (n % 3 == 0) {
            co_await store.syncPendingChanges(kJobId);
            say("synced");
        }
    }
}

int runChild(const QStringList &args)
{
    // --crash-child <documents folder> <server address> <token> <first edit>
    AppFolders::setDocuments(args.at(2));
    AuthSession::setBaseUrl(args.at(3));
    AuthSession::setToken(args.at(4));
    auto loop = childLoop(args.at(5).toLongLong());
    return QCoreApplication::exec();
}

std::int64_t lastSaved(const QByteArray &output, std::int64_t before)
{
    std::int64_t last = before;
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("saved "))
            last = line.mid(6).toLongLong();
    }
    return last;
}

} // namespace

class OfflineCrashTest : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileSavingAndSyncing()
    {
        // Nothing here waits on purpose; real time-outs keep a loaded machine from failing a request.
        durations::setScale(1.0);
        TempHome home;
        const QString documents = home.path(QStringLiteral("documents"));
        AppFolders::setDocuments(documents);
        ServerFixture fx;
        fx.signIn(1);
        OfflineJobStore store;
        Job job;
        job.id = kJobId;
        job.title = QStringLiteral("Krasjprøve");
        QVERIFY(await(store.enableOfflineForJob(job)).isAvailable());
        const QString folder = OfflineJobStore::jobFolderPath(kJobId);

        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        QRandomGenerator random(seed);

        std::int64_t saved = -1; // the last edit a child reported as saved
        int killedAfterSaves = 0;
        for (int kill = 0; kill < kKills; ++kill) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--crash-child"), documents, fx.server.baseUrl(), *AuthSession::token(),
                         QString::number(saved + 1)});
            QVERIFY(child.waitForStarted(10000));
            QByteArray output;
            QObject::connect(&child, &QProcess::readyReadStandardOutput, &child,
                             [&] { output += child.readAllStandardOutput(); });
            // Every other kill waits for a first save, so that half of them surely land while
            // the child is at work; the others may come at any moment from the start on.
            if (kill % 2 == 0)
                QTRY_VERIFY_WITH_TIMEOUT(output.startsWith("ready\n"), 20000);
            else
                QTRY_VERIFY_WITH_TIMEOUT(output.contains("saved "), 20000);
            QTest::qWait(int(random.bounded(30)));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(10000));
            output += child.readAllStandardOutput();
            const std::int64_t before = saved;
            saved = lastSaved(output, saved);
            if (saved > before)
                ++killedAfterSaves;

            // Every file of the pack parses.
            for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.json")}, QDir::Files)) {
                QFile in(file.filePath());
                QVERIFY(in.open(QIODevice::ReadOnly));
                QVERIFY2(json::tryParse(in.readAll()).has_value(), qPrintable(file.fileName()));
            }
            const OfflineJobStatus status = await(store.getStatus(kJobId));
            QVERIFY(status.isAvailable());

            // The pack's job state is the last saved edit or the one under way.
            const std::optional<JobStateModel> local = await(store.readCachedJobState(kJobId));
            QVERIFY(local);
            const std::int64_t held = editNumber(local->sjaDescription());
            QVERIFY2(held == saved || held == saved + 1,
                     qPrintable(QStringLiteral("kill %1: pack holds %2, last saved %3").arg(kill).arg(held).arg(saved)));

            // Whatever the server lacks is flagged.
            const Json &onServer = fx.server.data()["job_states"][std::to_string(kJobId)];
            const QString serverText = onServer.is_object() ? json::readString(onServer, "sja_description") : QString();
            if (serverText != local->sjaDescription())
                QVERIFY2(status.pendingJobStateSync(), qPrintable(QStringLiteral("kill %1: unsent edit not flagged").arg(kill)));

            // The next sync delivers it.
            await(store.syncPendingChanges(kJobId));
            QCOMPARE(json::readString(fx.server.data()["job_states"][std::to_string(kJobId)], "sja_description"),
                     local->sjaDescription());
            QVERIFY(!await(store.getStatus(kJobId)).pendingJobStateSync());
            saved = held;
        }
        // The kills did land while the child was at work, not only before its first save.
        QVERIFY2(killedAfterSaves >= kKills / 2, qPrintable(QString::number(killedAfterSaves)));
        AppFolders::setDocuments({});
        durations::setScale(0.01);
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--crash-child") == 0) {
        QCoreApplication app(argc, argv);
        net::ConnectionManagers managers;
        return runChild(app.arguments());
    }
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    vek::test::initTestApplication();
    return vek::test::runTestProgram([&] {
        OfflineCrashTest tc;
        QTEST_SET_MAIN_SOURCE_PATH
        return QTest::qExec(&tc, argc, argv);
    });
}

#include "tst_offline_crash.moc"
