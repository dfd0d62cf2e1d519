#pragma once

// Every time-out, retry wait and timer of the program takes its length from here, so that tests can
// shorten all of them at once with setScale. Waits and timers started through this file never end
// early: they use precise timers (Qt's default coarse timers may fire up to 5% before their time).

#include <chrono>

#include <QCoroTask>

class QTimer;

namespace vek::durations {

using std::chrono::milliseconds;

void setScale(double factor);
double scale();
// The given duration times the scale, at least 1 ms for any non-zero duration.
milliseconds scaled(milliseconds value);

// Waits the scaled duration, never less.
QCoro::Task<> sleep(milliseconds unscaled);

// Makes the timer precise and starts it with the scaled interval.
void start(QTimer &timer, milliseconds unscaled);

} // namespace vek::durations
