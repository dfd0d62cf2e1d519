#pragma once

#include "json/Json.h"
#include "json/ParseStop.h"
#include "platform/ReaderPool.h"
#include "services/auth/AuthSession.h"
#include "services/net/ApiException.h"

#include <QCoroTask>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

class QUrl;

namespace vek {

namespace net {
class FileWriter;
class HttpClient;
}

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
// A client belongs to a session (SessionBinding: the one signed in when it is made, else the first
// one signed in at a request): its requests go to that session's address with its token, and once
// that session has ended they fail with SessionEndedException before anything is sent. The sign-in's
// form post belongs to no session (it carries no token).
//
// Every operation is a coroutine that copies what it needs before its first suspension: an
// ApiClient may be destroyed while its requests are under way; they then finish on their own,
// except that a read's answer is no longer parsed (it fails with readStoppedText()). Answers are
// parsed on the reader pool, never on the window's thread, within json::kMaxValues values.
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

    // Reads.
    QCoro::Task<Json> getObject(QString path, std::optional<milliseconds> timeout = std::nullopt) const;
    QCoro::Task<Json> getList(QString path, std::optional<milliseconds> timeout = std::nullopt) const;
    // A file: the answer's bytes, up to net::kFileAnswerCap. Files (these, postBytes' and
    // getFile's answers, and the uploads of PreparedJson) time out only after 30 s of silence or
    // a minute that moves less than 60 KB (net::kSlowWindow).
    QCoro::Task<QByteArray> getBytes(QString path) const;
    // A file written to disk as it arrives (net/FileWriter.h: under its temporary name, never held
    // whole), up to net::kFileAnswerCap; answers its length. The caller finishes or discards it,
    // also after a failure.
    QCoro::Task<qint64> getFile(QString path, std::shared_ptr<net::FileWriter> into) const;
    // The UTF-8 text of a 2xx answer, for readers that build their models straight from it
    // (readAnswer); a failed answer fails as in getList.
    QCoro::Task<QByteArray> getText(QString path, std::optional<milliseconds> timeout = std::nullopt) const;

    // Requests whose answer is what they are for, and that change nothing the user would lose
    // (a generated report to download, an improved text, the sign-in's token, generated files):
    // the answer must be a JSON object (postQuery, postForm) or a file (postBytes). Never for a
    // write: a request that stores, changes or removes something goes through write().
    QCoro::Task<Json> postQuery(QString path, Json body, std::optional<milliseconds> timeout = std::nullopt) const;
    QCoro::Task<Json> postForm(QString path, FormFields fields) const;
    QCoro::Task<QByteArray> postBytes(QString path, Json body, milliseconds timeout) const;

    // Writes: the one call for every request that stores, changes or removes something. Any 2xx
    // answer is a success, with its JSON value when the body reads as JSON and none otherwise
    // (no body, 204, a body that does not decode); every other outcome fails as a read does. A
    // caller that needs the record the server made reads it with recordOf, and goes on with what
    // it sent when the answer carries none. A write runs inside the hold of the action that makes
    // it (PendingSaves::action()); one sent while nothing is held is reported.
    enum class Method { Post, Put, Patch, Delete };
    QCoro::Task<std::optional<Json>> write(Method method, QString path, std::optional<Json> body,
                                           std::optional<milliseconds> timeout = std::nullopt) const;
    QCoro::Task<std::optional<Json>> postJsonAccepted(QString path, Json body,
                                                      std::optional<milliseconds> timeout = std::nullopt) const;
    // A write whose JSON body is already written as text (an upload's body, built straight into
    // one buffer on the reader pool: services/net/UploadBody.h).
    QCoro::Task<std::optional<Json>> postJsonAccepted(QString path, PreparedJson body) const;
    QCoro::Task<std::optional<Json>> putJsonAccepted(QString path, Json body) const;
    QCoro::Task<std::optional<Json>> patchJsonAccepted(QString path, Json body) const;
    // Writes whose answer nobody reads.
    QCoro::Task<> postEmpty(QString path, Json body) const;
    QCoro::Task<> del(QString path) const;

    // Throws SessionEndedException when the session a request made now goes under has ended: the
    // check every request makes as it is sent, for a caller that checks more of its own after it.
    void requireSession() const;

    // The texts of the failures the client reports itself.
    static QString timeoutText();
    static QString unreachableText();
    static QString invalidAnswerText();
    static QString unexpectedAnswerText();
    static QString proxyFailureText();
    static QString statusText(int status);
    // "Svaret fra serveren er for stort (over 4 millioner verdier)."
    static QString tooManyValuesText();
    static QString readStoppedText();
    // A request's address must name a host and use http or https. Anything else is a fault of the
    // program, not of the server: std::invalid_argument, with a text a user can read.
    static void requireServerAddress(const QUrl &url);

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

