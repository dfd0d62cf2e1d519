#pragma once

// Every time-out, retry wait and timer of the program takes its length from here, so that tests can
// shorten all of them at once with setScale.

#include <chrono>

namespace vek::durations {

using std::chrono::milliseconds;

void setScale(double factor);
double scale();
// The given duration times the scale, at least 1 ms for any non-zero duration.
milliseconds scaled(milliseconds value);

} // namespace vek::durations
