#include "platform/ReaderPool.h"

#include "config/Durations.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace vek {

namespace {

std::atomic_bool s_ending{false};

// The pools ended with the readers. Never destroyed, as the pools are not.
struct OtherReaders
{
    QMutex mutex;
    QList<QThreadPool *> pools;
};

OtherReaders &otherReaders()
{
    static OtherReaders *const others = new OtherReaders;
    return *others;
}

} // namespace

QThreadPool &readerPool()
{
    // Never destroyed: a reader dropped or still running at the end must find its pool intact, and
    // a QThreadPool's destructor would wait for its jobs without a bound.
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        threads->setObjectName(QStringLiteral("vek-readers"));
        threads->setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
        return threads;
    }();
    return *pool;
}

bool readersStopping()
{
    return s_ending.load() || QCoreApplication::closingDown();
}

void startOnReaderPool(std::function<void()> work)
{
    if (readersStopping())
        return;
    readerPool().start(std::move(work));
}

void endWithReaders(QThreadPool *pool)
{
    OtherReaders &others = otherReaders();
    const QMutexLocker lock(&others.mutex);
    if (!others.pools.contains(pool))
        others.pools.append(pool);
}

bool endReaders(std::chrono::milliseconds bound)
{
    const QDeadlineTimer deadline(durations::scaledTimeout(bound));
    s_ending.store(true);
    QList<QThreadPool *> pools{&readerPool()};
    {
        OtherReaders &others = otherReaders();
        const QMutexLocker lock(&others.mutex);
        pools += others.pools;
    }
    // A task handed over while the flag was raised is either dropped here or sees the flag as it
    // starts.
    for (QThreadPool *pool : pools)
        pool->clear();
    const auto left = [&deadline] { return int(std::max<qint64>(0, deadline.remainingTime())); };
    // Qt's global pool (what the toolkit and the start-up hand to it) is waited for by the
    // application object's end only after the windowing system has gone: waited for here too.
    pools.append(QThreadPool::globalInstance());
    for (QThreadPool *pool : pools) {
        if (!pool->waitForDone(left()))
            return false;
    }
    return true;
}

} // namespace vek
