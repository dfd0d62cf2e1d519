#pragma once

// The longest time between two turns of the calling thread's event loop while a body runs it
// (the window's thread: how long the window could not draw).

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace vek::test {

template<typename Body>
double longestGapMs(Body &&body)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.nsecsElapsed() - last);
        last = clock.nsecsElapsed();
    });
    clock.start();
    tick.start();
    body();
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return double(longest) / 1e6;
}

} // namespace vek::test
