// The per-job lock of the offline packs: a flag and a queue of waiters per job id.

#include "services/jobs/OfflinePackLock.h"

#include <QCoroSignal>
#include <QMetaObject>
#include <QObject>

#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>

namespace vek::offline {

namespace {

class PackLockWaiter : public QObject
{
    Q_OBJECT
signals:
    void granted();
};

struct PackLockState
{
    bool held = false;
    std::deque<std::shared_ptr<PackLockWaiter>> waiters;
};

std::unordered_map<std::int64_t, PackLockState> &packLocks()
{
    static std::unordered_map<std::int64_t, PackLockState> locks;
    return locks;
}

} // namespace

PackLock::PackLock(PackLock &&other) noexcept : m_jobId(other.m_jobId), m_owns(std::exchange(other.m_owns, false)) {}

PackLock &PackLock::operator=(PackLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_jobId = other.m_jobId;
        m_owns = std::exchange(other.m_owns, false);
    }
    return *this;
}

void PackLock::release()
{
    if (!std::exchange(m_owns, false))
        return;
    auto &locks = packLocks();
    auto it = locks.find(m_jobId);
    if (it == locks.end())
        return;
    if (it->second.waiters.empty()) {
        locks.erase(it);
        return;
    }
    // The lock passes straight to the next waiter: it stays held.
    std::shared_ptr<PackLockWaiter> next = std::move(it->second.waiters.front());
    it->second.waiters.pop_front();
    QMetaObject::invokeMethod(next.get(), [next] { emit next->granted(); }, Qt::QueuedConnection);
}

QCoro::Task<PackLock> lockPack(std::int64_t jobId)
{
    PackLockState &state = packLocks()[jobId];
    if (!state.held) {
        state.held = true;
        co_return PackLock(jobId);
    }
    auto waiter = std::make_shared<PackLockWaiter>();
    state.waiters.push_back(waiter);
    co_await qCoro(waiter.get(), &PackLockWaiter::granted);
    co_return PackLock(jobId);
}

} // namespace vek::offline

#include "OfflinePackLock.moc"
