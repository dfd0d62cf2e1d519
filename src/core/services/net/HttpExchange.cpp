#include "services/net/HttpExchange.h"

#include "config/Durations.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"
#include "services/net/FileWriter.h"
#include "services/net/OutcomeUnknownException.h"
#include "services/net/TransferMeasure.h"
#include "platform/ReaderPool.h"
#include "platform/Wakeup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <utility>

namespace vek::net {

namespace {

using measure::Cut;
using measure::TransferPace;

// A request's reply, deleted later once its exchange is over; gone already when its manager went
// first (the program's end).
struct ReplyHolder
{
    QPointer<QNetworkReply> reply;
    ~ReplyHolder()
    {
        if (reply)
            reply->deleteLater();
    }
};

bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 1 && code < 200) || error == QNetworkReply::ProtocolUnknownError
           || error == QNetworkReply::ProtocolFailure;
}

// What a file's reply holds while the pieces before it are written and wait (streamAnswer).
constexpr qint64 kReplyBufferBytes = 4 * 1024 * 1024;

bool isSuccess(const QVariant &status)
{
    return status.isValid() && status.toInt() >= 200 && status.toInt() <= 299;
}

enum class Coding { Identity, Gzip, Deflate, Unknown };

Coding codingOf(const QByteArray &header)
{
    const QByteArray name = header.trimmed().toLower();
    if (name.isEmpty() || name == "identity")
        return Coding::Identity;
    if (name == "gzip" || name == "x-gzip")
        return Coding::Gzip;
    if (name == "deflate")
        return Coding::Deflate;
    return Coding::Unknown;
}

// Wakes the reader of a streamed answer when data comes or the reply ends: once per arm(), the
// reader waiting on a Wakeup of its own each time.
class ReplyWaker : public QObject
{
    Q_OBJECT
public:
    explicit ReplyWaker(QNetworkReply *reply) : QObject(reply)
    {
        connect(reply, &QNetworkReply::readyRead, this, &ReplyWaker::wake);
        connect(reply, &QNetworkReply::finished, this, &ReplyWaker::wake);
    }
    void arm() { m_armed = true; }
    // Wakes the reader at the next turn of the event loop (what the reply holds, in turns).
    void wakeSoon() { QMetaObject::invokeMethod(this, &ReplyWaker::wake, Qt::QueuedConnection); }
signals:
    void woke();

private:
    void wake()
    {
        if (std::exchange(m_armed, false))
            emit woke();
    }
    bool m_armed = false;
};

// What a task threw (none when it ended well), once it has ended.
struct Failure
{
    std::exception_ptr error;
};

QCoro::Task<Failure> failureOf(QCoro::Task<> task)
{
    Failure failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure.error = std::current_exception();
    }
    co_return failure;
}

// An answer's body as it came, in the pieces the reply gave it in; of an error answer only its
// first kErrorAnswerKeep bytes (received counts all).
struct Pieces
{
    QByteArrayList list;
    qint64 size = 0;
    qint64 received = 0;
};

// What is kept of an answer that is not a success: enough for its message. The rest is dropped as
// it arrives, so a large error answer is never held.
constexpr qint64 kErrorAnswerKeep = 1024 * 1024;

bool isFailedStatus(const QVariant &status)
{
    return status.isValid() && !isSuccess(status);
}

// Takes all the reply holds of an error answer: kept up to kErrorAnswerKeep, the rest dropped.
// The reply holds at most kReplyBufferBytes meanwhile (set the first time).
void takeErrorAnswer(QNetworkReply *raw, Pieces &pieces)
{
    if (raw->readBufferSize() != kReplyBufferBytes)
        raw->setReadBufferSize(kReplyBufferBytes);
    for (qint64 available = raw->bytesAvailable(); available > 0; available = raw->bytesAvailable()) {
        const qint64 room = kErrorAnswerKeep - pieces.size;
        if (room > 0) {
            pieces.list.append(raw->read(std::min(available, room)));
            pieces.size += pieces.list.constLast().size();
            pieces.received += pieces.list.constLast().size();
        } else {
            const qint64 skipped = raw->skip(available);
            if (skipped <= 0)
                break;
            pieces.received += skipped;
        }
    }
}

