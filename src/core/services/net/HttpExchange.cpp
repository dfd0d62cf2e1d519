#include "services/net/HttpExchange.h"

#include "config/Durations.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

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
    durations::startTimeout(*timer, what.timeout);
    if (!raw->isFinished())
        co_await qCoro(raw, &QNetworkReply::finished);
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
    co_return answer;
}

} // namespace vek::net
