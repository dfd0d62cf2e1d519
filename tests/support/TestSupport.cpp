#include "TestSupport.h"

#include "VekRezedApp.h"
#include "config/Durations.h"
#include "platform/MemoryTuning.h"
#include "platform/ProgramEnd.h"
#include "platform/ReaderPool.h"
#include "services/net/HttpExchange.h"
#include "platform/WriterLane.h"
#include "services/net/ApiException.h"
#include "services/auth/AuthSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QQuickStyle>
#include <QStandardPaths>

#include <cstdio>
#include <utility>

namespace vek::test {

ThreadPoolGate::ThreadPoolGate(QThreadPool &pool)
    : m_gate(std::make_shared<QSemaphore>()), m_threads(pool.maxThreadCount())
{
    for (int i = 0; i < m_threads; ++i)
        pool.start([gate = m_gate] { gate->acquire(); });
    if (!QTest::qWaitFor([this, &pool] { return pool.activeThreadCount() == m_threads; }, 5000))
        qWarning("%s did not fill", qPrintable(pool.objectName()));
}

ThreadPoolGate::~ThreadPoolGate()
{
    release();
}

void ThreadPoolGate::release()
{
    m_gate->release(std::exchange(m_threads, 0));
}

ReaderPoolGate::ReaderPoolGate() : ThreadPoolGate(readerPool()) {}

WriterLaneGate::WriterLaneGate() : ThreadPoolGate(writerLane()) {}

QList<AcceptedAnswer> acceptedAnswers()
{
    return {
        {"204 empty", 204, QByteArray()},
        {"200 empty", 200, QByteArray()},
        {"201 empty", 201, QByteArray()},
        {"200 {}", 200, QByteArray("{}")},
        {"200 list", 200, QByteArray("[]")},
        {"200 object without id", 200, QByteArray(R"({"ok":true})")},
    };
}

void addAcceptedAnswerRows()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    for (const AcceptedAnswer &answer : acceptedAnswers())
        QTest::newRow(answer.name) << answer.status << answer.body;
}

StandinResponse acceptedAnswer(int status, const QByteArray &body)
{
    return StandinResponse::raw(body, status, body.isEmpty() ? QByteArray() : QByteArray("application/json"));
}

QString outcome(const std::function<QString()> &call)
{
    try {
        return call();
    } catch (const ApiException &e) {
        return QStringLiteral("ApiException: ") + e.message();
    } catch (const JsonTypeError &) {
        return QStringLiteral("JsonTypeError");
    } catch (const std::exception &e) {
        return QStringLiteral("other: ") + QString::fromUtf8(e.what());
    }
}

