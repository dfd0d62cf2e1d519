/*
 * Tests the durations helpers that scale waiting times and start Qt timers so that they never fire
 * before their full length. Each test starts at scale 1.0 through init, and cleanup sets 0.01
 * again. The separate timeout scale is restored by a scope guard. Cases cover rounding of scaled
 * lengths, sleeps measured on a steady clock, timers woken early by a forged QTimerEvent,
 * restarts, and the observer that receives each wait before scaling.
 */
#include "TestSupport.h"

#include "config/Durations.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QTimer>
#include <QTimerEvent>

#include <chrono>

using namespace vek;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

qint64 msSince(Clock::time_point start)
{
    // The count is taken in microseconds and divided by 1000, so it truncates to whole
    // milliseconds: 7.9 ms reports as 7.
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count() / 1000;
}

// What a timer that wakes too soon delivers: a timer event for its id before its time.
void wakeEarly(QTimer &timer)
{
    // sendEvent delivers the event synchronously, so the timer handles a timeout for its own id at
    // once, long before its interval has passed.
    QTimerEvent early(timer.timerId());
    QCoreApplication::sendEvent(&timer, &early);
}

// Generous: the machine may be busy with parallel builds and sanitizers.
constexpr qint64 kSlack = 5000;

} // namespace

class DurationsTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test slot, so no case inherits the scale a previous one set.
    void init() { durations::setScale(1.0); }
    void cleanup() { durations::setScale(0.01); }

    void scaledLengths_data();
    void scaledLengths();
    void timeoutsScaleApart();
    void sleepNeverEndsEarly_data();
    void sleepNeverEndsEarly();
    void singleShotWaitsOutAnEarlyWake();
    void repeatingTimerNeverTicksEarly();
    void restartTakesTheNewLength();
    void waitObserverSeesUnscaledLengths();
};

void DurationsTest::scaledLengths_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("unscaled");
    QTest::addColumn<int>("expected");
    QTest::newRow("whole") << 1.0 << 700 << 700;
    QTest::newRow("hundredth") << 0.01 << 30'000 << 300;
    // 1,250 × 0.01 = 12.5, which rounds up to 13.
    QTest::newRow("rounded") << 0.01 << 1'250 << 13;
    // 20 × 0.01 = 0.2 would round to 0, but a nonzero length is held at 1 ms.
    QTest::newRow("never below 1 ms") << 0.01 << 20 << 1;
    QTest::newRow("zero stays zero") << 0.01 << 0 << 0;
    // A negative scale is treated as 1, so 120 stays 120.
    QTest::newRow("invalid scale is 1") << -2.0 << 120 << 120;
}

void DurationsTest::scaledLengths()
{
    QFETCH(double, scale);
    QFETCH(int, unscaled);
    QFETCH(int, expected);
    durations::setScale(scale);
    QCOMPARE(durations::scaled(std::chrono::milliseconds(unscaled)).count(), expected);
    QTimer timer;
    // start must apply the same scaled length and also switch the timer to Qt::PreciseTimer, which
    // the next two checks read back.
    durations::start(timer, std::chrono::milliseconds(unscaled));
    QCOMPARE(timer.interval(), expected);
    QCOMPARE(timer.timerType(), Qt::PreciseTimer);
}

