#include "platform/ProgramEnd.h"

#include "platform/ReaderPool.h"
#include "platform/WriterLane.h"
#include "services/net/HttpExchange.h"
#include "services/saves/PendingSaves.h"

#include "config/Durations.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace vek {

namespace {

// The saves the end has cut, and those queued behind them, go on to their last step: each fails
// as one the close gave up on, and a queued one writes its edit first (at once, the writes being
// finished). Only posted calls are delivered, until no save is counted any more or bound has passed.
void settleSaves(const QDeadlineTimer &bound)
{
    while (PendingSaves::instance().count() > 0 && !bound.hasExpired()) {
        QCoreApplication::sendPostedEvents();
        // A step on another thread (a read of the job's offline status) posts its end.
        if (PendingSaves::instance().count() > 0)
            QThread::msleep(1);
    }
}

} // namespace

bool endProgram(const std::function<void()> &dropPages)
{
    // From here on a write is made by whoever hands it over, so those the later steps start are on
    // disk when they return.
    finishWrites();
    durations::endWaits();
    const QDeadlineTimer bound(durations::scaledTimeout(kReadersExitBound));
    net::ConnectionManagers::abortReplies(std::chrono::milliseconds(bound.remainingTime()));
    settleSaves(bound);
    if (dropPages)
        dropPages();
    if (!endReaders())
        return false;
    net::ConnectionManagers::end();
    return true;
}

void endProcessNow(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace vek
