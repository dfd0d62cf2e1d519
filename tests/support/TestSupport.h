#pragma once

#include "StandinServer.h"
#include "config/Durations.h"
#include "json/Json.h"

#include <QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <QSemaphore>
#include <QThreadPool>
#include <QTemporaryDir>
#include <QStringList>
#include <QTest>

#include "TryWaits.h"

#include <functional>
#include <memory>

namespace vek::test {

namespace detail {
template<typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &error, bool &done,
                    QEventLoop &loop)
{
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
inline QCoro::Task<> drive(QCoro::Task<> task, std::exception_ptr &error, bool &done, QEventLoop &loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
} // namespace detail

// Runs a task to its end in a nested event loop and gives back its value or rethrows its error.
// (QCoro::waitFor never returns when the task throws.)
template<typename T>
T await(QCoro::Task<T> &&task)
{
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    detail::drive(std::move(task), result, error, done, loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}
inline void await(QCoro::Task<> &&task)
{
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    detail::drive(std::move(task), error, done, loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}

// Runs body, expecting it to throw E; gives back the exception's text ("" when nothing was thrown,
// "<other: ...>" for an exception of another type).
template<typename E>
QString thrownText(const std::function<void()> &body)
{
    try {
        body();
    } catch (const E &error) {
        if constexpr (requires { error.message(); })
            return error.message();
        else
            return QString::fromUtf8(error.what());
    } catch (const std::exception &other) {
        return QStringLiteral("<other: %1>").arg(QString::fromUtf8(other.what()));
    }
    return QString();
}

// What a caller sees of a call: its value, or "ApiException: <text>", "JsonTypeError" or
// "other: <what>".
QString outcome(const std::function<QString()> &call);

// Success answers that carry nothing a caller could read: 204, 200 and 201 without a body, an
// empty object, a list where an object was expected, an object without the usual fields. Adds the columns "status"
// (int) and "body" (QByteArray); acceptedAnswer makes the answer of a row.
struct AcceptedAnswer
{
    const char *name;
    int status;
    QByteArray body;
};
QList<AcceptedAnswer> acceptedAnswers();
void addAcceptedAnswerRows();
StandinResponse acceptedAnswer(int status, const QByteArray &body);

// A stand-in server with every resource and its demo data, and a session pointed at it.
struct ServerFixture
{
    ServerFixture();
    ~ServerFixture();
    StandinServer server;
    // Signs the demo user in directly (a token in the session and the user as current user).
    void signIn(std::int64_t userId = 1);
};

// Per-test folders for USERPROFILE, APPDATA, HOME and the application's documents, support and
// temporary folders, so that no test touches the real home folder.
struct TempHome
{
    TempHome();
    ~TempHome();
    QTemporaryDir dir;
    QString path(const QString &relative = {}) const;
private:
    QByteArray m_oldUserProfile, m_oldAppData, m_oldHome;
};

// The tests' time-outs against the program's: a tenth (3 s for the usual 30 s); in page tests three
// tenths (PageHarness), since there the window's thread, which serves the stand-in server, also
// builds the pages, and on a machine busy with sanitizer builds that can take seconds of a
// request's time.
inline constexpr double kTestTimeoutScale = 0.1;
inline constexpr double kPageTestTimeoutScale = 0.3;

// Scales time-outs by another factor while it lives, for tests of time-outs: a slow answer set just
// past a time-out need not take seconds. An answer that must still arrive in time needs a clear
// margin (a second or more) below its time-out.
struct TimeoutScale
{
    explicit TimeoutScale(double factor);
    ~TimeoutScale();
    TimeoutScale(const TimeoutScale &) = delete;
    TimeoutScale &operator=(const TimeoutScale &) = delete;
private:
    double m_previous;
};

// A line's rate in bytes a second as it is met at the time-outs' present scale: a line of 25 KB/s
// against time-outs a tenth as long is 250 KB/s, so that a test of a rule over time (a window, a
// silence) sees what the full-time line would.
inline qint64 scaledRate(qint64 bytesPerSecond)
{
    return qint64(double(bytesPerSecond) / durations::timeoutScale());
}

// Records the unscaled length of every wait (durations::sleep) begun while it lives, in order:
// a test checks the waits a rule asks for exactly, whatever the load on the machine.
struct WaitRecorder
{
    WaitRecorder();
    ~WaitRecorder();
    WaitRecorder(const WaitRecorder &) = delete;
    WaitRecorder &operator=(const WaitRecorder &) = delete;
    QList<qint64> waits;
};

// Keeps every thread of a pool busy while it lives (or until release), so that work handed to the
// pool meanwhile waits, for as long as a test needs it.
class ThreadPoolGate
{
public:
    explicit ThreadPoolGate(QThreadPool &pool);
    ~ThreadPoolGate();
    ThreadPoolGate(const ThreadPoolGate &) = delete;
    ThreadPoolGate &operator=(const ThreadPoolGate &) = delete;
    void release();

private:
    std::shared_ptr<QSemaphore> m_gate;
    int m_threads = 0;
};

// The reader pool held: a read started meanwhile (an upload's file being read and encoded) waits,
// the "while the file is read" stage of an action.
class ReaderPoolGate : public ThreadPoolGate
{
public:
    ReaderPoolGate();
};

// The writer lane held: a write started meanwhile (a piece of a file fetched to disk, a kept
// edit) waits, as on a disk that does not take it.
class WriterLaneGate : public ThreadPoolGate
{
public:
    WriterLaneGate();
};

// Application-wide test set-up: offscreen platform, Material style, short time-outs, QML modules.
void initTestApplication();

// The end of a test binary, as the program ends: `run` (the tests) under the one owner of the
// connection managers, then the program's end (endProgram: writes finished, replies aborted,
// readers stopped, managers deleted), then the guard: the binary fails when a connection manager,
// or a thread the program started (a manager's thread, a pool's thread), is still alive as the
// application object is about to go. Answers the binary's exit code.
int runTestProgram(const std::function<int()> &run);

// What outlives the program's end and must not: live connection managers and the program's
// threads (empty when nothing does): by their names, and one started since the tests began that
// still bears the binary's name (it has not named itself yet), once a thread that has just ended
// had a few seconds to leave and one just started to name itself. Each is given with its thread id.
QStringList leftAtEnd();
// Notes the threads there before the tests begin (the first call counts): the toolkit's and the
// libraries', which leftAtEnd does not count. initTestApplication and runTestProgram call it.
void noteThreadsBeforeTests();

} // namespace vek::test

// A test's main(): the given application class (QApplication for tests that show widgets) on the
// offscreen platform unless QT_QPA_PLATFORM names another one, ended as the program ends.
#define VEK_TEST_MAIN_WITH(AppClass, TestObject)                                                   \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"             \
                                                                         : qgetenv("QT_QPA_PLATFORM")); \
        AppClass app(argc, argv);                                                                  \
        vek::test::initTestApplication();                                                          \
        return vek::test::runTestProgram([&] {                                                     \
            TestObject tc;                                                                         \
            QTEST_SET_MAIN_SOURCE_PATH                                                             \
            return QTest::qExec(&tc, argc, argv);                                                  \
        });                                                                                        \
    }

#define VEK_TEST_MAIN(TestObject) VEK_TEST_MAIN_WITH(QGuiApplication, TestObject)

// A test's main() for rules that need no windowing system nor the test set-up (the program's own
// waits and time-outs): a QCoreApplication, ended as the program ends.
#define VEK_TEST_GUILESS_MAIN(TestObject)                                                          \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QCoreApplication app(argc, argv);                                                          \
        return vek::test::runTestProgram([&] {                                                     \
            TestObject tc;                                                                         \
            QTEST_SET_MAIN_SOURCE_PATH                                                             \
            return QTest::qExec(&tc, argc, argv);                                                  \
        });                                                                                        \
    }
