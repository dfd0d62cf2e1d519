#pragma once

// The one way a coroutine here waits for a signal: co_await a Wakeup connected to one or more
// signals (in place of QCoro's qCoro(object, &Class::signal)).
//
// A signal resumes a coroutine through a call queued on the event loop, never inside the code that
// emitted it. Qt delivers a queued call that was posted before its connection was cut, so a second
// emission (or the first of another signal) that is still on its way when the coroutine has gone
// on, or has ended and freed its frame, still arrives. QCoro's awaiter hands that call a pointer
// into the coroutine's frame, which it then reads and resumes: freed memory (a crash as the window
// closes, when many things end in one turn). A Wakeup's calls hold only a small shared state: the
// first resumes the coroutine once; every later one, and any arriving after the Wakeup has gone,
// finds nothing waiting and does nothing.
//
//     Wakeup woken;
//     woken.on(reply, &Reply::finished);
//     woken.on(&deadline, &QTimer::timeout);
//     co_await woken; // the first of them, from the event loop
//
// value() gives the first argument of the emission that woke it. A call is dropped with its
// sender (as for any queued connection): a coroutine whose sender goes before it emits waits on.
// Signals are connected on the window's thread.

#include <QMetaObject>
#include <QObject>
#include <QVariant>

#include <coroutine>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace vek {

class Wakeup
{
public:
    Wakeup() : m_state(std::make_shared<State>()) {}
    ~Wakeup()
    {
        m_state->waiting = {};
        m_state->fired = true;
        for (const QMetaObject::Connection &connection : m_connections)
            QObject::disconnect(connection);
    }
    Wakeup(const Wakeup &) = delete;
    Wakeup &operator=(const Wakeup &) = delete;

    // Wakes at the next emission of signal by sender.
    template<typename Sender, typename Signal>
    void on(Sender *sender, Signal signal)
    {
        using First = typename FirstArgument<Signal>::type;
        // A signal only its class may emit (QTimer::timeout) ends in an empty tag, which a queued
        // call cannot copy: it is not asked for.
        if constexpr (std::is_void_v<First> || std::is_empty_v<First>) {
            m_connections.push_back(QObject::connect(
                sender, signal, sender, [state = m_state] { state->fire({}); }, Qt::QueuedConnection));
        } else {
            m_connections.push_back(QObject::connect(
                sender, signal, sender,
                [state = m_state](const First &first) { state->fire(QVariant::fromValue(first)); },
                Qt::QueuedConnection));
        }
    }

    // Ready when one of the signals has already been delivered since on().
    bool await_ready() const noexcept { return m_state->fired; }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { m_state->waiting = waiting; }
    void await_resume() const noexcept {}

    // The first argument of the emission that woke it (invalid when it had none).
    QVariant value() const { return m_state->value; }

private:
    struct State
    {
        std::coroutine_handle<> waiting;
        bool fired = false;
        QVariant value;
        void fire(QVariant first)
        {
            if (fired)
                return;
            fired = true;
            value = std::move(first);
            if (std::coroutine_handle<> resumed = std::exchange(waiting, {}))
                resumed.resume();
        }
    };
    template<typename>
    struct FirstArgument
    {
        using type = void;
    };
    template<typename Class, typename Result, typename Argument, typename... Rest>
    struct FirstArgument<Result (Class::*)(Argument, Rest...)>
    {
        using type = std::decay_t<Argument>;
    };
    std::shared_ptr<State> m_state;
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace vek
