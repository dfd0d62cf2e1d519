#include "services/net/TransferMeasure.h"

#include "config/Durations.h"
#include "services/net/HttpExchange.h"

#include <QNetworkReply>
#include <QSet>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vek::net::measure {

namespace {

QTimer *singleShot(QObject *owner, std::function<void()> slot)
{
    auto *timer = new QTimer(owner);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, owner, std::move(slot));
    return timer;
}

} // namespace

// ---- pace ---------------------------------------------------------------------------------------

TransferPace::TransferPace(std::chrono::milliseconds timeout, std::function<void(Cut)> cut)
    : m_timeout(timeout), m_cut(std::move(cut))
{
}

std::shared_ptr<TransferPace> TransferPace::make(QObject *owner, std::chrono::milliseconds timeout, std::function<void(Cut)> cut)
{
    std::shared_ptr<TransferPace> pace(new TransferPace(timeout, std::move(cut)));
    const std::weak_ptr<TransferPace> weak = pace;
    const auto cutNow = [weak](Cut why) {
        return [weak, why] {
            if (const auto held = weak.lock())
                held->m_cut(why);
        };
    };
    pace->m_silence = singleShot(owner, cutNow(Cut::TimedOut));
    pace->m_disk = singleShot(owner, cutNow(Cut::DiskStalled));
    pace->m_window = singleShot(owner, [weak] {
        if (const auto held = weak.lock())
            held->windowEnded();
    });
    durations::startTimeout(*pace->m_silence, timeout);
    return pace;
}

void TransferPace::moved(qint64 bytes)
{
    if (m_paused)
        return;
    m_windowBytes += std::max<qint64>(bytes, 0);
    durations::startTimeout(*m_silence, m_timeout);
}

void TransferPace::allowSilence(std::chrono::milliseconds longer)
{
    if (!m_paused)
        durations::startTimeout(*m_silence, m_timeout + longer);
}

void TransferPace::setFlowing(bool flowing)
{
    const bool ran = windowRuns();
    m_flowing = flowing;
    windowChanged(ran);
}

void TransferPace::pause()
{
    if (m_paused)
        return;
    const bool ran = windowRuns();
    m_paused = true;
    m_silence->stop();
    windowChanged(ran);
    durations::startTimeout(*m_disk, kDiskStall);
}

void TransferPace::resume()
{
    if (!m_paused)
        return;
    const bool ran = windowRuns();
    m_paused = false;
    m_disk->stop();
    durations::startTimeout(*m_silence, m_timeout);
    windowChanged(ran);
}

// The window counts only the time it runs: what it has run is kept while it stops.
void TransferPace::windowChanged(bool ran)
{
    const bool runs = windowRuns();
    if (ran && !runs) {
        m_windowRan += m_windowClock.elapsed();
        m_window->stop();
    } else if (!ran && runs) {
        m_windowClock.start();
        const qint64 left = durations::scaledTimeout(kSlowWindow).count() - m_windowRan;
        const auto unscaled = std::chrono::milliseconds(qint64(std::ceil(double(std::max<qint64>(left, 0)) / durations::timeoutScale())));
        durations::startTimeout(*m_window, std::max(unscaled, std::chrono::milliseconds(1)));
    }
}

void TransferPace::windowEnded()
{
    if (m_windowBytes < kSlowWindowBytes) {
        m_cut(Cut::TimedOut);
        return;
    }
    m_windowBytes = 0;
    m_windowRan = 0;
    m_windowClock.start();
    durations::startTimeout(*m_window, kSlowWindow);
}

// ---- connections --------------------------------------------------------------------------------

QList<Connection> connectionsTo(quint16 port)
{
    QList<Connection> found;
#ifdef Q_OS_LINUX
    DIR *folder = opendir("/proc/self/fd");
    if (!folder)
        return found;
    while (const dirent *entry = readdir(folder)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == dirfd(folder))
            continue;
        struct stat node{};
        if (fstat(int(fd), &node) != 0 || !S_ISSOCK(node.st_mode))
            continue;
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        if (getpeername(int(fd), reinterpret_cast<sockaddr *>(&peer), &length) != 0)
            continue;
        quint16 peerPort = 0;
        if (peer.ss_family == AF_INET)
            peerPort = ntohs(reinterpret_cast<const sockaddr_in &>(peer).sin_port);
        else if (peer.ss_family == AF_INET6)
            peerPort = ntohs(reinterpret_cast<const sockaddr_in6 &>(peer).sin6_port);
        int type = 0;
        socklen_t typeLength = sizeof type;
        if (peerPort != port || getsockopt(int(fd), SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM)
            continue;
        // A connection an upload holds on to has a second descriptor: one connection all the same.
        const quint64 id = quint64(node.st_ino);
        if (std::none_of(found.cbegin(), found.cend(), [id](const Connection &each) { return each.id == id; }))
            found.append(Connection{int(fd), id});
    }
    closedir(folder);
#else
    Q_UNUSED(port);
#endif
    return found;
}

