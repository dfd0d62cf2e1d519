// The per-job locks of the offline packs: a flag and a queue of waiters per scope and job id; and
// the count of ended server saves per job id.

#include "services/jobs/OfflinePackLock.h"

#include "platform/Wakeup.h"
#include "services/jobs/OfflinePackFiles.h"

#include <QMetaObject>
#include <QObject>

#include <deque>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

namespace vek::offline {

namespace {

// A QObject so that release can deliver the grant as a queued signal through the event loop.
class PackLockWaiter : public QObject
{
    Q_OBJECT
signals:
    void granted();
};

// held stays true while the lock passes from one holder to the next; waiters are served first in,
// first out.
struct PackLockState
{
    bool held = false;
    std::deque<std::shared_ptr<PackLockWaiter>> waiters;
};

using LockKey = std::pair<PackLock::Scope, std::int64_t>;

// Keyed by scope and job id, so locks of different scopes on the same job never block each other.
// An entry is erased once it is released with no one waiting.
std::map<LockKey, PackLockState> &packLocks()
{
    static std::map<LockKey, PackLockState> locks;
    return locks;
}

// A free lock is taken without suspending. Otherwise the caller queues and resumes only when
// release hands the lock straight to it, so no new caller can take it in between.
QCoro::Task<PackLock> lock(PackLock::Scope scope, std::int64_t jobId)
{
    PackLockState &state = packLocks()[{scope, jobId}];
    if (!state.held) {
        state.held = true;
        co_return PackLock(scope, jobId);
    }
    auto waiter = std::make_shared<PackLockWaiter>();
    state.waiters.push_back(waiter);
    Wakeup granted;
    granted.on(waiter.get(), &PackLockWaiter::granted);
    co_await granted;
    co_return PackLock(scope, jobId);
}

// Counts only ever grow; a job with no entry reads as 0.
std::unordered_map<std::int64_t, std::uint64_t> &serverSaves()
{
    static std::unordered_map<std::int64_t, std::uint64_t> ended;
    return ended;
}

} // namespace

// The moved-from lock gives up ownership, so exactly one object releases it.
PackLock::PackLock(PackLock &&other) noexcept
    : m_scope(other.m_scope), m_jobId(other.m_jobId), m_owns(std::exchange(other.m_owns, false))
{
}

PackLock &PackLock::operator=(PackLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_scope = other.m_scope;
        m_jobId = other.m_jobId;
        m_owns = std::exchange(other.m_owns, false);
    }
    return *this;
}

// The exchange makes a second release a no-op. The captured shared_ptr keeps the waiter alive
// until the queued grant is emitted, and the waiter resumes later from the event loop, not inside
// this call.
void PackLock::release()
{
    if (!std::exchange(m_owns, false))
        return;
    auto &locks = packLocks();
    auto it = locks.find({m_scope, m_jobId});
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

// Any half-finished swap is repaired before the holder touches the pack's files.
QCoro::Task<PackLock> lockPack(std::int64_t jobId)
{
    PackLock held = co_await lock(PackLock::Scope::Files, jobId);
    restoreSwappedPack(jobId);
    co_return std::move(held);
}

QCoro::Task<PackLock> lockPackDownload(std::int64_t jobId)
{
    return lock(PackLock::Scope::Download, jobId);
}

QCoro::Task<PackLock> lockStateSave(std::int64_t jobId)
{
    return lock(PackLock::Scope::StateSave, jobId);
}

QCoro::Task<PackLock> lockReportSave(std::int64_t jobId)
{
    return lock(PackLock::Scope::ReportSave, jobId);
}

QCoro::Task<PackLock> lockPackPush(std::int64_t jobId)
{
    return lock(PackLock::Scope::Push, jobId);
}

void noteServerSaveEnded(std::int64_t jobId)
{
    ++serverSaves()[jobId];
}

std::uint64_t serverSavesEnded(std::int64_t jobId)
{
    const auto it = serverSaves().find(jobId);
    return it == serverSaves().end() ? 0 : it->second;
}

// Counts only queued waiters, not the current holder; 0 when the lock has no entry.
int testing::pushesWaiting(std::int64_t jobId)
{
    const auto it = packLocks().find({PackLock::Scope::Push, jobId});
    return it == packLocks().end() ? 0 : int(it->second.waiters.size());
}

} // namespace vek::offline

#include "OfflinePackLock.moc"
