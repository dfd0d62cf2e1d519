#pragma once

// The per-job locks of the offline packs: the operations on one job's pack run one at a time across
// the whole process, whichever store started them, and so do the downloads of one job's pack and
// the pushes of its pending edits. And the count of the saves of a job's documents sent to the
// server, which a download compares.

#include <QCoroTask>

#include <cstdint>

namespace vek::offline {

// Held while one operation works on a job's files. Released on destruction (also while an error
// unwinds); the next waiter is let in from the event loop, never from inside the releasing frame.
class PackLock
{
public:
    // What is locked: the pack's files, the download of the pack (which holds the files' lock
    // only while it writes them), or the saves of the job's state or of its site report
    // (JobStateApi: a page's save and a kept one sent again go one at a time), or the push of the pack's pending edits to the
    // server (a sync, from its read of the pack to its last answer).
    enum class Scope { Files, Download, StateSave, ReportSave, Push };

    PackLock() = default;
    PackLock(Scope scope, std::int64_t jobId) : m_scope(scope), m_jobId(jobId), m_owns(true) {}
    PackLock(PackLock &&other) noexcept;
    PackLock &operator=(PackLock &&other) noexcept;
    PackLock(const PackLock &) = delete;
    PackLock &operator=(const PackLock &) = delete;
    ~PackLock() { release(); }

    void release();

private:
    Scope m_scope = Scope::Files;
    std::int64_t m_jobId = 0;
    bool m_owns = false;
};

// Waits until no other operation holds the job's pack; a pack swap that stopped halfway is then
// put back first (restoreSwappedPack), so every operation on the pack, a download included, finds
// it in its place.
QCoro::Task<PackLock> lockPack(std::int64_t jobId);
// Waits until no other download of the job's pack runs.
QCoro::Task<PackLock> lockPackDownload(std::int64_t jobId);
// Waits until no other save of the job's state runs.
QCoro::Task<PackLock> lockStateSave(std::int64_t jobId);
// Waits until no other save of the job's site report runs.
QCoro::Task<PackLock> lockReportSave(std::int64_t jobId);
// Waits until no other push of the job's pending edits runs.
QCoro::Task<PackLock> lockPackPush(std::int64_t jobId);

// Saves of a job's state or site report sent to the server, counted as they end, whatever their
// outcome (one may have landed although its answer never came). A download fetches those
// documents again when the count moved while it fetched them.
void noteServerSaveEnded(std::int64_t jobId);
std::uint64_t serverSavesEnded(std::int64_t jobId);

namespace testing {
// How many pushes of the job's pending edits wait for the one that runs. Tests only.
int pushesWaiting(std::int64_t jobId);
} // namespace testing

} // namespace vek::offline
