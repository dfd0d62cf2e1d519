#pragma once

// The threads that read files from outside (document previews, pictures, photos): a pool of its
// own, so a long read never takes the threads Qt's global pool lends to the rest of the program,
// and one that nothing waits for at exit (the pool is never destroyed; a read that matters is
// stopped by its owner, see office::ReadGuard).

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>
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

// Runs work on the reader pool and gives its result to the coroutine that waits, or raises there
// what it threw. The result is handed over without a copy (a large document is never copied on the
// window's thread). Work must own all it touches: the caller may be gone when it ends.
template<typename Work>
auto awaitOnReaderPool(Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    struct Outcome
    {
        std::optional<Result> value;
        std::exception_ptr error;
    };
    QFuture<std::shared_ptr<Outcome>> done = runOnReaderPool([work = std::move(work)]() mutable {
        auto outcome = std::make_shared<Outcome>();
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
        return outcome;
    });
    const std::shared_ptr<Outcome> outcome = co_await done;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(*outcome->value);
}

} // namespace vek
