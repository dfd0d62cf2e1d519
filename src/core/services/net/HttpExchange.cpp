#include "services/net/HttpExchange.h"

#include "config/Durations.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"
#include "services/net/FileWriter.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <utility>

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

// A file's answer is read into its writer this much at a time; the reply buffers no more meanwhile.
constexpr qint64 kPieceBytes = 1024 * 1024;

bool isSuccess(const QVariant &status)
{
    return status.isValid() && status.toInt() >= 200 && status.toInt() <= 299;
}

// Wakes the reader of a streamed answer when data comes or the reply ends: once per arm(), since
// the awaiter resumes through a queued connection and must be resumed once.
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

// A 2xx answer's body into the writer, a piece at a time, until the reply ends; any other answer
// is left in the reply, read whole. Each written piece counts as the transfer moving.
QCoro::Task<> streamAnswer(QNetworkReply *raw, std::shared_ptr<Cut> cut, FileWriter &into,
                           std::function<void()> moved)
{
    raw->setReadBufferSize(kPieceBytes);
    auto *waker = new ReplyWaker(raw);
    for (;;) {
        if (*cut != Cut::None)
            co_return;
        const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && !isSuccess(status))
            raw->setReadBufferSize(0);
        else if (status.isValid() && raw->bytesAvailable() > 0) {
            QCoro::Task<> writing = into.write(raw->read(kPieceBytes));
            std::exception_ptr failure;
            try {
                co_await std::move(writing);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                raw->abort();
                std::rethrow_exception(failure);
            }
            if (moved)
                moved();
            continue;
        }
        if (raw->isFinished())
            co_return;
        waker->arm();
        co_await qCoro(waker, &ReplyWaker::woke);
    }
}

} // namespace

QString answerTooLargeText(qint64 cap)
{
    return QStringLiteral("Svaret fra serveren er for stort (over %1 MB).").arg(cap / (1024 * 1024));
}

std::shared_ptr<QNetworkAccessManager> newHttpClient()
{
    std::shared_ptr<QNetworkAccessManager> http(new QNetworkAccessManager, DeleteLater{});
    http->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    return http;
}

QNetworkRequest newRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return request;
}

QCoro::Task<RawAnswer> exchange(std::shared_ptr<QNetworkAccessManager> http, QNetworkRequest request,
                                Exchange what)
{
    // Whatever a caller made, the redirect rule holds.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // A file as it is stored: an answer cut short cannot pass for a whole one once unpacked.
    if (what.fileAnswer)
        request.setRawHeader("Accept-Encoding", "identity");
    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        what.body.isNull() ? http->sendCustomRequest(request, what.method)
                           : http->sendCustomRequest(request, what.method, what.body));

    // The timer and the connections belong to the reply, which is only ever deleted later: the
    // coroutine may resume (and finish) inside one of their signals when the abort ends the reply
    // at once.
    auto cut = std::make_shared<Cut>(Cut::None);
    QNetworkReply *raw = reply.get();
    const qint64 cap = what.answerCap;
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
    // A file in transit times out only after silence: every byte in or out starts the time again.
    const auto timeout = what.timeout;
    const std::function<void()> moved = [timer, timeout] { durations::startTimeout(*timer, timeout); };
    if (what.fileTransfer) {
        QObject::connect(raw, &QNetworkReply::uploadProgress, timer, moved);
        QObject::connect(raw, &QNetworkReply::downloadProgress, timer, moved);
        QObject::connect(raw, &QNetworkReply::readyRead, timer, moved);
    }
    durations::startTimeout(*timer, what.timeout);
    if (what.into) {
        QCoro::Task<> streaming = streamAnswer(raw, cut, *what.into, what.fileTransfer ? moved : nullptr);
        co_await std::move(streaming);
    } else if (!raw->isFinished()) {
        co_await qCoro(raw, &QNetworkReply::finished);
    }
    timer->stop();

    if (*cut == Cut::TimedOut)
        throw ApiException(ApiClient::timeoutText());
    if (*cut == Cut::TooLarge || raw->bytesAvailable() > cap)
        throw ApiException(answerTooLargeText(cap));
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransportError(raw->error()))
        throw ApiException(ApiClient::unreachableText());

    RawAnswer answer;
    answer.status = status.toInt();
    answer.contentType = raw->rawHeader("Content-Type");
    answer.body = raw->readAll();
    if (what.fileAnswer && isSuccess(status)) {
        // Asked for plain, a compressed file is not the file; one shorter than announced was cut off.
        const QByteArray coding = raw->rawHeader("Content-Encoding").trimmed().toLower();
        if (!coding.isEmpty() && coding != "identity")
            throw ApiException(ApiClient::unexpectedAnswerText());
        bool known = false;
        const qint64 announced = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        const qint64 received = what.into ? what.into->size() : answer.body.size();
        if (known && announced != received)
            throw ApiException(ApiClient::unreachableText());
    }
    co_return answer;
}

} // namespace vek::net

#include "HttpExchange.moc"
