#pragma once

// How a file transfer is measured (net::exchange's file transfers; the rule is stated once in
// HttpExchange.h and docs/ARCHITECTURE.md, pattern 6): its pace, and the body it sends, counted as
// it leaves this computer on the connection it opened. Used by the seam alone.

#include <QByteArray>
#include <QElapsedTimer>
#include <QIODevice>
#include <QList>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;
class QTimer;

namespace vek::net::measure {

// Why an exchange was cut off; Packed: a file on its way to disk came compressed after all;
// DiskStalled: its pieces waited for the disk longer than kDiskStall.
enum class Cut { None, TimedOut, TooLarge, Packed, DiskStalled };

// How a file transfer is held to its pace. It is cut after its time-out of silence (no byte
// moved), and when a whole kSlowWindow in which bytes are due to move (flowing: a body being sent
// or still leaving this computer, an answer's body coming) moves fewer than kSlowWindowBytes.
// Neither counts while the pieces before wait for the disk (paused): the disk has kDiskStall.
class TransferPace
{
public:
    // Its timers belong to owner (the reply) and reach the pace only while it is there.
    static std::shared_ptr<TransferPace> make(QObject *owner, std::chrono::milliseconds timeout, std::function<void(Cut)> cut);
    // Bytes moved (none: the seam was only woken by the reply): silence counted anew, the bytes
    // counted in the window; nothing while the disk holds the seam.
    void moved(qint64 bytes = 0);
    // Silence for once allowed longer than the time-out, counted from now.
    void allowSilence(std::chrono::milliseconds longer);
    void setFlowing(bool flowing);
    void pause();
    void resume();

private:
    TransferPace(std::chrono::milliseconds timeout, std::function<void(Cut)> cut);
    bool windowRuns() const { return m_flowing && !m_paused; }
    void windowChanged(bool ran);
    void windowEnded();

    std::chrono::milliseconds m_timeout;
    std::function<void(Cut)> m_cut;
    QPointer<QTimer> m_silence;
    QPointer<QTimer> m_window;
    QPointer<QTimer> m_disk;
    bool m_flowing = false;
    bool m_paused = false;
    qint64 m_windowBytes = 0;
    qint64 m_windowRan = 0; // real milliseconds of the current window run before its last stop
    QElapsedTimer m_windowClock;
};

// One of this process's TCP connections: its descriptor and its socket's identity (no later socket
// is given the same one), by which a descriptor closed and given to another is told apart.
struct Connection
{
    int fd = -1;
    quint64 id = 0;
};

// This process's TCP connections to port, each once, whatever their host (the toolkit resolves a
// name itself and does not say to which address); none where the system does not tell.
QList<Connection> connectionsTo(quint16 port);

// An upload's body as the toolkit reads it, with a say in whether the toolkit sends it again
// after its connection ended before the answer (the toolkit asks through reset()): refused, the
// request fails and nothing more is sent.
class UploadBodyDevice : public QIODevice
{
public:
    explicit UploadBodyDevice(QByteArray body);
    // Asked each time the toolkit would send the body again; none: always.
    void setMaySendAgain(std::function<bool()> decide) { m_maySendAgain = std::move(decide); }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_body.size(); }
    bool reset() override;

protected:
    qint64 readData(char *data, qint64 most) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_body;
    std::function<bool()> m_maySendAgain;
};

// A body sent counts as it leaves this computer, not as the toolkit hands it to the system, which
// takes megabytes at once and keeps them while a slow server reads: until the answer's headers
// come, what the body's own connection still holds (unsent or not acknowledged) is looked at every
// kSendLook, and what left moves the pace. Its connection is the one to the port the body goes to
// that was not there before the request was made, nor is another upload's; the request has a
// connection manager of its own, so its connection is always a new one and carries nothing else.
// Never another connection's bytes: when none or more than one such connection is there once the
// body has begun, or the system does not tell, the measure is not known for the rest of the body.
//
// The body flows while it is handed over or still held; with nothing left to send, silence alone
// counts. Once its connection has emptied after the last byte was handed over, the body has left
// this computer, and whatever holds it beyond (a proxy, named or not, a port forward, an
// accelerator) may still be passing it on: silence is then allowed longer by as long as the body
// takes at kOnwardRate. Where the measure is not known, what is handed over counts as moved, and
// silence after the last byte handed over is allowed besides as long as what the system may still
// hold would take at the pace's 1 KB/s (the body, at most what a connection to that port can hold
// unsent).
//
// When its connection ends before the answer, the toolkit asks to send the body again
// (maySendAgain): a body that creates something goes again only when that connection ended before
// it could have been taken whole (not all handed over, or still holding bytes as it ended);
// otherwise it may have landed and the request fails as one whose outcome is not known. Sent
// again, it is a new body from its first byte: fresh counts, its own connection found again (at
// its first hand-over, or as the one new connection that holds bytes unsent, since the toolkit
// tells few while the system's buffer is full), the connections of the earlier attempts never.
class SendWatch
{
public:
    static std::shared_ptr<SendWatch> make(QNetworkReply *raw, std::shared_ptr<TransferPace> pace, quint16 port,
                                           QList<Connection> before);
    ~SendWatch();
    SendWatch(const SendWatch &) = delete;
    SendWatch &operator=(const SendWatch &) = delete;

    void handedOver(qint64 sent, qint64 total);
    // The answer's headers have come: what follows is its body.
    void answering();
    // The toolkit would send the body again, its connection having ended before the answer.
    bool maySendAgain(bool createsRecord);
    // Whether the whole body may have reached the other end in some attempt: all of it handed
    // over, and its connection emptied (or not seen). Asked once the reply has ended.
    bool mayHaveLanded() const;
    // The reply has ended: the body's connection is let go.
    void end();

private:
    SendWatch(std::shared_ptr<TransferPace> pace, quint16 port, QList<Connection> before);
    struct Own;
    QList<Connection> newConnections() const;
    void findOwn();
    void look();
    void newAttempt();
    void notKnown();
    void allowSilenceUnseen();
    void letGo();
    bool attemptMayHaveLanded() const;
    qint64 bodySize() const { return m_total >= 0 ? m_total : m_handed; }

    std::shared_ptr<TransferPace> m_pace;
    quint16 m_port;
    QList<Connection> m_before; // the connections to the port before the request was made, and the earlier attempts'
    std::unique_ptr<Own> m_own;
    QPointer<QTimer> m_look;
    qint64 m_handed = 0;
    qint64 m_total = -1;
    qint64 m_handedAtLook = 0;
    qint64 m_queued = 0; // at the last look; before the body, its connection held nothing of it
    bool m_known = true; // false: what the system holds of the body cannot be told
    bool m_handedAll = false;
    bool m_left = false; // its connection emptied after the last byte was handed over
    bool m_sentAgain = false;
    bool m_answering = false;
    bool m_landedBefore = false; // an earlier attempt may have reached the other end whole
};

} // namespace vek::net::measure
