#pragma once

// The threads that write the program's files (a file fetched to disk, a document saved where the
// user chose, the kept edits, an offline pack): a lane of their own, so a write never waits behind
// a read (a picture's decode, a page's drawing) on the reader pool. A write is bounded by the disk
// alone: it is never dropped, and the readers' stop (readersStopping) does not stop it. Several
// threads, so that a write that hangs (a file on a share that does not answer) holds up no other
// file; the steps of one file keep their order because each is awaited before the next is handed
// over. The lane lives until the process ends. At the program's end (finishWrites, the first step
// once the event loop has ended) every write handed over is waited for, without a bound; a write
// handed over after that runs at once on the caller's thread.

#include "platform/ReaderPool.h"

#include <QThreadPool>

#include <functional>
#include <type_traits>

namespace vek {

QThreadPool &writerLane();

// Hands a write to the lane (once the writes are finished: runs it here, now).
void startOnWriterLane(std::function<void()> work);

// Waits for every write handed over to the lane, however long the disk takes, and lets the lane's
// threads go; a write handed over afterwards runs on the caller's thread.
void finishWrites();

// Runs work on the writer lane; the future has its result, or the exception it threw.
template<typename Work>
auto runOnWriterLane(Work work) -> QFuture<std::invoke_result_t<Work>>
{
    return detail::runThrough(&startOnWriterLane, std::move(work), nullptr);
}

// Runs work on the writer lane and gives its result to the coroutine that waits, or raises there
// what it threw. Work must own all it touches: the caller may be gone when it ends.
template<typename Work>
auto awaitOnWriterLane(Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    return detail::awaitThrough(&startOnWriterLane, std::move(work), nullptr);
}

} // namespace vek
