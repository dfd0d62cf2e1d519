#include "platform/WriterLane.h"

#include <QMutex>

namespace vek {

namespace {

// Whether the program's end has waited for the writes; guarded so that a write handed over as it
// does is either waited for there or written by its caller.
struct LaneEnd
{
    QMutex mutex;
    bool finished = false;
};

LaneEnd &laneEnd()
{
    static LaneEnd *const end = new LaneEnd;
    return *end;
}

} // namespace

QThreadPool &writerLane()
{
    // Never destroyed, as the reader pool is not: nothing the process's end tears down waits for it.
    static QThreadPool *const lane = [] {
        auto *threads = new QThreadPool;
        threads->setObjectName(QStringLiteral("vek-writers"));
        threads->setMaxThreadCount(4);
        return threads;
    }();
    return *lane;
}

void startOnWriterLane(std::function<void()> work)
{
    {
        LaneEnd &end = laneEnd();
        const QMutexLocker lock(&end.mutex);
        if (!end.finished) {
            writerLane().start(std::move(work));
            return;
        }
    }
    work();
}

void finishWrites()
{
    {
        LaneEnd &end = laneEnd();
        const QMutexLocker lock(&end.mutex);
        end.finished = true;
    }
    writerLane().waitForDone();
}

} // namespace vek
