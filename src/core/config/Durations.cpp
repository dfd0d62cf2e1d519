#include "config/Durations.h"

#include <QTimer>

#include <QCoroTimer>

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

QCoro::Task<> sleep(milliseconds unscaled)
{
    QTimer timer;
    timer.setSingleShot(true);
    start(timer, unscaled);
    co_await qCoro(timer).waitForTimeout();
}

void start(QTimer &timer, milliseconds unscaled)
{
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(scaled(unscaled));
}

} // namespace vek::durations