// The most taken from a reply in one turn of the event loop: a reply that gathered much meanwhile
// is never copied at once on the window's thread.
constexpr qint64 kTakeBytes = 1024 * 1024;

// An answer's body taken from the reply as it arrives, until the reply ends or is cut off: a piece
// the reply holds alone as it is (no copy), more at most kTakeBytes at a time. More than cap
// bytes cut it off.
QCoro::Task<> collectAnswer(QNetworkReply *raw, std::shared_ptr<Cut> cut, std::shared_ptr<Pieces> pieces, qint64 cap,
                            std::function<void(Cut)> stop)
{
    auto *waker = new ReplyWaker(raw);
    for (;;) {
        if (*cut != Cut::None)
            co_return;
        if (isFailedStatus(raw->attribute(QNetworkRequest::HttpStatusCodeAttribute))) {
            takeErrorAnswer(raw, *pieces);
            if (pieces->received > cap) {
                stop(Cut::TooLarge);
                co_return;
            }
            if (raw->isFinished() && raw->bytesAvailable() == 0)
                co_return;
            waker->arm();
            Wakeup woken;
            woken.on(waker, &ReplyWaker::woke);
            co_await woken;
            continue;
        }
        const qint64 available = raw->bytesAvailable();
        if (available > 0) {
            pieces->list.append(raw->read(std::min(available, kTakeBytes)));
            pieces->size += pieces->list.constLast().size();
            pieces->received = pieces->size;
            if (pieces->size > cap) {
                stop(Cut::TooLarge);
                co_return;
            }
            if (raw->bytesAvailable() == 0)
                continue;
            waker->wakeSoon();
        } else if (raw->isFinished()) {
            co_return;
        }
        waker->arm();
        Wakeup woken;
        woken.on(waker, &ReplyWaker::woke);
        co_await woken;
    }
}

// The pieces as one body: without a copy when there is one, and a large body put together on the
// reader pool, off the window's thread.
QCoro::Task<QByteArray> joined(QByteArrayList pieces, qint64 size)
{
    const auto join = [](const QByteArrayList &list, qint64 total) {
        QByteArray body;
        body.reserve(total);
        for (const QByteArray &piece : list)
            body.append(piece);
        return body;
    };
    if (pieces.size() <= 1)
        co_return pieces.value(0);
    if (size <= 256 * 1024)
        co_return join(pieces, size);
    QCoro::Task<QByteArray> joining = awaitOnReaderPool([pieces = std::move(pieces), size, join] { return join(pieces, size); });
    co_return co_await std::move(joining);
}

// What waits to be written of a file's answer while the run before it is written.
constexpr qint64 kWaitingBytes = 8 * 1024 * 1024;

// The pieces written; the reader is woken when they are, so it starts the next run at once.
QCoro::Task<> writeAndWake(std::shared_ptr<FileWriter> into, QByteArrayList pieces, QPointer<ReplyWaker> waker)
{
    QCoro::Task<Failure> writing = failureOf(into->write(std::move(pieces)));
    const Failure ended = co_await std::move(writing);
    if (waker)
        waker->wakeSoon();
    if (ended.error)
        std::rethrow_exception(ended.error);
}

// The proxy the toolkit sends a request to url through (NoProxy: straight to its server): the
// manager's proxy factory or proxy, else the application's (the system's settings when it follows
// them).
QNetworkProxy proxyFor(const QNetworkAccessManager &http, const QUrl &url)
{
    const QNetworkProxyQuery query(url);
    QList<QNetworkProxy> proxies;
    if (QNetworkProxyFactory *factory = http.proxyFactory())
        proxies = factory->queryProxy(query);
    else if (http.proxy().type() != QNetworkProxy::DefaultProxy)
        proxies.append(http.proxy());
    else
        proxies = QNetworkProxyFactory::proxyForQuery(query);
    return proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.constFirst();
}

