#include "platform/ReaderPool.h"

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

} // namespace vek
