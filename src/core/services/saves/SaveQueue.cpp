#include "services/saves/SaveQueue.h"

#include "config/Durations.h"

#include <QCoroSignal>

#include <utility>

namespace vek {

QCoro::Task<> SaveRun::finish(std::shared_ptr<SaveRun> run)
{
    if (run && !run->done)
        co_await qCoro(run.get(), &SaveRun::finished);
}

std::shared_ptr<SaveQueue> SaveQueue::create(Start start)
{
    std::shared_ptr<SaveQueue> queue(new SaveQueue(std::move(start)));
    PendingSaves::instance().addFlusher(queue.get(), [weak = std::weak_ptr<SaveQueue>(queue)] {
        if (const std::shared_ptr<SaveQueue> alive = weak.lock())
            alive->flushTimer();
    });
    return queue;
}

SaveQueue::SaveQueue(Start start)
    : m_start(std::move(start))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { request(); });
}

SaveQueue::~SaveQueue() = default;

void SaveQueue::schedule(std::chrono::milliseconds delay)
{
    durations::start(m_timer, delay);
    updateHold();
}

void SaveQueue::flushTimer()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    request();
}

void SaveQueue::updateHold()
{
    if (idle())
        m_hold.release();
    else if (!m_hold.held())
        m_hold = PendingSaves::Hold(PendingSaves::Kind::Server);
}

std::shared_ptr<SaveRun> SaveQueue::request()
{
    if (m_queued)
        return m_queued;
    auto run = std::make_shared<SaveRun>();
    if (m_running) {
        m_queued = run;
        updateHold();
    } else {
        drive(run);
    }
    return run;
}

QCoro::Task<> SaveQueue::drive(std::shared_ptr<SaveRun> first)
{
    // The queue lives on until its last save has ended, also when its page has closed.
    const std::shared_ptr<SaveQueue> self = shared_from_this();
    std::shared_ptr<SaveRun> run = std::move(first);
    m_running = run;
    updateHold();
    emit runningChanged();
    while (run) {
        bool ok = true;
        try {
            // Built now, from the newest values.
            co_await m_start();
        } catch (...) {
            ok = false;
            run->error = std::current_exception();
        }
        const std::shared_ptr<SaveRun> ended = std::exchange(run, std::exchange(m_queued, nullptr));
        m_running = run;
        m_lastFailed = !ok;
        ended->done = true;
        emit ended->finished();
        emit saveEnded(ok);
    }
    updateHold();
    emit runningChanged();
}

QCoro::Task<bool> SaveQueue::settle()
{
    const std::shared_ptr<SaveQueue> self = shared_from_this();
    flushTimer();
    while (!idle()) {
        if (m_timer.isActive()) {
            flushTimer();
            continue;
        }
        const std::shared_ptr<SaveRun> last = m_queued ? m_queued : m_running;
        co_await SaveRun::finish(last);
    }
    co_return !m_lastFailed;
}

void SaveQueue::close(Start last)
{
    m_start = std::move(last);
    flushTimer();
}

} // namespace vek
