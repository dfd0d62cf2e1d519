#include "platform/ProgramEnd.h"

#include "platform/ReaderPool.h"
#include "services/net/HttpExchange.h"

#include "config/Durations.h"

#include <cstdio>
#include <cstdlib>

namespace vek {

bool endProgram(const std::function<void()> &dropPages)
{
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
