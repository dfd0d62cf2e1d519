/*
 * Sends requests to the server and turns their answers into JSON, text or bytes. send builds the
 * address from the session's credentials, sets the headers and runs one exchange, and the sendFor
 * helpers then check the status and decode the body on the reader pool. decode picks the charset
 * from Content-Type, parses the JSON and turns a status outside 2xx into ApiStatusException,
 * carrying the server's detail or text. Reads built by readRequest share the client's gone flag,
 * which the destructor sets so an unfinished parse stops; writes pass through sendForAcceptance,
 * where a 2xx answer with an unreadable body still counts as accepted.
 */
#include "services/net/ApiClient.h"
#include "services/net/ApiStatusException.h"

#include "config/ApiConfig.h"
#include "config/Durations.h"
#include "json/ParseStop.h"
#include "platform/ReaderPool.h"
#include "services/net/ApiException.h"
#include "services/net/FileWriter.h"
#include "services/net/HttpExchange.h"
#include "services/auth/AuthSession.h"
#include "services/saves/PendingSaves.h"
#include "text/Text.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QUrl>

#include <stdexcept>

namespace vek {

namespace {

// Throws the unexpected-answer text when the value is absent (an empty 2xx body) or is not the
// kind asked for: an array when wantArray is true, an object otherwise.
const Json &requireKind(const std::optional<Json> &value, bool wantArray)
{
    if (!value || (wantArray ? !value->is_array() : !value->is_object()))
        throw ApiException(ApiClient::unexpectedAnswerText());
    return *value;
}

} // namespace

// The flag is shared, not owned alone: read tasks copy the pointer, so it stays valid for them
// after the client is gone.
ApiClient::ApiClient()
    : m_gone(std::make_shared<std::atomic_bool>(false))
{
}

ApiClient::~ApiClient()
{
    // A read whose answer is still being read stops: nobody is left to use it.
    m_gone->store(true);
}

// Integer division: a limit of 2'500'000 values would read as 2 million.
QString ApiClient::tooManyValuesText()
{
    return QStringLiteral("Svaret fra serveren er for stort (over %1 millioner verdier).")
        .arg(json::kMaxValues / 1'000'000);
}

QString ApiClient::readStoppedText()
{
    return QStringLiteral("Lesingen av svaret ble avbrutt.");
}

// The size limit and the stop are checked before the fallback to the generic invalid-answer text,
// so those causes keep their own messages.
void ApiClient::throwUnreadable(const nlohmann::json::parse_error &error)
{
    if (json::isTooManyValues(error))
        throw ApiException(tooManyValuesText());
    if (json::isStopped(error))
        throw ApiException(readStoppedText());
    throw ApiException(invalidAnswerText());
}

// Created on first use and reused after that; since it is assigned in a const method, m_http is
// mutable, and every later request shares this one client.
const std::shared_ptr<net::HttpClient> &ApiClient::http() const
{
    if (!m_http)
        m_http = net::newHttpClient();
    return m_http;
}

QString ApiClient::timeoutText()
{
    return QStringLiteral("Serveren bruker for lang tid. Prøv igjen om et lite øyeblikk.");
}

QString ApiClient::unreachableText()
{
    return QStringLiteral("Kunne ikke kontakte serveren.");
}

QString ApiClient::invalidAnswerText()
{
    return QStringLiteral("Serveren returnerte et ugyldig svar.");
}

QString ApiClient::unexpectedAnswerText()
{
    return QStringLiteral("Uventet svar fra serveren.");
}

QString ApiClient::proxyFailureText()
{
    return QStringLiteral("Rapporttjenesten svarte ikke. Prøv igjen om et lite øyeblikk.");
}

QString ApiClient::statusText(int status)
{
    return QStringLiteral("Serverfeil (%1).").arg(status);
}

namespace {

enum class Codec { Utf8, Latin1, Ascii };

// Example: 'application/json; charset="UTF-8"' gives the mime type application/json and the
// charset utf-8, hence Utf8; "text/plain" with no charset gives Latin1.
Codec codecOf(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    const QByteArray mime = parts.value(0).trimmed().toLower();
    QByteArray charset;
    // Every charset parameter is read, and a later one overwrites an earlier one, so the last one
    // wins.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts.at(i).trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0 || param.left(eq).trimmed().toLower() != "charset")
            continue;
        charset = param.mid(eq + 1).trimmed();
        // Quotes are removed only when both ends carry one; a lone quote stays, the name then
        // matches nothing below, and the result is Latin1.
        if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
            charset = charset.mid(1, charset.size() - 2);
        charset = charset.toLower();
    }

