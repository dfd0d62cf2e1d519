#include "config/Durations.h"

#include <QEvent>
#include <QMetaObject>
#include <QMutex>
#include <QTimer>
#include <QTimerEvent>

#include <QCoroTimer>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vek::durations {

namespace {

using Clock = std::chrono::steady_clock;

double g_scale = 1.0;
double g_timeoutScale = 1.0;
double g_shownScale = 1.0;

milliseconds scaleBy(milliseconds value, double factor)
{
    if (value.count() <= 0)
        return value;
    const auto ms = static_cast<long long>(std::llround(double(value.count()) * factor));
    return milliseconds(std::max(1LL, ms));
}

std::function<void(milliseconds)> &waitObserver()
{
    static std::function<void(milliseconds)> observer;
    return observer;
}

// Whole milliseconds, rounded up, so that a timer armed for them does not end before the rest.
milliseconds ceilToMs(Clock::duration rest)
{
    return std::max(milliseconds(1), std::chrono::ceil<milliseconds>(rest));
}

// Watches one QTimer's timer events. A wake before the timer's deadline (on the steady clock) is
// swallowed and the timer armed again for the rest; the timeout then follows when the time is up.
class NeverEarly : public QObject
{
public:
    explicit NeverEarly(QTimer *timer)
        : QObject(timer), m_timer(timer)
    {
        timer->installEventFilter(this);
    }

    static NeverEarly *of(QTimer &timer)
    {
        for (QObject *child : timer.children()) {
            if (auto *guard = dynamic_cast<NeverEarly *>(child))
                return guard;
        }
        return new NeverEarly(&timer);
    }

    void arm(milliseconds interval)
    {
        m_interval = interval;
        m_deadline = Clock::now() + interval;
        m_rearmed = false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_timer || event->type() != QEvent::Timer
            || static_cast<QTimerEvent *>(event)->timerId() != m_timer->timerId())
            return false;
        const Clock::time_point now = Clock::now();
        if (now < m_deadline) {
            // start keeps the single-shot flag; the interval is given back below.
            m_timer->start(ceilToMs(m_deadline - now));
            m_rearmed = true;
            return true;
        }
        if (!m_timer->isSingleShot())
            m_deadline += m_interval;
        if (!std::exchange(m_rearmed, false))
            return false; // on time: QTimer stops (if single-shot) and signals as usual
        // The timer ran out the rest: give it back its own interval (a repeating timer starts its
        // next whole interval now), then signal as QTimer itself would. Nothing of this object is
        // touched afterwards: a receiver may delete the timer, and with it this guard.
        if (m_timer->isSingleShot()) {
            m_timer->stop();
            m_timer->setInterval(m_interval);
        } else {
            m_timer->start(m_interval);
        }
        QMetaObject::invokeMethod(m_timer, "timeout", Qt::DirectConnection);
        return true;
    }

private:
    QTimer *m_timer;
    milliseconds m_interval{0};
    Clock::time_point m_deadline;
    bool m_rearmed = false;
};

} // namespace

void setScale(double factor)
{
    g_scale = factor > 0 ? factor : 1.0;
}

double scale()
{
    return g_scale;
}

milliseconds scaled(milliseconds value)
{
    return scaleBy(value, g_scale);
}

void setTimeoutScale(double factor)
{
    g_timeoutScale = factor > 0 ? factor : 1.0;
}

double timeoutScale()
{
    return g_timeoutScale;
}

milliseconds scaledTimeout(milliseconds value)
{
    return scaleBy(value, g_timeoutScale);
}

void setShownScale(double factor)
{
    g_shownScale = factor > 0 ? factor : 1.0;
}

double shownScale()
{
    return g_shownScale;
}

milliseconds shownFor(milliseconds value)
{
    return scaleBy(value, g_shownScale);
}

namespace {

// The sleeps under way, so that the end wakes them (endWaits): once the event loop has ended their
// timers never fire. A sleep registers its timer before it waits and lets go as it ends.
struct Sleeps
{
    QMutex mutex;
    bool ended = false;
    std::vector<QTimer *> timers;

    static Sleeps &instance()
    {
        static auto *const sleeps = new Sleeps; // never destroyed: a sleep may end at exit
        return *sleeps;
    }
};

class SleepUnderWay
{
public:
    explicit SleepUnderWay(QTimer &timer) : m_timer(&timer)
    {
        Sleeps &sleeps = Sleeps::instance();
        const QMutexLocker lock(&sleeps.mutex);
        m_ended = sleeps.ended;
        if (!m_ended)
            sleeps.timers.push_back(m_timer);
    }
    SleepUnderWay(const SleepUnderWay &) = delete;
    SleepUnderWay &operator=(const SleepUnderWay &) = delete;
    ~SleepUnderWay()
    {
        Sleeps &sleeps = Sleeps::instance();
        const QMutexLocker lock(&sleeps.mutex);
        std::erase(sleeps.timers, m_timer);
    }
    // The end had begun before the sleep: it does not wait.
    bool ended() const { return m_ended; }

private:
    QTimer *m_timer;
    bool m_ended = false;
};

} // namespace

void endWaits()
{
    Sleeps &sleeps = Sleeps::instance();
    const QMutexLocker lock(&sleeps.mutex);
    sleeps.ended = true;
    // Each sleep's timer is stopped and signals through a call posted to its thread, which the end
    // delivers with the other posted calls: the sleep resumes there.
    for (QTimer *timer : std::exchange(sleeps.timers, {}))
        QMetaObject::invokeMethod(
            timer,
            [timer] {
                timer->stop();
                QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
            },
            Qt::QueuedConnection);
}

QCoro::Task<> sleep(milliseconds unscaled)
{
    if (const auto &observer = waitObserver())
        observer(unscaled);
    QTimer timer;
    const SleepUnderWay underWay(timer);
    if (underWay.ended())
        co_return;
    timer.setSingleShot(true);
    start(timer, unscaled);
    co_await qCoro(timer).waitForTimeout();
}

namespace {
void startScaled(QTimer &timer, milliseconds interval)
{
    interval = std::max(milliseconds(0), interval);
    NeverEarly *guard = NeverEarly::of(timer);
    timer.setTimerType(Qt::PreciseTimer);
    // The deadline is taken before the timer is armed, so the timer's own one is never earlier.
    guard->arm(interval);
    timer.start(interval);
}
} // namespace

void start(QTimer &timer, milliseconds unscaled)
{
    startScaled(timer, scaled(unscaled));
}

void startTimeout(QTimer &timer, milliseconds unscaled)
{
    startScaled(timer, scaledTimeout(unscaled));
}

void setWaitObserver(std::function<void(milliseconds unscaled)> observer)
{
    waitObserver() = std::move(observer);
}

} // namespace vek::durations
