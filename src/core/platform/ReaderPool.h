#pragma once

// The threads that read files from outside (document previews, pictures, photos): a pool of its
// own, so a long read never takes the threads Qt's global pool lends to the rest of the program.
// The pool lives until the process ends. When the program ends (endReaders, once the window has
// closed, its event loop has ended and the writes are on disk), its queued tasks are dropped, the
// running ones are asked to stop (readersStopping, which every reader's own stop check honours:
// office::checkReadGoing, images::decodeBounded, the photo and upload readers) and waited for
// within a bound, with every other pool of readers (endWithReaders: the engine's page renders). A
// task that is dropped, or handed over once the program ends, never runs: the future
// runOnReaderPool gave for it finishes with ReadersStopped. Files the program writes never go
// here: they have a lane of their own (platform/WriterLane.h).

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace vek {

QThreadPool &readerPool();

// How long the end of the program waits for readers still running (a time-out: scaled by
// durations' time-out factor).
inline constexpr std::chrono::milliseconds kReadersExitBound{2'000};

// True once the program has begun to end (endReaders, or the application object going): a reader
// stops at its next check.
bool readersStopping();

// Ends the reader threads for the program's exit: raises readersStopping, drops the queued tasks
// of the reader pool and of every pool given to endWithReaders, and waits, at most for `bound`
// (unscaled; kReadersExitBound) in all, for the running ones and for what runs on Qt's global
// pool. False when one still runs then. One-way: the pool takes no work afterwards.
bool endReaders(std::chrono::milliseconds bound = kReadersExitBound);

// Another pool of readers (one that draws pages for the window), ended with the reader pool by
// endReaders and within its bound. The pool must live until the process ends.
void endWithReaders(QThreadPool *pool);

// What a coroutine waiting for a reader's result gets when the task was dropped at the program's
// end without running.
class ReadersStopped : public std::runtime_error
{
public:
    ReadersStopped() : std::runtime_error("the program ends: the read did not run") {}
};

// Hands work to the reader pool; once the program ends it is destroyed without running.
void startOnReaderPool(std::function<void()> work);

namespace detail {

// A promise shared by the task and its queue entry: when the last owner lets go of it unfinished
// (the task dropped or never started), its future finishes with ReadersStopped, never without a
// result.
template<typename Result>
std::shared_ptr<QPromise<Result>> readerPromise()
{
    return std::shared_ptr<QPromise<Result>>(new QPromise<Result>, [](QPromise<Result> *promise) {
        if (!promise->future().isFinished()) {
            promise->setException(std::make_exception_ptr(ReadersStopped()));
            promise->finish();
        }
        delete promise;
    });
}

// Hands work to start (a pool's); the future has its result, or the exception it threw
// (ReadersStopped when it was dropped without running). A task that finds skip() true as it
// starts does not run (none is skipped without skip).
template<typename Work>
auto runThrough(void (*start)(std::function<void()>), Work work, bool (*skip)())
    -> QFuture<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    auto promise = readerPromise<Result>();
    QFuture<Result> future = promise->future();
    promise->start();
    // Shared, so that the task stays copyable whatever work holds.
    auto task = std::make_shared<Work>(std::move(work));
    start([promise, task, skip] {
        if (skip && skip())
            return;
        try {
            promise->addResult((*task)());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

// Runs work through runThrough and gives its result to the coroutine that waits, or raises there
// what it threw. The result is handed over without a copy (a large document is never copied on the
// window's thread).
template<typename Work>
auto awaitThrough(void (*start)(std::function<void()>), Work work, bool (*skip)())
    -> QCoro::Task<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    struct Outcome
    {
        std::optional<Result> value;
        std::exception_ptr error;
    };
    QFuture<std::shared_ptr<Outcome>> done = runThrough(
        start,
        [work = std::move(work)]() mutable {
            auto outcome = std::make_shared<Outcome>();
            try {
                outcome->value.emplace(work());
            } catch (...) {
                outcome->error = std::current_exception();
            }
            return outcome;
        },
        skip);
    const std::shared_ptr<Outcome> outcome = co_await done;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(*outcome->value);
}

} // namespace detail

// Runs work on the reader pool; the future has its result, or the exception it threw
// (ReadersStopped when the program ended before it ran).
template<typename Work>
auto runOnReaderPool(Work work) -> QFuture<std::invoke_result_t<Work>>
{
    return detail::runThrough(&startOnReaderPool, std::move(work), &readersStopping);
}

// Runs work on the reader pool and gives its result to the coroutine that waits, or raises there
// what it threw (ReadersStopped when the program ended before it ran). Work must own all it
// touches: the caller may be gone when it ends.
template<typename Work>
auto awaitOnReaderPool(Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    return detail::awaitThrough(&startOnReaderPool, std::move(work), &readersStopping);
}

} // namespace vek