// A 2xx answer's body into the writer until the reply ends; of any other answer (a redirect, a
// failure) the first kErrorAnswerKeep bytes are kept and the rest dropped as it arrives. What
// arrives is taken from the reply as it comes (a piece the reply holds alone without a copy)
// while the pieces before it are written, one run at a time and in order, so the network and the
// disk work side by side; at most kWaitingBytes wait, and the reply holds no more than
// kReplyBufferBytes meanwhile. While the waiting pieces are full the seam does not read, and
// silence is not counted. A 2xx answer that names a coding is not the file as stored: cut off
// before any of it is written. Each run counts as the transfer moving. After a cut, a run still on
// its way to disk is left to end on its own (a write that never returns holds nothing).
QCoro::Task<> streamAnswer(QNetworkReply *raw, std::shared_ptr<Cut> cut, std::shared_ptr<FileWriter> into,
                           std::shared_ptr<Pieces> error, std::shared_ptr<TransferPace> pace)
{
    raw->setReadBufferSize(kReplyBufferBytes);
    auto *waker = new ReplyWaker(raw);
    std::optional<QCoro::Task<>> writing; // the last run, on its way to disk
    Pieces waiting;
    std::exception_ptr failure;
    for (;;) {
        if (*cut != Cut::None)
            break;
        const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (isFailedStatus(status)) {
            takeErrorAnswer(raw, *error);
            if (raw->isFinished() && raw->bytesAvailable() == 0)
                break;
        } else if (status.isValid() && codingOf(raw->rawHeader("Content-Encoding")) != Coding::Identity) {
            *cut = Cut::Packed;
            raw->abort();
            break;
        } else if (status.isValid()) {
            while (waiting.size < kWaitingBytes && raw->bytesAvailable() > 0) {
                waiting.list.append(raw->read(std::min(raw->bytesAvailable(), kTakeBytes)));
                waiting.size += waiting.list.constLast().size();
            }
            if (writing && writing->isReady()) {
                QCoro::Task<Failure> ending = failureOf(std::move(*writing));
                const Failure ended = co_await std::move(ending);
                writing.reset();
                failure = ended.error;
                if (failure)
                    break;
            }
            if (!writing && waiting.size > 0) {
                writing.emplace(writeAndWake(into, std::exchange(waiting, {}).list, waker));
                if (pace) {
                    pace->resume();
                    pace->moved();
                }
                continue;
            }
            if (!writing && raw->isFinished() && raw->bytesAvailable() == 0)
                break;
            if (pace && waiting.size >= kWaitingBytes)
                pace->pause();
        } else if (raw->isFinished()) {
            break;
        }
        waker->arm();
        Wakeup woken;
        woken.on(waker, &ReplyWaker::woke);
        co_await woken;
    }
    if (writing && !failure && *cut == Cut::None) {
        QCoro::Task<Failure> ending = failureOf(std::move(*writing));
        const Failure ended = co_await std::move(ending);
        failure = ended.error;
    }
    if (failure) {
        raw->abort();
        std::rethrow_exception(failure);
    }
}

struct Unpacked
{
    enum { Whole, Broken, TooLarge } outcome = Broken;
    QByteArray bytes;
};

// Whether a "deflate" body starts with the zlib wrapper (RFC 1950) or is the raw stream some
// servers send under that name.
bool hasZlibHeader(const QByteArrayList &packed)
{
    QByteArray head;
    for (const QByteArray &piece : packed) {
        head += piece.left(2 - head.size());
        if (head.size() == 2)
            break;
    }
    if (head.size() < 2)
        return false;
    const unsigned first = static_cast<unsigned char>(head[0]);
    const unsigned second = static_cast<unsigned char>(head[1]);
    return (first & 0x0F) == 8 && (first >> 4) <= 7 && ((first << 8) | second) % 31 == 0;
}

// How inflateWhole takes what it is given: Whole, a stream that ends with the bytes given and
// unpacks to at most cap (else Broken or TooLarge); Start, what an error answer's message needs:
// what the stream unpacks to is cut at cap; StartOfPart, the same of bytes that are only the start
// of a stream (an error answer kept in part), which may end early.
enum class Ending { Whole, Start, StartOfPart };

