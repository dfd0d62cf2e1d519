#include "config/Durations.h"

#include <algorithm>
#include <cmath>

namespace vek::durations {

namespace {
double g_scale = 1.0;
}

void setScale(double factor)
{
    g_scale = factor > 0 ? factor : 1.0;
}

double scale()
{
    return g_scale;
}

milliseconds scaled(milliseconds value)
{
    if (value.count() <= 0)
        return value;
    const auto ms = static_cast<long long>(std::llround(double(value.count()) * g_scale));
    return milliseconds(std::max(1LL, ms));
}

} // namespace vek::durations
