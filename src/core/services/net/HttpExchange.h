#pragma once

// The one place where the program makes connection managers and requests and waits for answers.
// Every request made here:
// - follows a redirect only within its own origin (scheme, host and port), itself (the toolkit's
//   own following is off): a redirect to another address fails as an unreachable server, so the
//   bearer token and the body never reach it;
// - sends and stores no cookies;
// - is bounded in time (the whole exchange; for a file sent or fetched, silence: no byte in or out
//   for that long) and in the size of its answer, checked while the answer streams in (the
//   announced length first), and aborted when either runs out;
// - asks for a file as it is stored (no compression) and takes it only whole: as long as
//   announced (a file to disk also not compressed after all);
// - takes an answer held in memory from the reply as it arrives and puts it together off the
//   window's thread, which never copies a large answer whole;
// - asks for gzip or deflate and unpacks the answer itself, off the window's thread: an answer
//   that does not unpack whole (cut short, not the coding it names, an unknown coding) fails
//   whatever its status, and the cap bounds what it unpacks to;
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
    // long, each hop of a redirect anew), not the whole exchange, so a large file on a slow line
    // still moves.
    bool fileTransfer = false;
    // A file fetched: asked for without compression ("Accept-Encoding: identity"); a 2xx answer
    // shorter or longer than its announced length fails.
    bool fileAnswer = false;
    // Where a 2xx answer's body goes as it arrives (the answer's body is then empty): written a
    // piece at a time while the next gathers in the reply (at most 8 MB), so that it is never held
    // whole. Such an answer compressed all the same is cut off before any of it is written.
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