// A gzip (one member or several in a row), zlib or raw deflate stream, given in pieces, unpacked
// whole: a stream that ends early, bytes that are not such a stream, or anything after its end is
// Broken; more than cap bytes is TooLarge, found as soon as they are unpacked. The output never
// takes more than cap (and one byte) of memory.
Unpacked inflateWhole(const QByteArrayList &packed, Coding coding, qint64 cap, Ending ending = Ending::Whole)
{
    Unpacked result;
    z_stream stream{};
    const int windowBits = coding == Coding::Gzip ? 16 + MAX_WBITS : hasZlibHeader(packed) ? MAX_WBITS : -MAX_WBITS;
    if (inflateInit2(&stream, windowBits) != Z_OK)
        return result;
    qsizetype nextPiece = 0;
    const auto feed = [&] {
        while (stream.avail_in == 0 && nextPiece < packed.size()) {
            const QByteArray &piece = packed.at(nextPiece++);
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.constData()));
            stream.avail_in = uInt(piece.size());
        }
    };
    constexpr qsizetype kStep = 256 * 1024;
    const qsizetype most = qsizetype(cap) + 1; // one byte past the cap tells it is passed
    QByteArray out;
    bool ended = false;
    bool broken = false;
    for (;;) {
        if (out.size() > cap) {
            result.outcome = Unpacked::TooLarge;
            break;
        }
        const qsizetype used = out.size();
        const qsizetype step = std::min(kStep, most - used);
        if (used + step > out.capacity())
            out.reserve(std::min(std::max(2 * out.capacity(), used + step), most));
        out.resize(used + step);
        feed();
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + used);
        stream.avail_out = uInt(step);
        const int status = inflate(&stream, Z_NO_FLUSH);
        out.resize(used + (step - qsizetype(stream.avail_out)));
        if (status == Z_STREAM_END) {
            ended = true;
            // Another gzip member may follow; anything else after the end is broken.
            feed();
            if (stream.avail_in == 0 || coding != Coding::Gzip)
                break;
            ended = false;
            if (inflateReset(&stream) != Z_OK)
                break;
            continue;
        }
        if (status != Z_OK) {
            // a broken stream, or one that ends early (Z_BUF_ERROR: no input left)
            broken = status != Z_BUF_ERROR || stream.avail_in != 0 || nextPiece < packed.size();
            break;
        }
    }
    inflateEnd(&stream);
    if (ending != Ending::Whole) {
        const bool passedCap = out.size() > cap;
        const bool endedWell = ended ? stream.avail_in == 0 : passedCap || ending == Ending::StartOfPart;
        if (!broken && endedWell) {
            result.outcome = Unpacked::Whole;
            result.bytes = std::move(out);
            result.bytes.truncate(qsizetype(cap));
        }
        return result;
    }
    if (result.outcome == Unpacked::TooLarge || out.size() > cap) {
        result.outcome = Unpacked::TooLarge;
        return result;
    }
    if (ended && stream.avail_in == 0) {
        result.outcome = Unpacked::Whole;
        result.bytes = std::move(out);
    }
    return result;
}

// The reply of the manager that refuses every request: it has failed before anything was sent.
class RefusedReply : public QNetworkReply
{
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setError(QNetworkReply::ContentAccessDenied, QStringLiteral("refused"));
        setFinished(true);
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit errorOccurred(QNetworkReply::ContentAccessDenied);
                emit finished();
            },
            Qt::QueuedConnection);
    }
    void abort() override {}

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

// Every manager made here counts itself while it lives (ConnectionManagers::alive).
std::atomic_int s_aliveManagers{0};

class CountedManager : public QNetworkAccessManager
{
public:
    explicit CountedManager(QObject *parent) : QNetworkAccessManager(parent) { ++s_aliveManagers; }
    ~CountedManager() override { --s_aliveManagers; }
};

class RefusingManager : public CountedManager
{
public:
    using CountedManager::CountedManager;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *) override
    {
        return new RefusedReply(operation, request, this);
    }
};

} // namespace

QNetworkAccessManager *newRefusingManager(QObject *parent)
{
    return new RefusingManager(parent);
}

QString brokenAnswerText()
{
    return QStringLiteral("Svaret fra serveren var skadet eller ufullstendig.");
}

QString diskStalledText()
{
    return QStringLiteral("Filen kan ikke skrives til disken på denne maskinen.");
}

QString answerTooLargeText(qint64 cap)
{
    return QStringLiteral("Svaret fra serveren er for stort (over %1 MB).").arg(cap / (1024 * 1024));
}