void initTestApplication()
{
    noteThreadsBeforeTests();
    tuneMemoryForTransfers(); // as the program runs
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::temp().filePath(QStringLiteral("vek-test-runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    }
    QStandardPaths::setTestModeEnabled(true);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // Every wait a hundredth of its length; every time-out a tenth (the usual 30 s becomes 3 s), so
    // that a machine busy with parallel builds and sanitizers does not turn a slow answer into a
    // failure. Tests of time-outs themselves shorten them with TimeoutScale.
    durations::setScale(0.01);
    durations::setTimeoutScale(kTestTimeoutScale);
    // A message stays five times as long (20 s), as long as a test waits for anything: a test that
    // opens a page before it looks for a message raised meanwhile still finds it on a busy machine.
    durations::setShownScale(5.0);
    VekRezedApp::registerTypes();
}

namespace {

QString threadName(const QDir &tasks, const QString &task)
{
    QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
    return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : QString();
}

QStringList threadIds(const QDir &tasks)
{
    return tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

const QDir &ownTasks()
{
    static const QDir tasks(QStringLiteral("/proc/self/task"));
    return tasks;
}

// The threads there before the tests began (the first call): the toolkit's and the libraries'.
const QStringList &threadsBefore()
{
    static const QStringList before = threadIds(ownTasks());
    return before;
}

QStringList aliveNow()
{
    QStringList left;
    if (const int managers = net::ConnectionManagers::alive())
        left << QStringLiteral("%1 connection manager(s)").arg(managers);
    // The program's threads by the names they carry (the system cuts a name to 15 bytes): a
    // connection manager's, and those of the program's pools, which are named "vek-...". The
    // toolkit's own service threads (its proxy lookup, its name lookups' pool, the D-Bus
    // connection) are not the program's; Qt's global pool is waited for by the end itself. A thread
    // started since the tests began bears the name of the thread that started it, the binary's,
    // until it names itself: it is counted until it has.
    const QDir &tasks = ownTasks();
    const QString main = QString::number(QCoreApplication::applicationPid());
    const QString binary = threadName(tasks, main);
    for (const QString &task : threadIds(tasks)) {
        if (task == main)
            continue;
        const QString name = threadName(tasks, task);
        if (name.startsWith(QLatin1String("QNetworkAccessM")) || name.startsWith(QLatin1String("vek-")))
            left << QStringLiteral("thread %1 \"%2\"").arg(task, name);
        else if (name == binary && !threadsBefore().contains(task))
            left << QStringLiteral("thread %1 \"%2\", not yet named").arg(task, name);
    }
    return left;
}

} // namespace

void noteThreadsBeforeTests()
{
    (void)threadsBefore();
}

QStringList leftAtEnd()
{
    // A thread that has ended its work (a pool's joined thread) leaves the system's list a moment
    // later, and one just started names itself a moment later: what is still there after a few
    // seconds has not ended.
    QStringList left = aliveNow();
    QElapsedTimer clock;
    clock.start();
    while (!left.isEmpty() && clock.elapsed() < 5000) {
        QThread::msleep(10);
        left = aliveNow();
    }
    return left;
}

int runTestProgram(const std::function<int()> &run)
{
    noteThreadsBeforeTests();
    int code = 0;
    {
        net::ConnectionManagers managers;
        code = run();
        if (!endProgram()) {
            std::fprintf(stderr, "FAIL!  : a reader still ran past its bound at the end of the tests\n");
            endProcessNow(1);
        }
    }
    const QStringList left = leftAtEnd();
    if (left.isEmpty())
        return code;
    std::fprintf(stderr, "FAIL!  : alive as the application object goes: %s\n", qPrintable(left.join(QLatin1String(", "))));
    std::fflush(stderr);
    return code ? code : 1;
}

ServerFixture::ServerFixture()
{
    AuthSession::reset();
    server.installDefaultRoutes();
    if (!server.listen())
        qFatal("stand-in server could not listen");
    AuthSession::setBaseUrl(server.baseUrl());
}

ServerFixture::~ServerFixture()
{
    AuthSession::reset();
}

void ServerFixture::signIn(std::int64_t userId)
{
    AuthSession::setToken(server.issueToken(userId));
    for (const Json &user : server.data()["users"]) {
        if (user.value("id", std::int64_t(0)) == userId)
            AuthSession::setCurrentUser(UserProfile::fromJson(user));
    }
}

TimeoutScale::TimeoutScale(double factor) : m_previous(durations::timeoutScale())
{
    durations::setTimeoutScale(factor);
}

TimeoutScale::~TimeoutScale()
{
    durations::setTimeoutScale(m_previous);
}

WaitRecorder::WaitRecorder()
{
    durations::setWaitObserver([this](std::chrono::milliseconds unscaled) { waits << unscaled.count(); });
}

WaitRecorder::~WaitRecorder()
{
    durations::setWaitObserver({});
}

TempHome::TempHome()
    : m_oldUserProfile(qgetenv("USERPROFILE")), m_oldAppData(qgetenv("APPDATA")), m_oldHome(qgetenv("HOME"))
{
    QDir(dir.path()).mkpath(QStringLiteral("profile"));
    QDir(dir.path()).mkpath(QStringLiteral("appdata"));
    qputenv("USERPROFILE", path(QStringLiteral("profile")).toUtf8());
    qputenv("APPDATA", path(QStringLiteral("appdata")).toUtf8());
    qputenv("HOME", path(QStringLiteral("profile")).toUtf8());
}

TempHome::~TempHome()
{
    qputenv("USERPROFILE", m_oldUserProfile);
    qputenv("APPDATA", m_oldAppData);
    qputenv("HOME", m_oldHome);
}

QString TempHome::path(const QString &relative) const
{
    return relative.isEmpty() ? dir.path() : QDir(dir.path()).filePath(relative);
}

} // namespace vek::test
