#pragma once

// A parse that can be stopped part-way. While a StopWhen lives on a thread, every parse there
// (json::parse and the JsonRows readers) looks at its flag every few thousand values and, once it
// is raised, ends with a parse_error that isStopped() tells apart; what it built so far is freed on
// that thread.

#include "json/Json.h"

#include <atomic>

namespace vek::json {

// The id of the parse_error of a stopped parse.
inline constexpr int kStoppedId = 191;

class StopWhen
{
public:
    // stop may be null: nothing stops the parse.
    explicit StopWhen(const std::atomic_bool *stop);
    ~StopWhen();
    StopWhen(const StopWhen &) = delete;
    StopWhen &operator=(const StopWhen &) = delete;

private:
    const std::atomic_bool *m_previous;
};

bool isStopped(const Json::parse_error &error);

} // namespace vek::json
