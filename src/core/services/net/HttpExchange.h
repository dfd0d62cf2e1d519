#pragma once

// The one place where the program makes connection managers and requests and waits for answers.
// Every request made here:
// - follows a redirect only within its own origin (scheme, host and port), itself (the toolkit's
//   own following is off): a redirect to another address fails as an unreachable server, so the
//   bearer token and the body never reach it;
// - sends and stores no cookies;
// - is bounded in time (the whole exchange; for a file sent or fetched, silence: no byte in or out
//   for that long while the seam reads, and a ceiling for the whole transfer from a least rate,
//   transferCeiling) and in the size of its answer, checked while the answer streams in (the
//   announced length first), and aborted when either runs out;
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
//   (after a redirect within the origin);
// Holding the window's close is the business of the action that makes the request
// (PendingSaves::Hold), not of the request.

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QString>

#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QObject;
class QUrl;

namespace vek::net {

class FileWriter;

// The largest answers read: JSON and text answers, and files (documents, reports, course files,
// generated documents). Both are held in memory whole, unless a file goes straight to disk
// (Exchange::into).
inline constexpr qint64 kJsonAnswerCap = 32ll * 1024 * 1024;
inline constexpr qint64 kFileAnswerCap = 256ll * 1024 * 1024;

// The least rate a file transfer keeps on average, in bytes a second (64 KB/s, about 0.5 Mbit/s):
// a transfer ends at the latest at its ceiling, its time-out and a second for every 64 KB it
// moves (what it sends, and its answer: the announced length, or the cap until that is known).
// 256 MB: its time-out and 68 minutes.
inline constexpr qint64 kLeastTransferRate = 64 * 1024;
std::chrono::milliseconds transferCeiling(std::chrono::milliseconds timeout, qint64 bytes);

// "Svaret fra serveren er for stort (over 32 MB)."
QString answerTooLargeText(qint64 cap);
// An answer that does not unpack whole.
QString brokenAnswerText();

// A connection manager that follows no redirect itself (exchange() follows those within the origin).
std::shared_ptr<QNetworkAccessManager> newHttpClient();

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
    // long while the seam reads, each hop of a redirect anew), and the whole exchange is bounded
    // by transferCeiling, so a large file on a slow line still moves and none hangs for ever.
    bool fileTransfer = false;
    // A write (it stores, changes or removes something): a 2xx answer is a success whatever its
    // body; one that does not unpack is returned without a body.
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
QCoro::Task<RawAnswer> exchange(std::shared_ptr<QNetworkAccessManager> http, QNetworkRequest request,
                                Exchange what);

} // namespace vek::net