// The owner's object, the parent of every manager it makes. Its state is the window's thread's.
class ConnectionManagers::Home : public QObject
{
public:
    QList<QPointer<QNetworkAccessManager>> managers() const
    {
        QList<QPointer<QNetworkAccessManager>> all;
        for (QNetworkAccessManager *manager : findChildren<QNetworkAccessManager *>(Qt::FindDirectChildrenOnly))
            all.append(manager);
        return all;
    }
    bool closed = false;
};

namespace {
ConnectionManagers::Home *s_home = nullptr;
} // namespace

ConnectionManagers::ConnectionManagers()
    : m_home(std::make_unique<Home>())
{
    Q_ASSERT(QCoreApplication::instance() && !s_home);
    s_home = m_home.get();
}

ConnectionManagers::~ConnectionManagers()
{
    end();
    s_home = nullptr;
}

void ConnectionManagers::abortReplies(std::chrono::milliseconds bound)
{
    if (!s_home)
        return;
    s_home->closed = true;
    // An aborted reply wakes its reader through a posted call; the reader then ends its request,
    // and its caller goes on (a failed save keeps its edit). Rounds until two in a row find no reply
    // under way.
    const QDeadlineTimer deadline(bound);
    for (int quiet = 0; quiet < 2 && !deadline.hasExpired();) {
        bool underWay = false;
        for (const QPointer<QNetworkAccessManager> &manager : s_home->managers()) {
            if (!manager)
                continue;
            for (const QPointer<QNetworkReply> &reply : manager->findChildren<QNetworkReply *>()) {
                if (reply && !reply->isFinished()) {
                    underWay = true;
                    reply->abort();
                }
            }
        }
        QCoreApplication::sendPostedEvents();
        quiet = underWay ? 0 : quiet + 1;
    }
}

void ConnectionManagers::end()
{
    if (!s_home)
        return;
    s_home->closed = true;
    for (const QPointer<QNetworkAccessManager> &manager : s_home->managers())
        delete manager.data();
}

int ConnectionManagers::alive()
{
    return s_aliveManagers.load();
}

HttpClient::HttpClient() = default;

HttpClient::HttpClient(const QNetworkProxy &proxy)
    : m_proxy(std::make_unique<QNetworkProxy>(proxy))
{
}

HttpClient::~HttpClient()
{
    // Given back to the owner, which deletes it at its next turn: never inside a signal of one of
    // its replies, whose last reader may be what lets go of it.
    if (m_manager && s_home) {
        QMetaObject::invokeMethod(
            s_home, [manager = m_manager] { delete manager.data(); }, Qt::QueuedConnection);
    }
}

QNetworkAccessManager *HttpClient::manager()
{
    if (!s_home || s_home->closed)
        return nullptr;
    if (!m_made) {
        m_made = true;
        auto *manager = new CountedManager(s_home);
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        if (m_proxy)
            manager->setProxy(*m_proxy);
        m_manager = manager;
    }
    return m_manager.data();
}

std::shared_ptr<HttpClient> newHttpClient()
{
    return std::make_shared<HttpClient>();
}

QNetworkRequest newRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    // Named here, so the toolkit hands over the body as sent and exchange() unpacks it itself.
    request.setRawHeader("Accept-Encoding", "gzip, deflate");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return request;
}

