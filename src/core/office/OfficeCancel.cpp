/*
 * Keeps a per-thread chain of ReadGuards: each one installs itself and remembers the outer one,
 * which its destructor restores. checkReadGoing consults the program's end first, then only the
 * innermost guard; a null stop flag leaves just the deadline.
 */
#include "office/OfficeCancel.h"

#include "office/OfficeText.h"
#include "platform/ReaderPool.h"

namespace vek::office {

namespace {

thread_local ReadGuard *t_guard = nullptr;

} // namespace

ReadGuard::ReadGuard(StopFlag stop, QDeadlineTimer deadline)
    : m_stop(std::move(stop)), m_deadline(deadline), m_outer(t_guard)
{
    t_guard = this;
}

ReadGuard::~ReadGuard()
{
    t_guard = m_outer;
}

void checkReadGoing()
{
    if (readersStopping())
        throw OfficeReadError("the program ends");
    const ReadGuard *guard = t_guard;
    if (!guard)
        return;
    if (guard->m_stop && guard->m_stop->load(std::memory_order_relaxed))
        throw OfficeReadError("read stopped");
    if (guard->m_deadline.hasExpired())
        throw OfficeReadError("read took too long");
}

} // namespace vek::office
