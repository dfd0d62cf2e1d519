#pragma once

// The one place where the program makes connection managers and requests and waits for answers.
// Every request made here:
// - follows a redirect only within its own origin (scheme, host and port), itself (the toolkit's
//   own following is off): a redirect to another address fails as an unreachable server, so the
//   bearer token and the body never reach it;
// - sends and stores no cookies;
// - is bounded in time (the whole exchange; for a file sent or fetched, its pace: silence, no byte
//   in or out for that long, or a whole kSlowWindow moving fewer than kSlowWindowBytes, both counted
//   only while the seam can move bytes; an upload's bytes count as they leave this computer, and
//   once they have, silence waits besides for whatever holds them beyond: kOnwardRate;
//   TransferMeasure.h) and in the size of its answer, checked while the answer streams in (the
//   announced length first), and aborted when either runs out;
// - sends a body that creates something (a POST of a file) only once where it may have been taken
//   whole: the toolkit's resend after a lost connection is refused then, and a write with no answer
//   whose body may have reached the server fails with OutcomeUnknownException;
// - keeps of an answer that is not a success its first megabyte, what its message needs, and
//   drops the rest as it arrives;
// - asks for a file as it is stored (no compression) and takes it only whole: as long as
//   announced (a file to disk also not compressed after all);
// - takes an answer held in memory from the reply as it arrives and puts it together off the
//   window's thread, which never copies a large answer whole;
// - asks for gzip or deflate (with its zlib wrapper or without) and unpacks the answer itself, off
//   the window's thread: an answer that does not unpack whole (cut short, not the coding it names,
//   an unknown coding, no body at all unless 204, 304 or HEAD) fails whatever its status, except
//   a write's 2xx answer, whose body is then read as none; the cap bounds what it unpacks to;
// - is a success when its 2xx answer arrived whole, also when the toolkit adds an error to it
//   (after a redirect within the origin); a write is a success once its 2xx status has arrived,
//   whatever follows (a cut, a time-out, a body short of its length), and then reads as no record;
// Holding the window's close is the business of the action that makes the request
// (PendingSaves::Hold), not of the request.

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkProxy;
class QObject;
class QUrl;

