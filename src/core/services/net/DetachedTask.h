#pragma once

// Starting a request that nobody waits for (a timer's refresh, a load a page starts on its own).

#include <QCoroTask>

namespace vek {

// Runs the task to its end; whatever it throws ends here, so it never reaches the event loop.
inline QCoro::Task<> detached(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

} // namespace vek
