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

    // Counts one save or action while it lives; movable, released on destruction or by release().
    // An action's coroutine takes it (PendingSaves::action()) before its first step and keeps it,
    // as a local, to its last: the action owns it, never the view, so a page that closes meanwhile
    // leaves it held.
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

    private:
        Kind m_kind = Kind::Server;
        bool m_held = false;
    };

    static PendingSaves &instance();

    // The hold of an action the user started, taken at its first step.
    [[nodiscard]] static Hold action(Kind kind = Kind::Server) { return Hold(kind); }

    // Called by every write as it is sent (ApiClient::write and the site-report access client): a
    // write while nothing is held belongs to no action, and a close could cut it off. It is
    // reported as a warning, which fails a page test.
    void checkWriteHeld(const QByteArray &method, const QString &path) const;

    // Something that keeps edits back for a while (a page's save timer): flush sends them at
    // once. The registration ends with owner.
    void addFlusher(QObject *owner, std::function<void()> flush);

    int count() const { return m_server + m_pack; }
    int packCount() const { return m_pack; }

    // Has every waiting edit sent now.
    void flushAll();
    // Has every waiting edit sent now and waits until nothing is pending, or until bound (a time-out
    // length) has passed. Signing out waits so: a save still queued reads the session as it is sent.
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
};

} // namespace vek
