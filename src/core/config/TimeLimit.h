#pragma once

// A time limit around a task: the task runs on by itself, and the caller stops waiting for it when
// the time is up (a request's own time-out then ends the request).

#include "config/Durations.h"

#include "platform/Wakeup.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace vek {

class GuardTimeout : public std::runtime_error
{
public:
    GuardTimeout() : std::runtime_error("time limit reached") {}
};

class GuardSettled : public QObject
{
    Q_OBJECT
signals:
    void settled();
};

namespace detail {
template<typename T>
struct GuardRun
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    bool timedOut = false;
    GuardSettled signal;
    QTimer timer;
};
} // namespace detail

// T's value, the task's own error, or GuardTimeout when the limit ran out first.
// The limit runs on the scale of waits, or, for a guard around a request, on that of time-outs.
enum class LimitScale { Wait, Timeout };

template<typename T>
QCoro::Task<T> withTimeLimit(QCoro::Task<T> task, std::chrono::milliseconds limit, LimitScale scale = LimitScale::Wait)
{
    auto run = std::make_shared<detail::GuardRun<T>>();
    run->timer.setSingleShot(true);
    QObject::connect(&run->timer, &QTimer::timeout, &run->signal, [raw = run.get()] {
        if (raw->done)
            return;
        raw->timedOut = true;
        emit raw->signal.settled();
    });
    if (scale == LimitScale::Timeout)
        durations::startTimeout(run->timer, limit);
    else
        durations::start(run->timer, limit);
    auto body = [](QCoro::Task<T> t, std::shared_ptr<detail::GuardRun<T>> r) -> QCoro::Task<> {
        try {
            r->value.emplace(co_await std::move(t));
        } catch (...) {
            r->error = std::current_exception();
        }
        r->done = true;
        r->timer.stop();
        if (!r->timedOut)
            emit r->signal.settled();
    };
    body(std::move(task), run);
    if (!run->done && !run->timedOut) {
        Wakeup settled;
        settled.on(&run->signal, &GuardSettled::settled);
        co_await settled;
    }
    if (!run->done)
        throw GuardTimeout();
    if (run->error)
        std::rethrow_exception(run->error);
    co_return std::move(*run->value);
}

} // namespace vek
