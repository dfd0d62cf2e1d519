#pragma once

// The one place where the program makes connection managers and requests and waits for answers.
// Every request made here:
// - follows a redirect only within its own origin (scheme, host and port), itself (the toolkit's
//   own following is off): a redirect to another address fails as an unreachable server, so the
//   bearer token and the body never reach it;
// - sends and stores no cookies;
// - is bounded in time (the whole exchange) and in the size of its answer, checked while the
//   answer streams in (the announced length first), and aborted when either runs out;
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

// The largest answers read: JSON and text answers, and files (documents, reports, course files,
// generated documents). Both are held in memory whole.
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
};

struct RawAnswer
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// Sends request through http and waits for the whole answer. Throws ApiException with the REST
// client's texts: running out of time, no answer (a refused connection, a redirect to another
// origin), an answer over the cap, or one that does not unpack whole. An answer with any status
// is returned, unpacked.
QCoro::Task<RawAnswer> exchange(std::shared_ptr<QNetworkAccessManager> http, QNetworkRequest request,
                                Exchange what);

} // namespace vek::net
