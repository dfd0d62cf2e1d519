#include "platform/ProgramEnd.h"

#include "platform/ReaderPool.h"
#include "platform/WriterLane.h"
#include "services/net/HttpExchange.h"

#include "config/Durations.h"

#include <cstdio>
#include <cstdlib>

namespace vek {

bool endProgram(const std::function<void()> &dropPages)
{
    // From here on a write is made by whoever hands it over, so those the later steps start are on
    // disk when they return.
    finishWrites();
    durations::endWaits();
    net::ConnectionManagers::abortReplies(durations::scaledTimeout(kReadersExitBound));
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