namespace {

// What a socket has been handed that the other end has not yet taken (sent or not, not
// acknowledged); -1 where the system does not tell. The count stays as it was once the connection
// has ended, also after a reset.
qint64 notYetTakenBy(int fd)
{
#ifdef Q_OS_LINUX
    int held = 0;
    if (fd < 0 || ioctl(fd, SIOCOUTQ, &held) != 0)
        return -1;
    return std::max(held, 0);
#else
    Q_UNUSED(fd);
    return -1;
#endif
}

// The same of connection, through the descriptor it was seen by: -1 once that descriptor is closed
// (looked at before and after, so one given to another socket meanwhile is never read as it).
qint64 bytesNotYetTaken(const Connection &connection)
{
#ifdef Q_OS_LINUX
    const auto stillIt = [&connection] {
        struct stat node{};
        return fstat(connection.fd, &node) == 0 && quint64(node.st_ino) == connection.id;
    };
    if (!stillIt())
        return -1;
    const qint64 held = notYetTakenBy(connection.fd);
    return stillIt() ? held : -1;
#else
    Q_UNUSED(connection);
    return -1;
#endif
}

// The most the system may hold unsent of what was handed to a connection where it does not tell
// (the largest send buffer Linux gives a connection by default, net.ipv4.tcp_wmem).
constexpr qint64 kMostSendBuffer = 4 * 1024 * 1024;

// The most any of these connections can hold unsent: the largest of their send buffers
// (SO_SNDBUF), or kMostSendBuffer when none tells.
qint64 mostHeldBy(const QList<Connection> &connections)
{
    qint64 most = -1;
#ifdef Q_OS_LINUX
    for (const Connection &connection : connections) {
        int buffer = 0;
        socklen_t length = sizeof buffer;
        if (getsockopt(connection.fd, SOL_SOCKET, SO_SNDBUF, &buffer, &length) == 0 && buffer > 0)
            most = std::max<qint64>(most, buffer);
    }
#else
    Q_UNUSED(connections);
#endif
    return most > 0 ? most : kMostSendBuffer;
}

// The connections uploads under way measure as their own (by identity): never another's.
QSet<quint64> s_claimed;

// How often what a body sent has left of this computer is looked at (a time-out's length: scaled
// like one).
constexpr std::chrono::milliseconds kSendLook{500};

// How long bytes take at bytesPerSecond.
std::chrono::milliseconds timeAt(qint64 bytes, qint64 bytesPerSecond)
{
    return std::chrono::milliseconds(std::max<qint64>(bytes, 0) * 1000 / bytesPerSecond);
}

// The pace's least rate: kSlowWindowBytes in kSlowWindow (1 KB/s).
constexpr qint64 kPaceRate = kSlowWindowBytes * 1000 / kSlowWindow.count();

} // namespace

// ---- the body's device ----------------------------------------------------------------------------

UploadBodyDevice::UploadBodyDevice(QByteArray body) : m_body(std::move(body))
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool UploadBodyDevice::reset()
{
    if (m_maySendAgain && !m_maySendAgain())
        return false;
    return QIODevice::reset();
}

qint64 UploadBodyDevice::readData(char *data, qint64 most)
{
    const qint64 at = pos();
    const qint64 count = std::min(most, qint64(m_body.size()) - at);
    if (count <= 0)
        return at >= m_body.size() ? -1 : 0;
    std::memcpy(data, m_body.constData() + at, size_t(count));
    return count;
}

// ---- the body sent --------------------------------------------------------------------------------

// The body's connection, claimed from the other uploads, and a second descriptor of it, by which
// what it still held as it ended can be read once the toolkit has closed its own.
struct SendWatch::Own
{
    Connection seen;
    int kept = -1;

    explicit Own(Connection connection) : seen(connection)
    {
        s_claimed.insert(seen.id);
#ifdef Q_OS_LINUX
        kept = fcntl(seen.fd, F_DUPFD_CLOEXEC, 0);
        // Taken as it is seen: a descriptor closed and given to another meanwhile is not kept.
        struct stat node{};
        if (kept >= 0 && (fstat(kept, &node) != 0 || quint64(node.st_ino) != seen.id)) {
            ::close(kept);
            kept = -1;
        }
#endif
    }
    ~Own()
    {
        s_claimed.remove(seen.id);
#ifdef Q_OS_LINUX
        if (kept >= 0)
            ::close(kept);
#endif
    }
    Own(const Own &) = delete;
    Own &operator=(const Own &) = delete;
};

SendWatch::SendWatch(std::shared_ptr<TransferPace> pace, quint16 port, QList<Connection> before)
    : m_pace(std::move(pace)), m_port(port), m_before(std::move(before))
{
}

SendWatch::~SendWatch() = default;

std::shared_ptr<SendWatch> SendWatch::make(QNetworkReply *raw, std::shared_ptr<TransferPace> pace, quint16 port,
                                           QList<Connection> before)
{
    std::shared_ptr<SendWatch> watch(new SendWatch(std::move(pace), port, std::move(before)));
    watch->m_look = singleShot(raw, [weak = std::weak_ptr<SendWatch>(watch)] {
        if (const auto held = weak.lock())
            held->look();
    });
    watch->m_pace->setFlowing(true);
    durations::startTimeout(*watch->m_look, kSendLook);
    return watch;
}