    // The record a write's answer carries: Model::fromJson of an answer object that holds `key`
    // (the record's id, or a field every such record has). None when the answer carries no
    // record it can read (no body, 204, another kind of value, an object without that key or
    // that does not read as the record): the write has succeeded all the same, and the caller
    // goes on with what it sent.
    template <typename Model>
    static std::optional<Model> recordOf(const std::optional<Json> &answer, const char *key = "id")
    {
        if (!answer || !answer->is_object() || !answer->contains(key))
            return std::nullopt;
        try {
            return Model::fromJson(*answer);
        } catch (const JsonTypeError &) {
        } catch (const nlohmann::json::exception &) {
        }
        return std::nullopt;
    }

    // The record the answer carries, else the record as sent: Model::fromJson of `sent` with `id`
    // (0 for a new record, whose id the answer did not tell).
    template <typename Model>
    static Model recordOr(const std::optional<Json> &answer, Json sent, std::int64_t id)
    {
        if (auto record = recordOf<Model>(answer))
            return std::move(*record);
        sent["id"] = id;
        return Model::fromJson(sent);
    }

    // The document a write's answer gives back for one it sent (a job state, a site report): the
    // answer when it is an object that holds at least one key of `sent`; none otherwise (the
    // caller goes on with what it sent).
    static std::optional<Json> documentOf(const std::optional<Json> &answer, const Json &sent);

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
        } catch (const nlohmann::json::parse_error &error) {
            throwUnreadable(error);
        }
        if (!value)
            throw ApiException(unexpectedAnswerText());
        return std::move(*value);
    }
    // The same on the reader pool: the window's thread never parses an answer. As getList's
    // answer, it is not read once this client is gone, and a read under way stops part-way.
    template <typename Reader>
    auto readAnswerOffThread(QByteArray utf8, Reader reader) const
        -> QCoro::Task<typename decltype(reader(utf8))::value_type>
    {
        return awaitOnReaderPool([utf8 = std::move(utf8), reader, gone = m_gone] {
            checkGoing(gone);
            const json::StopWhen stopping(gone.get());
            return readAnswer(utf8, reader);
        });
    }

private:
    [[noreturn]] static void throwUnreadable(const nlohmann::json::parse_error &error);
    static void checkGoing(const std::shared_ptr<std::atomic_bool> &gone);
    // The ApiException a failed answer stands for, decoded on the reader pool.
    static QCoro::Task<> throwFailure(Answer answer);

    // A file sent (its time-out bounds silence, beside the pace of net::kSlowWindow) or fetched (also asked for plain, within the
    // files' cap, and checked against its announced length): net::Exchange.
    enum class Transfer { None, Upload, Download };
    struct Request
    {
        QByteArray method;
        QString path;
        QByteArray body;
        bool form = false;
        milliseconds timeout = kDefaultTimeout;
        qint64 answerCap = 0;
        Transfer transfer = Transfer::None;
        std::shared_ptr<net::FileWriter> into;
        std::shared_ptr<std::atomic_bool> gone; // a read: raised once its client is destroyed
        quint64 session = 0;                    // SessionBinding::forRequest() of its client
        bool write = false; // a 2xx answer whose body does not unpack reads as none
    };
    Request readRequest(QString path, std::optional<milliseconds> timeout) const;
    enum class Shape { Object, List, Any };
    Request makeRequest(const char *method, QString path, QByteArray body, bool form, milliseconds timeout,
                        Transfer transfer = Transfer::None) const;
    // The only coroutines of the client. They are static and take everything by value, so that a
    // destroyed ApiClient cannot be touched after a suspension.
    static QCoro::Task<Answer> send(std::shared_ptr<net::HttpClient> http, Request request);
    static QCoro::Task<Json> sendForJson(std::shared_ptr<net::HttpClient> http, Request request, Shape shape);
    static QCoro::Task<QByteArray> sendForBytes(std::shared_ptr<net::HttpClient> http, Request request);
    static QCoro::Task<QByteArray> sendForText(std::shared_ptr<net::HttpClient> http, Request request);
    static QCoro::Task<std::optional<Json>> sendForAcceptance(std::shared_ptr<net::HttpClient> http,
                                                              Request request);

    // The connection manager lent to this client (ConnectionManagers owns it), made at the first
    // request: a page that sends none (the sign-in page while it opens) does not pay for it.
    const std::shared_ptr<net::HttpClient> &http() const;
    mutable std::shared_ptr<net::HttpClient> m_http;
    const std::shared_ptr<std::atomic_bool> m_gone;
    const SessionBinding m_session;
};

} // namespace vek
