#include "platform/ReaderPool.h"

#include <QCoroFuture>
#include <QThread>

#include <algorithm>

namespace vek {

QThreadPool &readerPool()
{
    // Deliberately never destroyed: a QThreadPool's destructor waits for its jobs.
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        threads->setObjectName(QStringLiteral("vek-readers"));
        threads->setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
        return threads;
    }();
    return *pool;
}

QCoro::Task<> runOnReaderPoolAndWait(std::function<void()> work)
{
    const std::exception_ptr failure = co_await runOnReaderPool([work = std::move(work)]() -> std::exception_ptr {
        try {
            work();
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    });
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace vek