void SendWatch::handedOver(qint64 sent, qint64 total)
{
    // 0 of 0, as the toolkit tells when a reply ends or a body is to go again, tells nothing.
    if (m_answering || total <= 0)
        return;
    m_total = total;
    const qint64 more = sent - m_handed;
    if (more <= 0)
        return;
    m_handed = sent;
    if (m_known)
        m_pace->moved();
    else
        m_pace->moved(more);
    if (sent >= total && !m_handedAll) {
        m_handedAll = true;
        if (!m_known)
            allowSilenceUnseen();
    }
    // Its connection is open once the body has begun: told apart at once, before another request
    // may open one beside it.
    if (m_known && !m_own)
        findOwn();
}

void SendWatch::answering()
{
    m_answering = true;
    m_look->stop();
    m_pace->setFlowing(true);
    letGo();
}

bool SendWatch::maySendAgain(bool createsRecord)
{
    const bool mayHaveLanded = attemptMayHaveLanded();
    m_landedBefore = m_landedBefore || mayHaveLanded;
    if (mayHaveLanded && createsRecord)
        return false;
    newAttempt();
    return true;
}

bool SendWatch::mayHaveLanded() const
{
    return m_landedBefore || attemptMayHaveLanded();
}

void SendWatch::end()
{
    m_look->stop();
    letGo();
}

void SendWatch::letGo()
{
    if (m_own)
        m_before.append(m_own->seen);
    m_own.reset();
}

bool SendWatch::attemptMayHaveLanded() const
{
    if (!m_handedAll)
        return false;
    // All handed over: it may have left whole unless its connection still held some of it.
    const qint64 held = m_own ? notYetTakenBy(m_own->kept) : -1;
    return held <= 0;
}

QList<Connection> SendWatch::newConnections() const
{
    QList<Connection> fresh = connectionsTo(m_port);
    fresh.removeIf([this](const Connection &connection) {
        return s_claimed.contains(connection.id)
               || std::any_of(m_before.cbegin(), m_before.cend(), [&](const Connection &old) { return old.id == connection.id; });
    });
    return fresh;
}

void SendWatch::findOwn()
{
    QList<Connection> fresh = newConnections();
    // Sent again, and no hand-over told yet: only a connection that holds bytes has begun.
    if (m_handed == 0)
        fresh.removeIf([](const Connection &connection) { return bytesNotYetTaken(connection) <= 0; });
    if (fresh.size() == 1)
        m_own = std::make_unique<Own>(fresh.constFirst());
    else if (fresh.size() > 1 || m_handed > 0)
        notKnown();
}

void SendWatch::look()
{
    if (m_answering || !m_known)
        return;
    if (m_sentAgain && !m_own)
        findOwn();
    if (!m_known)
        return;
    // Before its first byte the body's connection may not be open yet: it holds none of it. One
    // that has ended is not measured further: the toolkit sends the body again (maySendAgain) or
    // the reply ends.
    const qint64 queued = m_own ? bytesNotYetTaken(m_own->seen) : 0;
    if (queued >= 0) {
        // What left since the last look: what was handed over less what the system holds more.
        const qint64 left = (m_handed - m_handedAtLook) - (queued - m_queued);
        m_handedAtLook = m_handed;
        m_queued = queued;
        if (left > 0)
            m_pace->moved(left);
        m_pace->setFlowing(!m_handedAll || queued > 0);
        if (m_own && m_handedAll && queued == 0 && !m_left) {
            m_left = true;
            m_pace->allowSilence(timeAt(bodySize(), kOnwardRate));
        }
    }
    durations::startTimeout(*m_look, kSendLook);
}

void SendWatch::newAttempt()
{
    letGo();
    m_sentAgain = true;
    m_known = true;
    m_handed = 0;
    m_handedAtLook = 0;
    m_queued = 0;
    m_handedAll = false;
    m_left = false;
    m_pace->setFlowing(true);
    m_pace->moved();
    if (!m_look->isActive())
        durations::startTimeout(*m_look, kSendLook);
}

void SendWatch::notKnown()
{
    m_known = false;
    m_look->stop();
    if (m_handed > m_handedAtLook)
        m_pace->moved(m_handed - m_handedAtLook);
    if (m_handedAll)
        allowSilenceUnseen();
    else
        m_pace->setFlowing(true);
}

void SendWatch::allowSilenceUnseen()
{
    m_pace->setFlowing(false);
    QList<Connection> mayBeIts = newConnections();
    if (mayBeIts.isEmpty())
        mayBeIts = connectionsTo(m_port);
    m_pace->allowSilence(timeAt(std::min(bodySize(), mostHeldBy(mayBeIts)), kPaceRate) + timeAt(bodySize(), kOnwardRate));
}

} // namespace vek::net::measure
