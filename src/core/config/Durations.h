#pragma once

// Every time-out, retry wait and timer of the program takes its length from here, so that tests can
// shorten all of them at once: waits with setScale, time-outs with setTimeoutScale. Waits and timers started through this file never end
// early: they use precise timers (Qt's default coarse timers may fire up to 5% before their time),
// measure the time on the steady clock, and wait out any rest when a timer still wakes too soon.

#include <chrono>
#include <functional>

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
// The program's end has begun (endProgram): its event loop has ended, so no timer fires any more.
// Every sleep under way is woken (through a posted call, which the end delivers), and a sleep from
// now on ends at once. The loops that sleep between attempts are bounded, and their next attempts
// fail at once (no request is sent any more), so the coroutines that were pausing, or waiting on
// an aborted reply, finish.
void endWaits();

// Time-outs (limits on how long an exchange may take, not waits) scale by a factor of their own, 1
// unless set: tests shorten waits to a hundredth but time-outs less, so that a busy machine does not
// turn a slow answer into a failure.
void setTimeoutScale(double factor);
double timeoutScale();
milliseconds scaledTimeout(milliseconds value);

// How long a message stays on screen (a snack bar) scales by a factor of its own, 1 unless set:
// tests lengthen it, so that a message raised while a busy machine still opened the next page is
// there when the test looks for it.
void setShownScale(double factor);
double shownScale();
milliseconds shownFor(milliseconds value);

// Makes the timer precise, gives it the scaled interval and starts it. Its timeout never comes before
// that interval has passed since this call; the n-th timeout of a repeating timer never before n
// intervals. Restart such a timer only through this function; stopping it is fine.
void start(QTimer &timer, milliseconds unscaled);
// As start, for a time-out: the interval is scaled by the time-out factor.
void startTimeout(QTimer &timer, milliseconds unscaled);

// For tests: called with the unscaled length of every wait that sleep begins, so that a test can
// check a sequence of waits exactly without depending on how busy the machine is. An empty function
// removes the observer.
void setWaitObserver(std::function<void(milliseconds unscaled)> observer);

} // namespace vek::durations
