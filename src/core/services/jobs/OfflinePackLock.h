#pragma once

// The per-job lock of the offline packs: the operations on one job's pack run one at a time across
// the whole process, whichever store started them.

#include <QCoroTask>

#include <cstdint>

namespace vek::offline {

// Held while one operation works on a job's files. Released on destruction (also while an error
// unwinds); the next waiter is let in from the event loop, never from inside the releasing frame.
class PackLock
{
public:
    PackLock() = default;
    explicit PackLock(std::int64_t jobId) : m_jobId(jobId), m_owns(true) {}
    PackLock(PackLock &&other) noexcept;
    PackLock &operator=(PackLock &&other) noexcept;
    PackLock(const PackLock &) = delete;
    PackLock &operator=(const PackLock &) = delete;
    ~PackLock() { release(); }

    void release();

private:
    std::int64_t m_jobId = 0;
    bool m_owns = false;
};

// Waits until no other operation holds the job's pack.
QCoro::Task<PackLock> lockPack(std::int64_t jobId);

} // namespace vek::offline