    // Without a charset, only application/json is read as UTF-8; any other type falls back to
    // Latin1.
    if (charset.isEmpty())
        return mime == "application/json" ? Codec::Utf8 : Codec::Latin1;
    if (charset == "utf-8" || charset == "utf8" || charset == "csutf8")
        return Codec::Utf8;
    if (charset == "us-ascii" || charset == "ascii" || charset == "us" || charset == "csascii"
        || charset == "iso646-us" || charset == "ansi_x3.4-1968" || charset == "ansi_x3.4-1986"
        || charset == "iso-ir-6" || charset == "iso_646.irv:1991" || charset == "ibm367" || charset == "cp367")
        return Codec::Ascii;
    // Any charset not recognised above, such as windows-1252, is decoded as Latin1 rather than
    // refused.
    return Codec::Latin1;
}

} // namespace

QString ApiClient::bodyText(const QByteArray &contentType, const QByteArray &body)
{
    switch (codecOf(contentType)) {
    case Codec::Latin1:
        return QString::fromLatin1(body);
    case Codec::Ascii:
        // Any byte above 0x7F makes an ASCII-labelled body invalid; once the body passes, Latin1
        // decoding gives the same characters.
        for (char c : body) {
            if (static_cast<unsigned char>(c) > 0x7F)
                throw FormatError("Invalid value in input: not ASCII");
        }
        return QString::fromLatin1(body);
    case Codec::Utf8: {
        // ConvertInitialBom drops a leading byte order mark instead of keeping it as a character.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        QString text = decoder.decode(body);
        if (decoder.hasError())
            throw FormatError("Invalid UTF-8 byte in the answer");
        return text;
    }
    }
    return {};
}

namespace {

// The body as UTF-8 text: a UTF-8 body as it is (checked, not converted), without its byte order
// mark; others through bodyText. Throws FormatError as bodyText does.
QByteArray bodyUtf8(const QByteArray &contentType, const QByteArray &body)
{
    // Latin1 and ASCII bodies are decoded and then re-encoded; the UTF-8 path below avoids that
    // copy.
    if (codecOf(contentType) != Codec::Utf8)
        return ApiClient::bodyText(contentType, body).toUtf8();
    if (!QByteArrayView(body).isValidUtf8())
        throw FormatError("Invalid UTF-8 byte in the answer");
    return body.startsWith("\xEF\xBB\xBF") ? body.sliced(3) : body;
}

} // namespace

std::optional<Json> ApiClient::decode(const Answer &answer)
{
    const QByteArray utf8 = bodyUtf8(answer.contentType, answer.body);
    // ok covers the whole 2xx range, so a 204 with an empty body returns no value instead of
    // throwing, while an empty body with any other status throws its status text.
    const bool ok = answer.status >= 200 && answer.status <= 299;

    std::optional<Json> value;
    if (!utf8.isEmpty()) {
        try {
            value = json::parse(utf8);
        } catch (const nlohmann::json::parse_error &error) {
            // A parse failure on a 2xx answer is an invalid answer. With any other status the body
            // is treated as plain error text, unless the size limit or a stop ended the parse,
            // since those keep their own messages.
            if (ok || json::isTooManyValues(error) || json::isStopped(error))
                throwUnreadable(error);
        }
        if (!value) {
            const QString t = text::trim(QString::fromUtf8(utf8));
            const QString lower = t.toLower();
            // Proxy failure pages are matched case-insensitively anywhere in the text; for
            // example, a 503 whose body contains "upstream connect error" throws the proxy text
            // with status 503.
            if (lower.contains(QLatin1String("upstream connect error"))
                || lower.contains(QLatin1String("disconnect/reset before headers")))
                throw ApiStatusException(proxyFailureText(), answer.status);
            if (t.isEmpty())
                throw ApiStatusException(statusText(answer.status), answer.status);
            // Long plain-text errors are cut, so a 300-character body becomes its first 220
            // characters followed by "...".
            if (t.size() > 220)
                throw ApiStatusException(t.left(220) + QStringLiteral("..."), answer.status);
            throw ApiStatusException(t, answer.status);
        }
    }
    if (ok)
        return value;
    // Example: a 404 with {"detail": "Not found"} throws "Not found" with status 404; a detail
    // that is empty or not a string falls through to the status text.
    if (value && value->is_object()) {
        const auto it = value->find("detail");
        if (it != value->end() && it->is_string() && !it->get_ref<const std::string &>().empty())
            throw ApiStatusException(json::toQString(it->get_ref<const std::string &>()), answer.status);
    }
    throw ApiStatusException(statusText(answer.status), answer.status);
}