namespace {

// One request and its answer as the toolkit gave it, before the answer is judged.
struct Hop
{
    Cut cut = Cut::None;
    QVariant status;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray contentType;
    QByteArray contentEncoding;
    QByteArray location;
    bool announced = false;
    qint64 length = 0;
    QByteArrayList body; // as it came, in pieces; of an error answer its start
    bool streamed = false; // the body went to the writer
    qint64 received = 0;
    bool kept = true; // the body is all that came (an error answer may be kept in part)
    bool mayHaveLanded = false; // a file's whole body may have reached the other end
};

// A file transfer's time-out bounds silence: every byte in or out starts it again, while the seam
// can move bytes, and a whole window that moves too little ends it (TransferPace). A writer takes a 2xx
// answer's body as it arrives.
struct Transfer
{
    bool file = false;
    std::shared_ptr<FileWriter> into;
};

QCoro::Task<Hop> sendOnce(std::shared_ptr<HttpClient> http, QNetworkRequest request, QByteArray method,
                          QByteArray body, qint64 cap, std::chrono::milliseconds timeout, Transfer transfer)
{
    // The program ends: nothing more is sent (an unreachable server to the caller).
    QNetworkAccessManager *manager = http->manager();
    if (!manager)
        co_return Hop{};
    // A file's body goes through a connection manager of its own, to the same proxy (or none), so
    // that it never takes a connection another request left open: the connection it opens is the
    // one new connection to that port, and carries it alone (over HTTP/1.1), which is what
    // SendWatch measures. The connections there before are noted before the request can open its.
    const bool sendsFile = transfer.file && !body.isEmpty();
    quint16 sendPort = 0;
    QList<measure::Connection> before;
    if (sendsFile) {
        const QNetworkProxy proxy = proxyFor(*manager, request.url());
        sendPort = proxy.type() == QNetworkProxy::NoProxy
                       ? quint16(request.url().port(request.url().scheme() == QLatin1String("https") ? 443 : 80))
                       : proxy.port();
        http = std::make_shared<HttpClient>(proxy);
        manager = http->manager();
        if (!manager)
            co_return Hop{};
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        before = measure::connectionsTo(sendPort);
    }
    // A file's body is read through a device that has a say in whether the toolkit sends it again.
    measure::UploadBodyDevice *fileBody = sendsFile ? new measure::UploadBodyDevice(body) : nullptr;
    const ReplyHolder reply{fileBody          ? manager->sendCustomRequest(request, method, fileBody)
                            : body.isNull() ? manager->sendCustomRequest(request, method)
                                            : manager->sendCustomRequest(request, method, body)};
    if (fileBody)
        fileBody->setParent(reply.reply);

    // The timers and the connections belong to the reply, which is only ever deleted later: the
    // coroutine may resume (and finish) inside one of their signals when the abort ends the reply
    // at once.
    auto cut = std::make_shared<Cut>(Cut::None);
    QNetworkReply *raw = reply.reply;
    const auto stop = [cut, raw](Cut why) {
        if (*cut != Cut::None)
            return;
        *cut = why;
        raw->abort();
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, cap, stop] {
        bool known = false;
        const qint64 announced = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > cap)
            stop(Cut::TooLarge);
    });
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, cap, stop](qint64 received, qint64) {
        if (received > cap || raw->bytesAvailable() > cap)
            stop(Cut::TooLarge);
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, cap, stop] {
        if (raw->bytesAvailable() > cap)
            stop(Cut::TooLarge);
    });
    auto pieces = std::make_shared<Pieces>();
    std::shared_ptr<TransferPace> pace;
    std::shared_ptr<measure::SendWatch> sending;
    if (transfer.file) {
        pace = TransferPace::make(raw, timeout, stop);
        if (sendsFile) {
            sending = measure::SendWatch::make(raw, pace, sendPort, std::move(before));
            // A body that creates something goes again only when it cannot have been taken whole.
            fileBody->setMaySendAgain([weak = std::weak_ptr(sending), createsRecord = method == "POST"] {
                const auto watch = weak.lock();
                return watch && watch->maySendAgain(createsRecord);
            });
        } else {
            pace->setFlowing(false);
        }
        QObject::connect(raw, &QNetworkReply::uploadProgress, raw, [sending](qint64 sent, qint64 total) {
            if (sending)
                sending->handedOver(sent, total);
        });
        // The answer's body flows from its headers on; a limit is never shortened by them.
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [pace, sending] {
            if (sending)
                sending->answering();
            pace->setFlowing(true);
        });
        QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [pace, got = qint64(0)](qint64 received, qint64) mutable {
            pace->moved(received - got);
            got = std::max(got, received);
        });
        QObject::connect(raw, &QNetworkReply::readyRead, raw, [pace] { pace->moved(); });
    } else {
        auto *timer = new QTimer(raw);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, raw, [stop] { stop(Cut::TimedOut); });
        durations::startTimeout(*timer, timeout);
    }
    if (transfer.into) {
        QCoro::Task<> streaming = streamAnswer(raw, cut, transfer.into, pieces, pace);
        co_await std::move(streaming);
    } else {
        QCoro::Task<> collecting = collectAnswer(raw, cut, pieces, cap, stop);
        co_await std::move(collecting);
    }
    for (QTimer *each : raw->findChildren<QTimer *>(Qt::FindDirectChildrenOnly))
        each->stop();

    Hop hop;
    if (sending) {
        hop.mayHaveLanded = sending->mayHaveLanded();
        sending->end();
    }
    hop.cut = *cut;
    if (hop.cut == Cut::None && raw->bytesAvailable() + pieces->received > cap)
        hop.cut = Cut::TooLarge;
    // The status also of an answer cut off: a write whose 2xx status came has landed.
    hop.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (hop.cut != Cut::None) {
        hop.contentType = raw->rawHeader("Content-Type");
        co_return hop;
    }
    hop.error = raw->error();
    hop.contentType = raw->rawHeader("Content-Type");
    hop.contentEncoding = raw->rawHeader("Content-Encoding");
    hop.location = raw->rawHeader("Location");
    hop.length = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong(&hop.announced);
    if (isFailedStatus(hop.status)) {
        takeErrorAnswer(raw, *pieces);
    } else if (raw->bytesAvailable() > 0) { // an answer left in the reply
        pieces->list.append(raw->readAll());
        pieces->size += pieces->list.constLast().size();
        pieces->received += pieces->list.constLast().size();
    }
    hop.body = std::move(pieces->list);
    hop.streamed = transfer.into && isSuccess(hop.status);
    hop.received = hop.streamed ? transfer.into->size() : pieces->received;
    hop.kept = hop.streamed || pieces->received == pieces->size;
    co_return hop;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(a.scheme() == QLatin1String("https") ? 443 : 80) == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

