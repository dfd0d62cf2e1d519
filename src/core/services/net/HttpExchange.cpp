#include "services/net/HttpExchange.h"

#include "config/Durations.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"
#include "platform/ReaderPool.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>

#include <zlib.h>

#include <algorithm>

namespace vek::net {

namespace {

struct DeleteLater
{
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};

bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 1 && code < 200) || error == QNetworkReply::ProtocolUnknownError
           || error == QNetworkReply::ProtocolFailure;
}

enum class Cut { None, TimedOut, TooLarge };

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

struct Unpacked
{
    enum { Whole, Broken, TooLarge } outcome = Broken;
    QByteArray bytes;
};

// A gzip (one member or several in a row) or zlib stream unpacked whole: a stream that ends early,
// bytes that are not such a stream, or anything after its end is Broken; more than cap bytes is
// TooLarge, found as soon as they are unpacked.
Unpacked inflateWhole(const QByteArray &packed, Coding coding, qint64 cap)
{
    Unpacked result;
    z_stream stream{};
    if (inflateInit2(&stream, coding == Coding::Gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK)
        return result;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    constexpr qsizetype kStep = 256 * 1024;
    QByteArray out;
    bool ended = false;
    for (;;) {
        if (out.size() > cap) {
            result.outcome = Unpacked::TooLarge;
            break;
        }
        const qsizetype used = out.size();
        if (used + kStep > out.capacity())
            out.reserve(std::max(2 * out.capacity(), used + kStep));
        out.resize(used + kStep);
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + used);
        stream.avail_out = uInt(kStep);
        const int status = inflate(&stream, Z_NO_FLUSH);
        out.resize(used + (kStep - qsizetype(stream.avail_out)));
        if (status == Z_STREAM_END) {
            ended = true;
            // Another gzip member may follow; anything else after the end is broken.
            if (stream.avail_in == 0 || coding != Coding::Gzip)
                break;
            ended = false;
            if (inflateReset(&stream) != Z_OK)
                break;
            continue;
        }
        if (status != Z_OK)
            break; // a broken stream, or one that ends early (Z_BUF_ERROR: no input left)
    }
    inflateEnd(&stream);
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

class RefusingManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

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

QString answerTooLargeText(qint64 cap)
{
    return QStringLiteral("Svaret fra serveren er for stort (over %1 MB).").arg(cap / (1024 * 1024));
}

std::shared_ptr<QNetworkAccessManager> newHttpClient()
{
    std::shared_ptr<QNetworkAccessManager> http(new QNetworkAccessManager, DeleteLater{});
    http->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    return http;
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
    QByteArray body;
};

QCoro::Task<Hop> sendOnce(std::shared_ptr<QNetworkAccessManager> http, QNetworkRequest request, QByteArray method,
                          QByteArray body, qint64 cap, std::chrono::milliseconds timeout)
{
    std::unique_ptr<QNetworkReply, DeleteLater> reply(body.isNull() ? http->sendCustomRequest(request, method)
                                                                    : http->sendCustomRequest(request, method, body));

    // The timer and the connections belong to the reply, which is only ever deleted later: the
    // coroutine may resume (and finish) inside one of their signals when the abort ends the reply
    // at once.
    auto cut = std::make_shared<Cut>(Cut::None);
    QNetworkReply *raw = reply.get();
    const auto stop = [cut, raw](Cut why) {
        if (*cut != Cut::None)
            return;
        *cut = why;
        raw->abort();
    };
    auto *timer = new QTimer(raw);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, raw, [stop] { stop(Cut::TimedOut); });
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
    durations::startTimeout(*timer, timeout);
    if (!raw->isFinished())
        co_await qCoro(raw, &QNetworkReply::finished);
    timer->stop();

    Hop hop;
    hop.cut = *cut;
    if (hop.cut == Cut::None && raw->bytesAvailable() > cap)
        hop.cut = Cut::TooLarge;
    if (hop.cut != Cut::None)
        co_return hop;
    hop.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    hop.error = raw->error();
    hop.contentType = raw->rawHeader("Content-Type");
    hop.contentEncoding = raw->rawHeader("Content-Encoding");
    hop.location = raw->rawHeader("Location");
    hop.length = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong(&hop.announced);
    hop.body = raw->readAll();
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

QCoro::Task<RawAnswer> exchange(std::shared_ptr<QNetworkAccessManager> http, QNetworkRequest request,
                                Exchange what)
{
    // Redirects are followed here, one whole exchange after the other, and only within the
    // origin: the toolkit's own following, on a connection kept open, may send the first request
    // twice or report an error beside a whole answer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const qint64 cap = what.answerCap;
    const std::chrono::milliseconds limit = durations::scaledTimeout(what.timeout);
    QElapsedTimer clock;
    clock.start();
    QByteArray method = what.method;
    QByteArray sent = what.body;
    Hop hop;
    for (int redirects = 0;; ++redirects) {
        const auto left = limit - std::chrono::milliseconds(clock.elapsed());
        if (left <= std::chrono::milliseconds(0))
            throw ApiException(ApiClient::timeoutText());
        const auto unscaled = std::chrono::milliseconds(qint64(double(left.count()) / durations::timeoutScale()));
        QCoro::Task<Hop> sending = sendOnce(http, request, method, sent, cap, unscaled);
        hop = co_await std::move(sending);
        if (hop.cut == Cut::TimedOut)
            throw ApiException(ApiClient::timeoutText());
        if (hop.cut == Cut::TooLarge)
            throw ApiException(answerTooLargeText(cap));
        if (!hop.status.isValid())
            throw ApiException(ApiClient::unreachableText());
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
    QByteArray body = std::move(hop.body);

    // A complete 2xx answer is a success whatever else the toolkit reports beside it: a write
    // that landed must never look failed (the retry would make a duplicate).
    const bool ok = answer.status >= 200 && answer.status <= 299;
    const bool whole = (hop.announced && hop.length == body.size()) || answer.status == 204;
    if (isTransportError(hop.error) && !(ok && whole))
        throw ApiException(ApiClient::unreachableText());

    const Coding coding = codingOf(contentEncoding);
    if (coding == Coding::Unknown)
        throw ApiException(brokenAnswerText());
    if (coding == Coding::Identity || body.isEmpty()) {
        answer.body = std::move(body);
        co_return answer;
    }
    // Unpacked off the window's thread, whatever the status: an answer that does not unpack whole
    // fails, and what it unpacks to is held to the same cap as the bytes that came.
    QCoro::Task<Unpacked> unpacking =
        awaitOnReaderPool([body = std::move(body), coding, cap] { return inflateWhole(body, coding, cap); });
    Unpacked unpacked = co_await std::move(unpacking);
    if (unpacked.outcome == Unpacked::TooLarge)
        throw ApiException(answerTooLargeText(cap));
    if (unpacked.outcome != Unpacked::Whole)
        throw ApiException(brokenAnswerText());
    answer.body = std::move(unpacked.bytes);
    co_return answer;
}

} // namespace vek::net
