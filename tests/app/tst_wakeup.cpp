// How a coroutine waits for a signal (Wakeup): resumed once, from the event loop, by the first of
// its signals; a resume still on its way when the coroutine has gone on, or has ended, does
// nothing. As the window closes many things end in one turn (saves, the hand-back of a read, an
// answer and its time-out), so several calls to one waiting coroutine are on their way at once.

#include "TestSupport.h"

#include "platform/Wakeup.h"

#include <QCoroTask>
#include <QObject>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace vek;

namespace {

class Bell : public QObject
{
    Q_OBJECT
signals:
    void rang();
    void answered(int answer);
};

struct Trace
{
    int woken = 0;
    bool ended = false;
};

// Waits for the bell `rounds` times, a Wakeup of its own each time.
QCoro::Task<> waitRounds(Bell *bell, int rounds, std::shared_ptr<Trace> trace)
{
    for (int i = 0; i < rounds; ++i) {
        Wakeup rung;
        rung.on(bell, &Bell::rang);
        co_await rung;
        ++trace->woken;
    }
    trace->ended = true;
}

// Waits for the bell or the deadline, whichever comes first, and ends.
QCoro::Task<> waitBellOrDeadline(Bell *bell, QTimer *deadline, std::shared_ptr<Trace> trace)
{
    Wakeup first;
    first.on(bell, &Bell::rang);
    first.on(deadline, &QTimer::timeout);
    co_await first;
    ++trace->woken;
    trace->ended = true;
}

} // namespace

class WakeupTest : public QObject
{
    Q_OBJECT

private slots:
    // rings: how often the bell rings in the one turn; deadline: the deadline runs out in that
    // turn too. The coroutine wakes once for all of them: a second wait begun after they rang
    // hears none of them, and once the coroutine has ended the calls still on their way find
    // nothing (the sanitizer build sees any that reads the freed frame).
    void onceForSeveralInOneTurn_data()
    {
        QTest::addColumn<int>("rounds");
        QTest::addColumn<int>("rings");
        QTest::addColumn<bool>("deadline");
        QTest::newRow("twice, then a second wait") << 2 << 2 << false;
        QTest::newRow("three times, then a second wait") << 2 << 3 << false;
        QTest::newRow("twice, then the end") << 1 << 2 << false;
        QTest::newRow("the bell and the deadline, then the end") << 1 << 1 << true;
    }
    void onceForSeveralInOneTurn()
    {
        QFETCH(int, rounds);
        QFETCH(int, rings);
        QFETCH(bool, deadline);
        Bell bell;
        QTimer timer;
        auto trace = std::make_shared<Trace>();
        if (deadline)
            waitBellOrDeadline(&bell, &timer, trace);
        else
            waitRounds(&bell, rounds, trace);
        QCOMPARE(trace->woken, 0);
        QTimer::singleShot(0, &bell, [&] {
            for (int i = 0; i < rings; ++i)
                emit bell.rang();
            if (deadline) // as the timer signals when it runs out
                QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection);
        });
        QTRY_COMPARE(trace->woken, 1);
        QTest::qWait(30);
        QCOMPARE(trace->woken, 1);
        QCOMPARE(trace->ended, rounds == 1);
        if (rounds > 1) {
            // The second wait wakes at the next ring after it began.
            emit bell.rang();
            QTRY_VERIFY(trace->ended);
            QCOMPARE(trace->woken, 2);
        }
    }

    // A dialog answered and then closed by the program in the same turn: the first answer counts.
    void firstEmissionGivesTheValue()
    {
        Bell bell;
        auto woken = std::make_shared<int>(-1);
        [](Bell *from, std::shared_ptr<int> into) -> QCoro::Task<> {
            Wakeup answered;
            answered.on(from, &Bell::answered);
            co_await answered;
            *into = answered.value().toInt();
        }(&bell, woken);
        emit bell.answered(1);
        emit bell.answered(0);
        QTRY_COMPARE(*woken, 1);
        QTest::qWait(20);
        QCOMPARE(*woken, 1);
    }

    // Nothing runs inside the emitting code: the coroutine resumes from the event loop.
    void resumesFromTheEventLoop()
    {
        Bell bell;
        auto trace = std::make_shared<Trace>();
        waitRounds(&bell, 1, trace);
        emit bell.rang();
        QCOMPARE(trace->woken, 0);
        QTRY_COMPARE(trace->woken, 1);
    }
};

VEK_TEST_MAIN(WakeupTest)

#include "tst_wakeup.moc"