void DurationsTest::timeoutsScaleApart()
{
    const double timeoutScale = durations::timeoutScale();
    // init and cleanup do not touch the timeout scale. The guard therefore puts the old value back
    // on every exit, including the early return of a failed QCOMPARE.
    const auto restore = qScopeGuard([timeoutScale] { durations::setTimeoutScale(timeoutScale); });
    durations::setScale(0.01);
    durations::setTimeoutScale(0.1);
    QCOMPARE(durations::scaled(30'000ms).count(), 300);
    // The same 30 s length gives 300 ms as a plain wait but 30,000 × 0.1 = 3,000 ms as a timeout.
    QCOMPARE(durations::scaledTimeout(30'000ms).count(), 3000);
    QTimer timer;
    durations::startTimeout(timer, 30'000ms);
    QCOMPARE(timer.interval(), 3000);
    QCOMPARE(timer.timerType(), Qt::PreciseTimer);
}

void DurationsTest::sleepNeverEndsEarly_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("unscaled");
    QTest::newRow("1 ms") << 1.0 << 1;
    QTest::newRow("7 ms") << 1.0 << 7;
    // 700 ms at scale 0.1 must last at least 70 ms.
    QTest::newRow("70 ms at a tenth") << 0.1 << 700;
    QTest::newRow("140 ms") << 1.0 << 140;
    QTest::newRow("zero") << 1.0 << 0;
}

void DurationsTest::sleepNeverEndsEarly()
{
    QFETCH(double, scale);
    QFETCH(int, unscaled);
    durations::setScale(scale);
    const qint64 expected = durations::scaled(std::chrono::milliseconds(unscaled)).count();
    // Several rounds, to meet a timer that rounds its wake-up down.
    for (int round = 0; round < 5; ++round) {
        const auto start = Clock::now();
        test::await(durations::sleep(std::chrono::milliseconds(unscaled)));
        const auto elapsed = Clock::now() - start;
        // The full steady-clock difference is compared, not msSince. Its truncation could hide a
        // wake a fraction of a millisecond early.
        QVERIFY2(elapsed >= std::chrono::milliseconds(expected), qPrintable(QString::number(msSince(start))));
        // The upper bound only catches a sleep that hangs. kSlack absorbs a busy machine.
        QVERIFY2(msSince(start) < expected + kSlack, qPrintable(QString::number(msSince(start))));
    }
}

void DurationsTest::singleShotWaitsOutAnEarlyWake()
{
    QTimer timer;
    timer.setSingleShot(true);
    int timeouts = 0;
    qint64 firedAt = -1;
    const auto start = Clock::now();
    connect(&timer, &QTimer::timeout, this, [&] {
        ++timeouts;
        firedAt = msSince(start);
    });
    durations::start(timer, 150ms);
    // The forged early timeout must be swallowed: no signal, and the timer stays armed for the
    // rest of its time.
    wakeEarly(timer);
    QCOMPARE(timeouts, 0);
    QVERIFY(timer.isActive());
    // Polls for the real timeout, waiting at most the length plus the slack.
    QTRY_COMPARE_WITH_TIMEOUT(timeouts, 1, int(150 + kSlack));
    QVERIFY2(firedAt >= 150, qPrintable(QString::number(firedAt)));
    QVERIFY(!timer.isActive());
    QCOMPARE(timer.interval(), 150); // not the rest it ran out
    // Waits on past the timeout to show that the single shot does not fire a second time.
    QTest::qWait(50);
    QCOMPARE(timeouts, 1);
}

void DurationsTest::repeatingTimerNeverTicksEarly()
{
    QTimer timer;
    QList<qint64> ticks;
    const auto start = Clock::now();
    connect(&timer, &QTimer::timeout, this, [&] {
        ticks << msSince(start);
        if (ticks.size() == 1)
            wakeEarly(timer); // right after a tick: a whole interval is still to come
    });
    durations::start(timer, 60ms);
    // A first early wake before any tick, in addition to the one sent from inside the first tick.
    wakeEarly(timer);
    // Three ticks at 60 ms need at least 180 ms, so the poll allows that plus the slack.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 3, int(180 + kSlack));
    timer.stop();
    // Tick k comes no sooner than k whole intervals after the start (a late tick does not push the
    // ones after it back).
    for (int k = 0; k < 3; ++k)
        QVERIFY2(ticks[k] >= 60 * (k + 1), qPrintable(QStringLiteral("tick %1 at %2").arg(k + 1).arg(ticks[k])));
    // After two early wakes the timer must still report its full 60 ms interval.
    QCOMPARE(timer.interval(), 60);
}

void DurationsTest::restartTakesTheNewLength()
{
    // A timer restarted (a debounce, a guard woken by the answer) counts from the restart only.
    QTimer timer;
    timer.setSingleShot(true);
    int timeouts = 0;
    connect(&timer, &QTimer::timeout, this, [&] { ++timeouts; });
    durations::start(timer, 10'000ms);
    wakeEarly(timer);
    // Restarting with zero must drop the pending 10 s length. The next check allows only kSlack,
    // so waiting out the old length would fail.
    durations::start(timer, 0ms);
    QTRY_COMPARE_WITH_TIMEOUT(timeouts, 1, int(kSlack));
    QVERIFY(!timer.isActive());

    const auto start = Clock::now();
    durations::start(timer, 80ms);
    QTest::qWait(20);
    // The restart comes about 20 ms after start, so the single timeout cannot come sooner than 20
    // + 80 = 100 ms.
    durations::start(timer, 80ms);
    QTRY_COMPARE_WITH_TIMEOUT(timeouts, 2, int(100 + kSlack));
    QVERIFY2(msSince(start) >= 100, qPrintable(QString::number(msSince(start))));
}

void DurationsTest::waitObserverSeesUnscaledLengths()
{
    durations::setScale(0.01);
    QList<qint64> seen;
    // The observer sees the unscaled lengths 700 and 1,400, not the 7 and 14 ms actually waited at
    // scale 0.01.
    durations::setWaitObserver([&](std::chrono::milliseconds unscaled) { seen << unscaled.count(); });
    // The observer captures the local list by reference, so it is cleared on exit before that list
    // goes out of scope.
    const auto removeObserver = qScopeGuard([] { durations::setWaitObserver({}); });
    test::await(durations::sleep(700ms));
    test::await(durations::sleep(1'400ms));
    QCOMPARE(seen, (QList<qint64>{700, 1400}));
}

VEK_TEST_MAIN(DurationsTest)
#include "tst_durations.moc"
