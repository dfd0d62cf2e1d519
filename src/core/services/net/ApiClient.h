#pragma once

#include "json/Json.h"
#include "services/net/ApiException.h"

#include <QCoroTask>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace vek {

// A JSON body already written as text (an upload's body, built straight into one buffer so a
// large file is not copied through a JSON tree); sent as it is.
struct PreparedJson
{
    QByteArray text;
};

// The REST client. Joins the session's base address and a path, adds the JSON headers and the
// bearer token, bounds the whole exchange by a time-out (and aborts the request when it runs out,
// so a late answer can never land after a newer request), and decodes the answer.
//
// Every operation is a coroutine that copies what it needs before its first suspension: an
// ApiClient may be destroyed while its requests are under way; they then finish on their own.
class ApiClient
{
public:
    using milliseconds = std::chrono::milliseconds;
    using FormFields = QList<QPair<QString, QString>>;
    static constexpr milliseconds kDefaultTimeout{30'000};

    ApiClient();
    ~ApiClient();
    ApiClient(const ApiClient &) = delete;
    ApiClient &operator=(const ApiClient &) = delete;

    QCoro::Task<Json> getObject(QString path, std::optional<milliseconds> timeout = std::nullopt) const;
    QCoro::Task<Json> getList(QString path, std::optional<milliseconds> timeout = std::nullopt) const;
    QCoro::Task<QByteArray> getBytes(QString path) const;
    // The UTF-8 text of a 2xx answer, for readers that build their models straight from it
    // (readAnswer); a failed answer fails as in getList.
    QCoro::Task<QByteArray> getText(QString path, std::optional<milliseconds> timeout = std::nullopt) const;
    QCoro::Task<Json> postJson(QString path, Json body, std::optional<milliseconds> timeout = std::nullopt) const;
    QCoro::Task<Json> postJson(QString path, PreparedJson body) const;
    QCoro::Task<Json> putJson(QString path, Json body) const;
    QCoro::Task<Json> patchJson(QString path, Json body) const;
    QCoro::Task<> postEmpty(QString path, Json body) const;
    QCoro::Task<> del(QString path) const;
    QCoro::Task<Json> postForm(QString path, FormFields fields) const;
    QCoro::Task<QByteArray> postBytes(QString path, Json body, milliseconds timeout) const;
    // Requests where the server acting is what counts: any 2xx answer succeeds, with its JSON value
    // when the body reads as JSON and none otherwise (also for an empty body); every other outcome
    // fails as in the requests above.
    QCoro::Task<std::optional<Json>> postJsonAccepted(QString path, Json body) const;
    QCoro::Task<std::optional<Json>> postJsonAccepted(QString path, PreparedJson body) const;
    QCoro::Task<std::optional<Json>> putJsonAccepted(QString path, Json body) const;
    QCoro::Task<std::optional<Json>> patchJsonAccepted(QString path, Json body) const;

    // The texts of the failures the client reports itself.
    static QString timeoutText();
    static QString unreachableText();
    static QString invalidAnswerText();
    static QString unexpectedAnswerText();
    static QString proxyFailureText();
    static QString statusText(int status);

    struct Answer
    {
        int status = 0;
        QByteArray contentType;
        QByteArray body;
    };
    // Decoding of an answer: the JSON value (nullopt for an empty body) of a 2xx answer, or the
    // ApiException a failed one stands for. Throws FormatError when the body does not decode in
    // the character set it names.
    static std::optional<Json> decode(const Answer &answer);
    static QString bodyText(const QByteArray &contentType, const QByteArray &body);

    // The model an accepted answer carries (Model::fromJson), or none when the body is empty, not
    // an object or not readable as one: the request succeeded all the same.
    template <typename Model>
    static std::optional<Model> modelOf(const std::optional<Json> &answer)
    {
        if (!answer || !answer->is_object())
            return std::nullopt;
        try {
            return Model::fromJson(*answer);
        } catch (const JsonTypeError &) {
        } catch (const nlohmann::json::exception &) {
        }
        return std::nullopt;
    }

    // What reader makes of the text getText gave: reader returns nullopt when the text holds
    // another kind of value than it reads (see models/ListReaders.h). Fails as getList and
    // getObject do for text that is not JSON or of the other kind.
    template <typename Reader>
    static auto readAnswer(const QByteArray &utf8, Reader reader) -> typename decltype(reader(utf8))::value_type
    {
        if (utf8.isEmpty())
            throw ApiException(unexpectedAnswerText());
        decltype(reader(utf8)) value;
        try {
            value = reader(utf8);
        } catch (const nlohmann::json::parse_error &) {
            throw ApiException(invalidAnswerText());
        }
        if (!value)
            throw ApiException(unexpectedAnswerText());
        return std::move(*value);
    }

private:
    struct Request
    {
        QByteArray method;
        QString path;
        QByteArray body;
        bool form = false;
        milliseconds timeout = kDefaultTimeout;
    };
    enum class Shape { Object, List, Any };
    static Request makeRequest(const char *method, QString path, QByteArray body, bool form, milliseconds timeout);
    // The only coroutines of the client. They are static and take everything by value, so that a
    // destroyed ApiClient cannot be touched after a suspension.
    static QCoro::Task<Answer> send(std::shared_ptr<QNetworkAccessManager> http, Request request);
    static QCoro::Task<Json> sendForJson(std::shared_ptr<QNetworkAccessManager> http, Request request, Shape shape);
    static QCoro::Task<QByteArray> sendForBytes(std::shared_ptr<QNetworkAccessManager> http, Request request);
    static QCoro::Task<QByteArray> sendForText(std::shared_ptr<QNetworkAccessManager> http, Request request);
    static QCoro::Task<> sendForNothing(std::shared_ptr<QNetworkAccessManager> http, Request request);
    static QCoro::Task<std::optional<Json>> sendForAcceptance(std::shared_ptr<QNetworkAccessManager> http,
                                                              Request request);

    // The connection manager, made at the first request: a page that sends none (the sign-in page
    // while it opens) does not pay for it.
    const std::shared_ptr<QNetworkAccessManager> &http() const;
    mutable std::shared_ptr<QNetworkAccessManager> m_http;
};

} // namespace vek
