#pragma once

// The threads that read files from outside (document previews, pictures, photos): a pool of its
// own, so a long read never takes the threads Qt's global pool lends to the rest of the program,
// and one that nothing waits for at exit (the pool is never destroyed; a read that matters is
// stopped by its owner, see office::ReadGuard).

#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace vek {

QThreadPool &readerPool();

// Runs work on the reader pool; the future has its result, or the exception it threw.
template<typename Work>
auto runOnReaderPool(Work work) -> QFuture<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    readerPool().start([promise, work = std::move(work)]() mutable {
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

// Runs work on the reader pool and waits for its end; what it throws is thrown here (carried as a
// value, not through the future's own exception store).
QCoro::Task<> runOnReaderPoolAndWait(std::function<void()> work);

} // namespace vek