// Returns the answer only when both are objects and the answer has at least one top-level key that
// was sent. Example: sent {a, b} with answer {b, id} gives the answer; answer {ok} gives none, and
// an empty sent object always gives none.
std::optional<Json> ApiClient::documentOf(const std::optional<Json> &answer, const Json &sent)
{
    if (!answer || !answer->is_object() || !sent.is_object())
        return std::nullopt;
    for (auto it = sent.begin(); it != sent.end(); ++it) {
        if (answer->contains(it.key()))
            return answer;
    }
    return std::nullopt;
}

void ApiClient::requireServerAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        throw std::invalid_argument("Serveradressen må starte med http:// eller https://.");
    if (url.host().isEmpty())
        throw std::invalid_argument("Serveradressen mangler et vertsnavn.");
}

QCoro::Task<ApiClient::Answer> ApiClient::send(std::shared_ptr<net::HttpClient> http, Request request)
{
    // A request of a session that has ended throws here, before anything is sent.
    const SessionBinding::Credentials session = SessionBinding::credentialsOf(request.session);
    // Without a base in the session, the configured default address is used; the path is appended
    // as text, with no separator added.
    const QString base = session.baseUrl.value_or(ApiConfig::defaultBaseUrl());
    const QString address = base + request.path;
    const QUrl url(address, QUrl::StrictMode);
    // StrictMode rejects malformed addresses; an invalid or empty address is reported as an
    // unreachable server before anything is sent.
    if (!url.isValid() || address.isEmpty())
        throw ApiException(unreachableText());
    requireServerAddress(url);

    QNetworkRequest req = net::newRequest(url);
    // Form requests carry no Authorization header; only JSON requests send the session's bearer
    // token, and only when the session has one.
    if (request.form) {
        req.setRawHeader("Accept", "application/json");
        req.setRawHeader("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
    } else {
        req.setRawHeader("Content-Type", "application/json; charset=utf-8");
        req.setRawHeader("Accept", "application/json");
        if (session.token)
            req.setRawHeader("Authorization", "Bearer " + session.token->toUtf8());
    }

    net::Exchange what;
    what.method = request.method;
    // GET and DELETE without a body send none. Any other method without one sends an empty,
    // non-null body, so POST, PUT and PATCH always carry a body, even an empty one.
    what.body = request.body.isNull() && (request.method == "GET" || request.method == "DELETE")
                    ? QByteArray()
                    : (request.body.isNull() ? QByteArray("") : request.body);
    what.timeout = request.timeout;
    what.answerCap = request.answerCap;
    what.fileTransfer = request.transfer != Transfer::None;
    what.fileAnswer = request.transfer == Transfer::Download;
    what.write = request.write;
    what.into = std::move(request.into);
    // The answer is returned whatever its status; each sendFor helper checks the status itself.
    const net::RawAnswer raw = co_await net::exchange(std::move(http), std::move(req), std::move(what));
    Answer answer;
    answer.status = raw.status;
    answer.contentType = raw.contentType;
    answer.body = raw.body;
    co_return answer;
}

// Checks the session now and throws as send would for an ended session, without building or
// sending a request.
void ApiClient::requireSession() const
{
    SessionBinding::credentialsOf(m_session.forRequest());
}

ApiClient::Request ApiClient::makeRequest(const char *method, QString path, QByteArray body, bool form,
                                          milliseconds timeout, Transfer transfer) const
{
    Request request;
    request.method = QByteArray(method);
    request.path = std::move(path);
    request.body = std::move(body);
    request.form = form;
    request.timeout = timeout;
    request.transfer = transfer;
    // Downloads get the file cap; every other request gets the JSON cap.
    request.answerCap = transfer == Transfer::Download ? net::kFileAnswerCap : net::kJsonAnswerCap;
    // The sign-in's form carries no token and goes to the address being signed in to.
    request.session = form ? 0 : m_session.forRequest();
    return request;
}

// The exception from decode propagates through the awaited task; the boolean result is never used.
QCoro::Task<> ApiClient::throwFailure(Answer answer)
{
    // decode always throws for a status that is not 2xx; on the reader pool, as every answer is read.
    QCoro::Task<bool> decoding = awaitOnReaderPool([answer = std::move(answer)] {
        decode(answer);
        return true;
    });
    co_await std::move(decoding);
}

// Either a destroyed client or a stopping reader pool ends the read; a request without a flag is
// checked only for the stopping pool.
void ApiClient::checkGoing(const std::shared_ptr<std::atomic_bool> &gone)
{
    if ((gone && gone->load()) || readersStopping())
        throw ApiException(readStoppedText());
}

QCoro::Task<Json> ApiClient::sendForJson(std::shared_ptr<net::HttpClient> http, Request request, Shape shape)
{
    // Copied before the request is moved into send, because the move leaves request.gone empty.
    std::shared_ptr<std::atomic_bool> gone = request.gone;
    Answer answer = co_await send(std::move(http), std::move(request));
    // Read off the window's thread: a large answer takes seconds to parse. A client destroyed
    // meanwhile stops the parse part-way.
    QCoro::Task<Json> reading = awaitOnReaderPool([answer = std::move(answer), shape, gone] {
        checkGoing(gone);
        const json::StopWhen stopping(gone.get());
        std::optional<Json> value = decode(answer);
        // Shape::None still runs decode, so a status outside 2xx throws, but any body is dropped
        // and a null Json is returned.
        if (shape == Shape::Object)
            requireKind(value, false);
        else if (shape == Shape::List)
            requireKind(value, true);
        else
            return Json();
        return std::move(*value);
    });
    Json value = co_await std::move(reading);
    co_return value;
}

QCoro::Task<QByteArray> ApiClient::sendForBytes(std::shared_ptr<net::HttpClient> http, Request request)
{
    Answer answer = co_await send(std::move(http), std::move(request));
    // On success the raw body is returned as it came, with no charset check.
    if (answer.status < 200 || answer.status > 299) {
        QCoro::Task<> failing = throwFailure(std::move(answer));
        co_await std::move(failing);
    }
    co_return answer.body;
}

QCoro::Task<QByteArray> ApiClient::sendForText(std::shared_ptr<net::HttpClient> http, Request request)
{
    Answer answer = co_await send(std::move(http), std::move(request));
    if (answer.status < 200 || answer.status > 299) {
        QCoro::Task<> failing = throwFailure(std::move(answer));
        co_await std::move(failing);
    }
    // Checked (and converted when it is not UTF-8) on the reader pool, as every answer is read.
    QCoro::Task<QByteArray> checking = awaitOnReaderPool([answer = std::move(answer)] {
        return bodyUtf8(answer.contentType, answer.body);
    });
    co_return co_await std::move(checking);
}

QCoro::Task<std::optional<Json>> ApiClient::sendForAcceptance(std::shared_ptr<net::HttpClient> http,
                                                              Request request)
{
    // checkWriteHeld is called before anything is sent; write is set here, so every write is
    // marked whichever public method began it.
    PendingSaves::instance().checkWriteHeld(request.method, request.path);
    request.write = true;
    Answer answer = co_await send(std::move(http), std::move(request));
    if (answer.status < 200 || answer.status > 299) {
        QCoro::Task<> failing = throwFailure(std::move(answer));
        co_await std::move(failing);
        co_return std::nullopt;
    }
    // A 2xx with an empty body also yields none, since decode returns none for it.
    QCoro::Task<std::optional<Json>> reading = awaitOnReaderPool([answer = std::move(answer)]() -> std::optional<Json> {
        try {
            return decode(answer);
        } catch (const ApiException &) {
        } catch (const FormatError &) {
        }
        // The server has accepted the request; only its answer is unreadable.
        return std::nullopt;
    });
    std::optional<Json> value = co_await std::move(reading);
    co_return value;
}

// Only requests built here carry the gone flag, so only getObject, getList and getText stop when
// the client is destroyed; postQuery, postForm and downloads are checked only against a stopping
// pool.
ApiClient::Request ApiClient::readRequest(QString path, std::optional<milliseconds> timeout) const
{
    Request request = makeRequest("GET", std::move(path), {}, false, timeout.value_or(kDefaultTimeout));
    request.gone = m_gone;
    return request;
}

QCoro::Task<Json> ApiClient::getObject(QString path, std::optional<milliseconds> timeout) const
{
    return sendForJson(http(), readRequest(std::move(path), timeout), Shape::Object);
}

QCoro::Task<Json> ApiClient::getList(QString path, std::optional<milliseconds> timeout) const
{
    return sendForJson(http(), readRequest(std::move(path), timeout), Shape::List);
}

QCoro::Task<QByteArray> ApiClient::getText(QString path, std::optional<milliseconds> timeout) const
{
    return sendForText(http(), readRequest(std::move(path), timeout));
}

QCoro::Task<QByteArray> ApiClient::getBytes(QString path) const
{
    return sendForBytes(http(), makeRequest("GET", std::move(path), {}, false, kDefaultTimeout, Transfer::Download));
}

// The body goes to the writer, and the result is the writer's size once the transfer has finished.
QCoro::Task<qint64> ApiClient::getFile(QString path, std::shared_ptr<net::FileWriter> into) const
{
    Request request = makeRequest("GET", std::move(path), {}, false, kDefaultTimeout, Transfer::Download);
    request.into = into;
    QCoro::Task<QByteArray> sending = sendForBytes(http(), std::move(request));
    co_await std::move(sending);
    co_return into->size();
}

QCoro::Task<Json> ApiClient::postQuery(QString path, Json body, std::optional<milliseconds> timeout) const
{
    return sendForJson(http(), makeRequest("POST", std::move(path), json::compact(body), false, timeout.value_or(kDefaultTimeout)), Shape::Object);
}

// The prepared text is sent unchanged and flagged as an upload; the Json overloads compact their
// body first and send no transfer flag.
QCoro::Task<std::optional<Json>> ApiClient::postJsonAccepted(QString path, PreparedJson body) const
{
    return sendForAcceptance(http(), makeRequest("POST", std::move(path), std::move(body.text), false, kDefaultTimeout,
                                                 Transfer::Upload));
}

QCoro::Task<Json> ApiClient::postForm(QString path, FormFields fields) const
{
    return sendForJson(http(), makeRequest("POST", std::move(path), text::formBody(fields), true, kDefaultTimeout), Shape::Object);
}

QCoro::Task<QByteArray> ApiClient::postBytes(QString path, Json body, milliseconds timeout) const
{
    return sendForBytes(http(), makeRequest("POST", std::move(path), json::compact(body), false, timeout, Transfer::Download));
}

QCoro::Task<std::optional<Json>> ApiClient::write(Method method, QString path, std::optional<Json> body,
                                                  std::optional<milliseconds> timeout) const
{
    // Indexed by the Method value, so this order must follow Method's declaration. A missing body
    // becomes a null array, which send turns into no body for DELETE and into an empty body for
    // the other methods.
    static constexpr const char *kNames[] = {"POST", "PUT", "PATCH", "DELETE"};
    return sendForAcceptance(http(), makeRequest(kNames[int(method)], std::move(path),
                                                 body ? json::compact(*body) : QByteArray(), false,
                                                 timeout.value_or(kDefaultTimeout)));
}

QCoro::Task<std::optional<Json>> ApiClient::postJsonAccepted(QString path, Json body,
                                                             std::optional<milliseconds> timeout) const
{
    return write(Method::Post, std::move(path), std::move(body), timeout);
}

QCoro::Task<std::optional<Json>> ApiClient::putJsonAccepted(QString path, Json body) const
{
    return write(Method::Put, std::move(path), std::move(body));
}

QCoro::Task<std::optional<Json>> ApiClient::patchJsonAccepted(QString path, Json body) const
{
    return write(Method::Patch, std::move(path), std::move(body));
}

// The accepted answer, if there is one, is discarded.
QCoro::Task<> ApiClient::postEmpty(QString path, Json body) const
{
    co_await write(Method::Post, std::move(path), std::move(body));
}

QCoro::Task<> ApiClient::del(QString path) const
{
    co_await write(Method::Delete, std::move(path), std::nullopt);
}

} // namespace vek