constexpr int kMaxRedirects = 10;

} // namespace

QCoro::Task<RawAnswer> exchange(std::shared_ptr<HttpClient> http, QNetworkRequest request, Exchange what)
{
    // Redirects are followed here, one whole exchange after the other, and only within the
    // origin: the toolkit's own following, on a connection kept open, may send the first request
    // twice or report an error beside a whole answer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A file as it is stored: its length is then the announced one, and it can go to disk as it comes.
    if (what.fileAnswer)
        request.setRawHeader("Accept-Encoding", "identity");
    const qint64 cap = what.answerCap;
    const std::chrono::milliseconds limit = durations::scaledTimeout(what.timeout);
    QElapsedTimer clock;
    clock.start();
    QByteArray method = what.method;
    QByteArray sent = what.body;
    Hop hop;
    for (int redirects = 0;; ++redirects) {
        const auto left = limit - std::chrono::milliseconds(clock.elapsed());
        if (left <= std::chrono::milliseconds(0) && !what.fileTransfer)
            throw ApiException(ApiClient::timeoutText());
        // A file transfer's limit is on silence: each hop has all of it.
        const auto unscaled = what.fileTransfer
                                  ? what.timeout
                                  : std::chrono::milliseconds(qint64(double(left.count()) / durations::timeoutScale()));
        QCoro::Task<Hop> sending = sendOnce(http, request, method, sent, cap, unscaled, Transfer{what.fileTransfer, what.into});
        hop = co_await std::move(sending);
        // A write whose 2xx status came has landed whatever follows (a time-out, a cut): the
        // caller reads no record, and a retry would make it twice.
        if (what.write && hop.cut != Cut::None && isSuccess(hop.status)) {
            RawAnswer landed;
            landed.status = hop.status.toInt();
            landed.contentType = hop.contentType;
            co_return landed;
        }
        // A write with no answer whose whole body may have reached the server may have landed: it
        // is not sent again, and its caller looks before it tells (OutcomeUnknownException).
        const auto noAnswer = [&](const QString &text) {
            if (what.write && hop.mayHaveLanded && !hop.status.isValid())
                throw OutcomeUnknownException(text);
            throw ApiException(text);
        };
        if (hop.cut == Cut::TimedOut)
            noAnswer(ApiClient::timeoutText());
        if (hop.cut == Cut::TooLarge)
            throw ApiException(answerTooLargeText(cap));
        if (hop.cut == Cut::Packed)
            throw ApiException(brokenAnswerText());
        if (hop.cut == Cut::DiskStalled)
            throw ApiException(diskStalledText());
        if (!hop.status.isValid())
            noAnswer(ApiClient::unreachableText());
        const int status = hop.status.toInt();
        const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        if (!redirect || hop.location.isEmpty())
            break;
        const QUrl target = request.url().resolved(QUrl::fromEncoded(hop.location));
        // Nothing reaches another origin: not the token, not the body.
        if (!target.isValid() || !sameOrigin(request.url(), target) || redirects >= kMaxRedirects)
            throw ApiException(ApiClient::unreachableText());
        // 307 and 308 send the same request again; 303, and 301 and 302 after a POST, ask with GET.
        if (status == 303 || ((status == 301 || status == 302) && method == "POST")) {
            method = "GET";
            sent = QByteArray();
            request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
            request.setRawHeader("Content-Type", QByteArray());
        }
        request.setUrl(target);
    }

    RawAnswer answer;
    answer.status = hop.status.toInt();
    answer.contentType = hop.contentType;
    const QByteArray contentEncoding = hop.contentEncoding;
    QByteArrayList body = std::move(hop.body);

    // A complete 2xx answer is a success whatever else the toolkit reports beside it: a write
    // that landed must never look failed (the retry would make a duplicate).
    const bool ok = answer.status >= 200 && answer.status <= 299;
    const bool whole = (hop.announced && hop.length == hop.received) || answer.status == 204;
    // So is a write's 2xx answer whose body was cut or came short: it reads as no record.
    if (what.write && ok && !whole && (isTransportError(hop.error) || hop.announced))
        co_return answer;
    if (isTransportError(hop.error) && !(ok && whole))
        throw ApiException(ApiClient::unreachableText());
    // A file asked for as stored is as long as announced, or was cut off.
    if (what.fileAnswer && ok && hop.announced && hop.length != hop.received)
        throw ApiException(ApiClient::unreachableText());

    const Coding coding = codingOf(contentEncoding);
    // Only an answer that may have no body may name a coding and have none.
    const bool mayBeEmpty = answer.status == 204 || answer.status == 304 || method == "HEAD";
    if (coding == Coding::Identity || (hop.received == 0 && mayBeEmpty)) {
        qint64 kept = 0; // of an error answer, only its start
        for (const QByteArray &piece : std::as_const(body))
            kept += piece.size();
        QCoro::Task<QByteArray> joining = joined(std::move(body), kept);
        answer.body = co_await std::move(joining);
        co_return answer;
    }
    // The body of a write the server took is read as none when it does not unpack: the write has
    // landed, and a retry would make it twice.
    const bool landedWrite = what.write && ok;
    // A file on disk is taken as it came: one compressed all the same is not the file.
    if (coding == Coding::Unknown || (hop.streamed && coding != Coding::Identity)) {
        if (landedWrite)
            co_return answer;
        throw ApiException(brokenAnswerText());
    }
    // Unpacked off the window's thread, whatever the status: an answer that does not unpack whole
    // fails, and what it unpacks to is held to the same cap as the bytes that came. An error
    // answer kept in part unpacks as far as it goes, to what its message needs.
    const Ending ending = ok ? Ending::Whole : hop.kept ? Ending::Start : Ending::StartOfPart;
    const qint64 unpackCap = ok ? cap : std::min(cap, kErrorAnswerKeep);
    QCoro::Task<Unpacked> unpacking = awaitOnReaderPool([body = std::move(body), coding, unpackCap, ending] {
        return inflateWhole(body, coding, unpackCap, ending);
    });
    Unpacked unpacked = co_await std::move(unpacking);
    if (unpacked.outcome != Unpacked::Whole && landedWrite)
        co_return answer;
    if (unpacked.outcome == Unpacked::TooLarge)
        throw ApiException(answerTooLargeText(cap));
    if (unpacked.outcome != Unpacked::Whole)
        throw ApiException(brokenAnswerText());
    answer.body = std::move(unpacked.bytes);
    co_return answer;
}

} // namespace vek::net

#include "HttpExchange.moc"
