#pragma once

// Stopping a reader that runs on a worker: the job that runs it installs a stop flag and a time
// limit for the run (ReadGuard); the readers call checkReadGoing() between parts and between
// chunks and stop with OfficeReadError once the flag is raised or the time is up, or once the
// program ends (readersStopping, platform/ReaderPool.h). Without a guard on the thread only the
// program's end stops them.

#include <QDeadlineTimer>

#include <atomic>
#include <memory>

namespace vek::office {

using StopFlag = std::shared_ptr<std::atomic_bool>;

inline StopFlag makeStopFlag()
{
    return std::make_shared<std::atomic_bool>(false);
}

class ReadGuard
{
public:
    ReadGuard(StopFlag stop, QDeadlineTimer deadline);
    ~ReadGuard();
    ReadGuard(const ReadGuard &) = delete;
    ReadGuard &operator=(const ReadGuard &) = delete;

private:
    StopFlag m_stop;
    QDeadlineTimer m_deadline;
    ReadGuard *m_outer = nullptr;

    friend void checkReadGoing();
};

// Throws OfficeReadError when the current thread's read was stopped or ran out of time, or the
// program ends.
void checkReadGoing();

} // namespace vek::office