namespace vek::net {

class FileWriter;

// The largest answers read: JSON and text answers, and files (documents, reports, course files,
// generated documents). Both are held in memory whole, unless a file goes straight to disk
// (Exchange::into).
inline constexpr qint64 kJsonAnswerCap = 32ll * 1024 * 1024;
inline constexpr qint64 kFileAnswerCap = 256ll * 1024 * 1024;

// The pace a file transfer keeps while it can move: a whole window of kSlowWindow in which bytes
// are due to move (a body being sent or still leaving this computer, an answer's body coming) that
// moves fewer than kSlowWindowBytes (under 1 KB/s) ends it, beside its time-out on silence. Time
// spent waiting for the server's answer with nothing left to send, or for the disk, is not counted.
inline constexpr std::chrono::milliseconds kSlowWindow{60'000};
inline constexpr qint64 kSlowWindowBytes = 60 * 1024;
// Once an upload's body has left this computer, whatever holds it beyond (a proxy, named or not, a
// port forward, a link's accelerator) counts as passing it on at this rate (bytes a second):
// silence before the answer is allowed longer by as long as the body takes at it, so that a link
// of that rate beyond is never cut.
inline constexpr qint64 kOnwardRate = 25 * 1024;
// How long the pieces of a file on their way to disk may wait for it (a hung network folder)
// before the transfer ends (diskStalledText); the network's pace is not counted meanwhile.
inline constexpr std::chrono::milliseconds kDiskStall{10 * 60'000};

// "Svaret fra serveren er for stort (over 32 MB)."
QString answerTooLargeText(qint64 cap);
// An answer that does not unpack whole.
QString brokenAnswerText();
// A file whose pieces waited for the disk longer than kDiskStall.
QString diskStalledText();

// The program's connection managers have one owner, made right after the application object and
// gone before it (VekRezedApp::run, the tests' main). A client and its requests reach a manager
// through an HttpClient, which lends it and owns nothing: the owner deletes a manager once no
// HttpClient names it any more (at its next turn), and, as the program ends, every one left,
// directly (which ends and joins the manager's thread; a deferred delete would never run after the
// event loop). A request made while there is no owner, or once the end has begun, fails as an
// unreachable server and sends nothing.
class ConnectionManagers
{
public:
    ConnectionManagers();
    // Deletes every manager left (end(), when the program's end did not already).
    ~ConnectionManagers();
    ConnectionManagers(const ConnectionManagers &) = delete;
    ConnectionManagers &operator=(const ConnectionManagers &) = delete;

    // The end's first network step: no request is sent from now on, and every reply still under
    // way is aborted, so that the coroutines waiting for them finish. Only posted events are
    // delivered meanwhile (the calls that resume those coroutines), no timer, for at most bound.
    static void abortReplies(std::chrono::milliseconds bound);
    // Deletes every manager now. One-way: none is made afterwards.
    static void end();
    // Managers this process made (the QML engine's refusing ones included) that are still alive.
    static int alive();

    class Home;

private:
    std::unique_ptr<Home> m_home;
};

// A connection manager lent to a client and to the requests it makes (shared by them): made by
// the owner at the first request, given back when the last holder lets go. It follows no redirect
// itself (exchange() follows those within the origin).
class HttpClient
{
public:
    HttpClient();
    // A manager that sends through proxy (a file's body: its own connection).
    explicit HttpClient(const QNetworkProxy &proxy);
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // The manager, made now if it is not yet; null when there is no owner, or the end has begun
    // (or taken it).
    QNetworkAccessManager *manager();

private:
    QPointer<QNetworkAccessManager> m_manager;
    std::unique_ptr<QNetworkProxy> m_proxy;
    bool m_made = false;
};

std::shared_ptr<HttpClient> newHttpClient();

// A connection manager that sends nothing: every request fails at once. The window's QML engine
// has only such managers, so no picture or other element of a page ever fetches an address.
QNetworkAccessManager *newRefusingManager(QObject *parent);

// A request to url with the same redirect rule, and cookies neither sent nor stored.
QNetworkRequest newRequest(const QUrl &url);

struct Exchange
{
    QByteArray method;
    QByteArray body; // null: no body
    std::chrono::milliseconds timeout{30'000};
    qint64 answerCap = kJsonAnswerCap;
    // A file sent or fetched: the time-out bounds silence (no byte sent or received for that
    // long while the seam can move bytes, each hop of a redirect anew), and a window of
    // kSlowWindow moving fewer than kSlowWindowBytes ends it, so a large file on a slow line still
    // moves and none hangs for ever. A body sent counts as it leaves this computer, not as the
    // system takes it.
    bool fileTransfer = false;
    // A write (it stores, changes or removes something): a 2xx answer is a success whatever its
    // body and whatever follows its status (a cut, a time-out, a body short of its length); one
    // whose body does not unpack, or does not come whole, is returned without a body.
    bool write = false;
    // A file fetched: asked for without compression ("Accept-Encoding: identity"); a 2xx answer
    // shorter or longer than its announced length fails.
    bool fileAnswer = false;
    // Where a 2xx answer's body goes as it arrives (the answer's body is then empty): written a
    // piece at a time while the next gathers in the reply (at most 8 MB), so that it is never held
    // whole. Such an answer compressed all the same is cut off before any of it is written. After
    // a cut, a piece still being written is not waited for: the writer ends it on its own.
    std::shared_ptr<FileWriter> into;
};

struct RawAnswer
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// Sends request through http and waits for the whole answer. Throws ApiException with the REST
// client's texts: running out of time, no answer (a refused connection, a redirect to another
// origin, a file cut short), an answer over the cap, or one that does not unpack whole; and the
// writer's failure. An answer with any status is returned, unpacked.
QCoro::Task<RawAnswer> exchange(std::shared_ptr<HttpClient> http, QNetworkRequest request, Exchange what);

} // namespace vek::net
