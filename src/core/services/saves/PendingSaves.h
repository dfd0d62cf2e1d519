#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <vector>

namespace vek {

// Every save and action of the program that has not ended yet: each action the user started (from
// its first step, reading and encoding a file included, to its last), saves under way and edits
// that wait for their save (a page's timer, or a save queued behind a running one). Quitting first
// has each waiting edit sent at once and then waits for all of them, so that closing the window
// cuts no action in half and loses no edit. One instance for the whole process; used on the
// user-interface thread only.
class PendingSaves : public QObject
{
    Q_OBJECT
public:
    // How long quitting waits, in all, for saves that go to the server.
    static constexpr std::chrono::milliseconds kQuitBound{10'000};

    // A write into a job's offline pack is short and local, and cutting it off could leave the
    // pack's pending flag over an old file: quitting always waits for it to end.
    enum class Kind { Server, Pack };

    // The action whose write starts now, for the span of one call (Hold::start): coroutines of
    // many actions interleave on the one thread, so an action is current only while the call that
    // begins its write runs (a client copies all it needs before its first suspension). 0: none.
    using ActionId = quint64;
    class Current
    {
    public:
        explicit Current(ActionId action);
        ~Current();
        Current(const Current &) = delete;
        Current &operator=(const Current &) = delete;

    private:
        ActionId m_previous;
    };

    // Counts one save or action while it lives; movable, released on destruction or by release().
    // An action's coroutine takes it (PendingSaves::action()) before its first step and keeps it,
    // as a local, to its last: the action owns it, never the view, so a page that closes meanwhile
    // leaves it held. Each write of the action starts through start(), so the write is checked
    // against its own action's hold, not against whatever else is held.
    //
    // The session a hold's requests go under (currentSession): an action's is the one signed in as
    // it begins (the user's tap), whichever client makes them. A save's (this constructor: a
    // SaveQueue's, a JobStateApi save's) is the session of the edit it carries: its client's, the
    // page's that made the edit, never the one signed in when the save starts, which may come much
    // later, behind a slow save, after another user has signed in; a save an action makes (started
    // while that action is current) takes the action's.
    class Hold
    {
    public:
        Hold() = default;
        explicit Hold(Kind kind);
        Hold(Hold &&other) noexcept;
        Hold &operator=(Hold &&other) noexcept;
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        ~Hold() { release(); }
        bool held() const { return m_held; }
        void release();
        ActionId id() const { return m_held ? m_id : 0; }

        // Calls begin, the call that starts one of this action's writes (a client's write, or a
        // service call that makes it before its first suspension), with this action current;
        // gives back what begin gives (the write's task, awaited by the caller).
        template <typename Begin>
        auto start(Begin &&begin) const -> decltype(begin())
        {
            return startFor(id(), begin);
        }

    private:
        friend class PendingSaves;
        Hold(Kind kind, quint64 session);
        Kind m_kind = Kind::Server;
        bool m_held = false;
        ActionId m_id = 0;
    };

    static PendingSaves &instance();

    // The hold of an action the user started, taken at its first step: its requests go under the
    // session signed in now.
    [[nodiscard]] static Hold action(Kind kind = Kind::Server);

    // Called by every write as it is sent (ApiClient::write and the site-report access client): a
    // write started outside its action's start(), or whose action no longer holds, belongs to no
    // action, and a close could cut it off, whatever else is held meanwhile. It is reported as a
    // warning, which fails a page test.
    void checkWriteHeld(const QByteArray &method, const QString &path) const;
    // The action current now (see Current): a service that suspends before its write takes it at
    // its call and makes it current again around the write.
    static ActionId currentAction() { return instance().m_current; }
    // The session of the current hold (see Hold): an action's, the one it began under, so that a
    // client made after the action's first wait cannot carry it into a later session; a save's,
    // the one of the action that made it. A request made while it is current goes under that
    // session, whichever client makes it (SessionBinding). 0: nothing is current, or a save made
    // outside any action (its requests go under their client's own session), or an action begun
    // while nobody was signed in.
    static quint64 currentSession();
    // Calls begin with action current (Hold::start for an action taken by currentAction()).
    template <typename Begin>
    static auto startFor(ActionId action, Begin &&begin) -> decltype(begin())
    {
        const Current current(action);
        return begin();
    }

    // Something that keeps edits back for a while (a page's save timer): flush sends them at
    // once. The registration ends with owner.
    void addFlusher(QObject *owner, std::function<void()> flush);

    int count() const { return m_server + m_pack; }
    int packCount() const { return m_pack; }

    // Has every waiting edit sent now.
    void flushAll();
    // Has every waiting edit sent now and waits until nothing is pending, or until bound (a time-out
    // length) has passed. Signing out waits so: a save still queued when the session ends is never
    // sent (it belongs to the session that made it: ApiClient).
    static QCoro::Task<> settleAll(std::chrono::milliseconds bound);

signals:
    // A save began or ended.
    void changed();

private:
    PendingSaves() = default;
    void adjust(Kind kind, int delta);

    struct Flusher
    {
        QPointer<QObject> owner;
        std::function<void()> flush;
    };
    std::vector<Flusher> m_flushers;
    int m_server = 0;
    int m_pack = 0;
    ActionId m_current = 0;
    ActionId m_lastAction = 0;
    struct Held
    {
        ActionId action;
        quint64 session;
    };
    std::vector<Held> m_held;
    // The current action's entry while it is held; null outside an action or once it let go.
    const Held *currentHeld() const;
};

} // namespace vek
