#pragma once

// The one place where the program makes connection managers and requests and waits for answers.
// Every request made here:
// - follows a redirect only within its own origin (scheme, host and port): a redirect to another
//   address fails as an unreachable server, so the bearer token and the body never reach it;
// - sends and stores no cookies;
// - is bounded in time (the whole exchange; for a file sent or fetched, silence: no byte in or out
//   for that long) and in the size of its answer, checked while the answer streams in (the
//   announced length first), and aborted when either runs out;
// - asks for a file as it is stored (no compression) and takes it only whole: as long as
//   announced, and not compressed after all.
// Holding the window's close is the business of the action that makes the request
// (PendingSaves::Hold), not of the request.

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QString>

#include <chrono>
#include <memory>

class QNetworkAccessManager;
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

// A connection manager whose requests follow redirects only within their origin.
std::shared_ptr<QNetworkAccessManager> newHttpClient();

// A request to url with the same redirect rule, and cookies neither sent nor stored.
QNetworkRequest newRequest(const QUrl &url);

struct Exchange
{
    QByteArray method;
    QByteArray body; // null: no body
    std::chrono::milliseconds timeout{30'000};
    qint64 answerCap = kJsonAnswerCap;
    // A file sent or fetched: the time-out bounds silence (no byte sent or received for that
    // long), not the whole exchange, so a large file on a slow line still moves.
    bool fileTransfer = false;
    // A file fetched: asked for without compression ("Accept-Encoding: identity"); an answer
    // shorter or longer than its announced length, or compressed all the same, fails.
    bool fileAnswer = false;
    // Where a 2xx answer's body goes as it arrives (the answer's body is then empty): read a piece
    // at a time, the next only once the last is written, so that it is never held whole.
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
// origin, a file cut short), an answer over the cap, or a file compressed although asked for
// plain; and the writer's failure. An answer with any status is returned.
QCoro::Task<RawAnswer> exchange(std::shared_ptr<QNetworkAccessManager> http, QNetworkRequest request,
                                Exchange what);

} // namespace vek::net
