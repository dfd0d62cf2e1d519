#pragma once

// The most values one text may make, in force now: json::kMaxValues, unless a test has set a
// smaller one (ValueBound) to try the bound without building millions of values.

#include "json/Json.h"

#include <atomic>
#include <cstdint>

namespace vek::json {

namespace detail {
inline std::atomic<std::int64_t> valueBound{kMaxValues};
}

inline std::int64_t maxValues()
{
    return detail::valueBound.load(std::memory_order_relaxed);
}

// Sets the bound in force while it lives (tests).
class ValueBound
{
public:
    explicit ValueBound(std::int64_t bound) : m_previous(detail::valueBound.exchange(bound)) {}
    ~ValueBound() { detail::valueBound.store(m_previous); }
    ValueBound(const ValueBound &) = delete;
    ValueBound &operator=(const ValueBound &) = delete;

private:
    std::int64_t m_previous;
};

} // namespace vek::json
