#include "AnswerTexts.h"
#include "EventLoopGap.h"
#include "TestSupport.h"

#include "config/ApiConfig.h"
#include "config/Durations.h"
#include "json/ParseStop.h"
#include "json/ValueBound.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"
#include "services/auth/AuthSession.h"
#include "services/documents/DocumentsApi.h"
#include "services/net/HttpExchange.h"
#include "services/saves/PendingSaves.h"

#include "models/ListReaders.h"

#include <QDirIterator>
#include <QTimer>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QGuiApplication>

using namespace vek;
using namespace vek::test;

namespace {

// Calls one request kind against "/probe" and gives back what the caller sees: the value as
// compact JSON, "ok" for the kinds without a value, the bytes, or "ApiException: <text>",
// "FormatError" or "other: <what>".
QString callKind(const QString &kind)
{
    // A fresh client for each call, so nothing carries over between rows; every kind is sent to
    // "/probe", the path the tests script.
    ApiClient api;
    const QString path = QStringLiteral("/probe");
    try {
        // Values are turned into compact JSON text, so a row can compare against the server's own
        // text and see the key order the client kept.
        if (kind == "getObject")
            return QString::fromUtf8(json::compact(await(api.getObject(path))));
        if (kind == "getList")
            return QString::fromUtf8(json::compact(await(api.getList(path))));
        // Bytes are shown as UTF-8 text; an empty body therefore gives an empty string, which the
        // bytes rows of emptySuccessPerKind expect.
        if (kind == "getBytes")
            return QString::fromUtf8(await(api.getBytes(path)));
        if (kind == "postQuery")
            return QString::fromUtf8(json::compact(await(api.postQuery(path, Json::object()))));
        // Both write kinds return an optional: a JSON value in the answer shows as that value, no
        // value shows as "ok".
        if (kind == "putWrite" || kind == "patchWrite") {
            const std::optional<Json> answer = await(kind == "putWrite" ? api.putJsonAccepted(path, Json::object())
                                                                        : api.patchJsonAccepted(path, Json::object()));
            return answer ? QString::fromUtf8(json::compact(*answer)) : QStringLiteral("ok");
        }
        // postEmpty and del carry no value, so success is shown as "ok" once the await returns
        // without throwing.
        if (kind == "postEmpty") {
            await(api.postEmpty(path, Json::object()));
            return QStringLiteral("ok");
        }
        if (kind == "delete") {
            await(api.del(path));
            return QStringLiteral("ok");
        }
        if (kind == "postForm")
            return QString::fromUtf8(json::compact(await(api.postForm(path, {{"a", "b"}}))));
        // postBytes takes a duration as its last argument; 240 s is given here, while answerCaps
        // passes 30 s for the same call.
        if (kind == "postBytes")
            return QString::fromUtf8(await(api.postBytes(path, Json::object(), std::chrono::seconds(240))));
    } catch (const ApiException &e) {
        return QStringLiteral("ApiException: ") + e.message();
    } catch (const FormatError &) {
        return QStringLiteral("FormatError");
    } catch (const std::exception &e) {
        // Everything else thrown as a std::exception shows with the "other: " prefix and its
        // what() text, as the address checks in addressErrors do.
        return QStringLiteral("other: ") + QString::fromUtf8(e.what());
    }
    // Reached only when the kind matches no branch, so a misspelled kind in a data row shows as
    // this text instead of throwing.
    return QStringLiteral("unknown kind");
}

QByteArray methodOf(const QString &kind)
{
    // getObject, getList and getBytes are the kinds that send GET.
    if (kind.startsWith("get"))
        return "GET";
    if (kind == "putWrite")
        return "PUT";
    if (kind == "patchWrite")
        return "PATCH";
    if (kind == "delete")
        return "DELETE";
    // Every remaining kind, including postQuery, postEmpty, postForm and postBytes, sends POST.
    return "POST";
}

// emptySuccessPerKind, headers and noServerListening each run over this whole list, so a new kind
// needs a branch in callKind and a method in methodOf as well.
const QStringList kAllKinds = {"getObject", "getList", "getBytes", "postQuery", "putWrite", "patchWrite",
                               "postEmpty", "delete", "postForm", "postBytes"};

} // namespace

class ApiClientTest : public QObject
{
    Q_OBJECT
private slots:
    void decoding_data();
    void decoding();
    void hostileJsonAnswers_data();
    void hostileJsonAnswers();
    void emptySuccessPerKind_data();
    void emptySuccessPerKind();
    void acceptedAnswers_data();
    void acceptedAnswers();
    void failureTexts_data();
    void failureTexts();
    void headers_data();
    void headers();
    void formPostHeadersAndBody();
    void bodiesAreCompactInBuildOrder();
    void timeOut();
    void givenTimeOutOutlastsDefault();
    void noServerListening();
    void droppedConnection();
    void addressErrors();
    void defaultBaseUrlWithoutSessionAddress();
    void redirects_data();
    void redirects();
    void answerCaps_data();
    void answerCaps();
    void writesBelongToAnAction_data();
    void writesBelongToAnAction();
    void compressedAnswers_data();
    void compressedAnswers();
    void valueBound_data();
    void valueBound();
    void readingLeavesTheWindowFree();
    void readStopsWithItsClient_data();
    void readStopsWithItsClient();
    void parseStopsPartWay_data();
    void parseStopsPartWay();
    void requestsAreMadeInOnePlace_data();
    void requestsAreMadeInOnePlace();
};

// Each row scripts one raw answer (status, Content-Type, body) for a kind and names the exact text
// callKind must give, pinning down the user's message for each failure and how the character set
// of a body is chosen.
void ApiClientTest::decoding_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    // The single message shown for any answer whose text names an upstream connect error or a
    // reset before headers, matched without regard to case, as the three proxy rows below show.
    const QString proxy = QStringLiteral("ApiException: Rapporttjenesten svarte ikke. Prøv igjen om et lite øyeblikk.");
    const QByteArray long300 = QByteArray(300, 'x');
    QTest::newRow("object ok") << "getObject" << 200 << QByteArray("application/json") << QByteArray("{\"a\":1}") << "{\"a\":1}";
    QTest::newRow("list ok") << "getList" << 200 << QByteArray("application/json") << QByteArray("[1,2]") << "[1,2]";
    // Valid JSON of the wrong top-level shape fails with the "unexpected answer" text instead of
    // being handed on: a list where an object is asked for, and the reverse in the next row.
    QTest::newRow("list for object") << "getObject" << 200 << QByteArray("application/json") << QByteArray("[1]") << "ApiException: Uventet svar fra serveren.";
    QTest::newRow("object for list") << "getList" << 200 << QByteArray("application/json") << QByteArray("{}") << "ApiException: Uventet svar fra serveren.";
    // A JSON "detail" string on an error status becomes the message itself; a detail that is a
    // list, or an empty string, falls back to the status text with its code, as do a body-less
    // error and a JSON list.
    QTest::newRow("detail text") << "getObject" << 404 << QByteArray("application/json") << QByteArray("{\"detail\":\"Fant ikke jobben.\"}") << "ApiException: Fant ikke jobben.";
    QTest::newRow("detail list") << "postQuery" << 422 << QByteArray("application/json") << QByteArray("{\"detail\":[{\"msg\":\"x\"}]}") << "ApiException: Serverfeil (422).";
    QTest::newRow("detail empty") << "putWrite" << 500 << QByteArray("application/json") << QByteArray("{\"detail\":\"\"}") << "ApiException: Serverfeil (500).";
    QTest::newRow("error without body") << "delete" << 500 << QByteArray() << QByteArray() << "ApiException: Serverfeil (500).";
    QTest::newRow("error with json list") << "getObject" << 400 << QByteArray("application/json") << QByteArray("[\"x\"]") << "ApiException: Serverfeil (400).";
    QTest::newRow("proxy lower") << "getObject" << 502 << QByteArray("text/plain") << QByteArray("upstream connect error or disconnect") << proxy;
    QTest::newRow("proxy mixed case") << "postEmpty" << 503 << QByteArray("text/plain") << QByteArray("UpStream Connect Error") << proxy;
    QTest::newRow("proxy reset") << "getBytes" << 503 << QByteArray("text/plain") << QByteArray("Disconnect/Reset Before Headers. reset reason") << proxy;
    // Error text is cut at 220 characters with "..." added: 300 x's give 220 x's and the dots,
    // while exactly 220 y's in the next row are kept whole with no dots.
    QTest::newRow("long text cut") << "getObject" << 500 << QByteArray("text/plain") << long300 << "ApiException: " + QString(220, 'x') + "...";
    QTest::newRow("text 220 kept") << "getObject" << 500 << QByteArray("text/plain") << QByteArray(220, 'y') << "ApiException: " + QString(220, 'y');
    // Surrounding spaces and newlines are trimmed; a body of only blank lines therefore counts as
    // no text and gives the status text with its code.
    QTest::newRow("text trimmed") << "getObject" << 500 << QByteArray("text/plain") << QByteArray("  Noe gikk galt \n") << "ApiException: Noe gikk galt";
    QTest::newRow("blank lines") << "getObject" << 503 << QByteArray("text/plain") << QByteArray("\n\n  \n") << "ApiException: Serverfeil (503).";
    // A read's 2xx answer that is not JSON fails, while the three write kinds below succeed with a
    // body just as unreadable.
    QTest::newRow("2xx not json") << "getObject" << 200 << QByteArray("text/plain") << QByteArray("hello") << "ApiException: Serveren returnerte et ugyldig svar.";
    // A write the server took is a success whatever its answer.
    QTest::newRow("2xx not json, post empty") << "postEmpty" << 200 << QByteArray("text/plain") << QByteArray("hello") << "ok";
    QTest::newRow("2xx not json, delete") << "delete" << 202 << QByteArray("text/html") << QByteArray("<p>") << "ok";
    QTest::newRow("2xx not json, put") << "putWrite" << 200 << QByteArray("text/plain") << QByteArray("hello") << "ok";
    // getBytes hands back any body as it came, whatever its Content-Type, so a PDF's bytes show as
    // their own text.
    QTest::newRow("bytes ignore body") << "getBytes" << 200 << QByteArray("application/pdf") << QByteArray("%PDF-1.4") << "%PDF-1.4";
    QTest::newRow("bytes error detail") << "postBytes" << 500 << QByteArray("application/json") << QByteArray("{\"detail\":\"Mal mangler\"}") << "ApiException: Mal mangler";
    // JSON is read as UTF-8 without a charset; plain text, a missing type or an unknown charset is
    // read as Latin-1, so the bytes C3 B8 become the two characters "Ã¸", while text with
    // charset=UTF-8 gives the single "ø".
    QTest::newRow("json utf-8 default") << "getObject" << 200 << QByteArray("application/json") << QByteArray("{\"t\":\"H\xc3\xb8y\"}") << QString::fromUtf8("{\"t\":\"Høy\"}");
    QTest::newRow("plain text latin-1") << "getObject" << 400 << QByteArray("text/plain") << QByteArray("H\xc3\xb8y") << QString::fromUtf8("ApiException: HÃ¸y");
    QTest::newRow("no content type latin-1") << "getObject" << 400 << QByteArray() << QByteArray("\xf8") << QString::fromUtf8("ApiException: ø");
    QTest::newRow("charset utf-8 on text") << "getObject" << 400 << QByteArray("text/plain; charset=UTF-8") << QByteArray("H\xc3\xb8y") << QString::fromUtf8("ApiException: Høy");
    QTest::newRow("unknown charset latin-1") << "getObject" << 400 << QByteArray("text/plain; charset=klingon") << QByteArray("\xe6") << QString::fromUtf8("ApiException: æ");
    // A byte invalid in UTF-8 inside a JSON answer leaves the client as FormatError, not as
    // ApiException with a user's text.
    QTest::newRow("bad utf-8 byte") << "getObject" << 200 << QByteArray("application/json") << QByteArray("{\"t\":\"\xff\"}") << "FormatError";
}

void ApiClientTest::decoding()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    ServerFixture fx;
    // One script per row, for the kind's method on "/probe"; callKind then makes the one call
    // against it.
    fx.server.script(methodOf(kind), "/probe", StandinResponse::raw(body, status, contentType));
    QCOMPARE(callKind(kind), expected);
}

// Answers built to make a parser slow or crash, read through the client: each reads in about the
// time of its size (a 100,000-key object took seconds when every key was looked for among the keys
// before it) or fails with the client's text.
void ApiClientTest::hostileJsonAnswers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected"); // what callKind gives; empty: the body itself
    // An object of 100,000 keys "k0":0, "k1":1, ... built with no spaces, so its compact form can
    // equal the body byte for byte.
    QByteArray keys = "{";
    for (int i = 0; i < 100'000; ++i)
        keys += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i);
    keys += "}";
    // A list of 400,000 empty objects: "[{}" followed by 399,999 copies of ",{}".
    QByteArray objects = "[{}";
    for (int i = 1; i < 400'000; ++i)
        objects += ",{}";
    objects += "]";
    const QString invalid = QStringLiteral("ApiException: Serveren returnerte et ugyldig svar.");
    // Read in the written order: the compact text is the answer's own.
    QTest::newRow("100,000 keys") << "getObject" << keys << QString();
    QTest::newRow("400,000 empty objects") << "getList" << objects << QString();
    // 200,000 arrays nested inside an object; the row expects the invalid-answer text, so the read
    // must end with a message rather than fail deep in recursion.
    QTest::newRow("nested 200,000 deep") << "getObject"
                                         << "{\"a\":" + QByteArray(200'000, '[') + QByteArray(200'000, ']') + "}" << invalid;
    // 1e400 is past the range of a double: a read refuses the answer as invalid, while the write
    // in the next row succeeds with a body holding -1e999.
    QTest::newRow("number overflow") << "getList" << QByteArray("[1,1e400]") << invalid;
    // A write's 2xx answer is a success whatever its body.
    QTest::newRow("number overflow, write") << "postEmpty" << QByteArray("{\"a\":-1e999}") << QStringLiteral("ok");
}

void ApiClientTest::hostileJsonAnswers()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    ServerFixture fx;
    fx.server.script(methodOf(kind), "/probe", StandinResponse::raw(body, 200, "application/json"));
    // Timed from just before the call, so the bound covers the request, the parse and the
    // compacting done by callKind.
    QElapsedTimer clock;
    clock.start();
    const QString seen = callKind(kind);
    // Read in linear time: a quadratic read of these takes minutes. The sanitizers' slower code
    // and a busy machine stay well inside the bound.
    QVERIFY2(clock.elapsed() < 30'000, qPrintable(QString::number(clock.elapsed()) + " ms"));
    // With an empty expected the body itself is the answer; these bodies are ASCII, so reading
    // them as UTF-8 gives the same text.
    QCOMPARE(seen, expected.isEmpty() ? QString::fromUtf8(body) : expected);
}

// For every kind, a 2xx answer with no body: kinds without a value give "ok", the bytes kinds give
// an empty string, and value reads fail with the "unexpected answer" text.
void ApiClientTest::emptySuccessPerKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected");
    const QString unexpected = QStringLiteral("ApiException: Uventet svar fra serveren.");
    for (const QString &kind : kAllKinds) {
        // Covers postEmpty, delete, putWrite and patchWrite; endsWith("Write") matches the last
        // two.
        const bool noValue = kind == "postEmpty" || kind == "delete" || kind.endsWith("Write");
        // Matches getBytes and postBytes.
        const bool bytes = kind.endsWith("Bytes");
        QTest::addRow("%s 200", qPrintable(kind)) << kind << 200 << (noValue ? "ok" : bytes ? "" : unexpected);
    }
    // A 204 is tried only for postEmpty; every kind is tried at 200 by the loop above.
    QTest::newRow("postEmpty 204") << "postEmpty" << 204 << "ok";
}

void ApiClientTest::emptySuccessPerKind()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, expected);
    ServerFixture fx;
    fx.server.script(methodOf(kind), "/probe", StandinResponse::empty(status));
    QCOMPARE(callKind(kind), expected);
    // Also holds that the request went out with the method methodOf gives, so callKind and
    // methodOf cannot drift apart.
    QCOMPARE(fx.server.lastRequest().method, methodOf(kind));
}

// The requests where only the server's acceptance counts: any 2xx answer succeeds, with the
// object when there is one; a failed status still fails with its text.
void ApiClientTest::acceptedAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    // "none" is what the test shows for an empty optional: a 2xx answer that carries no record.
    QTest::newRow("204 empty") << 204 << QByteArray() << QByteArray() << "none";
    QTest::newRow("200 empty") << 200 << QByteArray("application/json") << QByteArray() << "none";
    QTest::newRow("200 list") << 200 << QByteArray("application/json") << QByteArray("[]") << "[]";
    QTest::newRow("200 object") << 200 << QByteArray("application/json") << QByteArray(R"({"ok":true})") << R"({"ok":true})";
    // A 2xx text answer succeeds but carries no record, since only JSON can become one.
    QTest::newRow("200 text") << 200 << QByteArray("text/plain") << QByteArray("OK") << "none";
    // Bytes that are not valid in any reading still succeed on a 201; the write landed, and the
    // answer is simply left unread.
    QTest::newRow("201 bad charset") << 201 << QByteArray("application/json") << QByteArray("\xff\xfe") << "none";
    // A failed status keeps its meaning for these writes: the JSON detail still becomes the
    // message.
    QTest::newRow("404 detail") << 404 << QByteArray("application/json") << QByteArray(R"({"detail":"Finnes ikke"})")
                                << "ApiException: Finnes ikke";
}

void ApiClientTest::acceptedAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    ServerFixture fx;
    // POST and PUT are each scripted and called in turn against the same fixture; scripts are
    // keyed by method, so the two never meet.
    for (const QByteArray method : {QByteArray("POST"), QByteArray("PUT")}) {
        fx.server.script(method, "/probe", StandinResponse::raw(body, status, contentType));
        // outcome turns the lambda's string, or the exception it throws, into one text; the 404
        // row depends on the "ApiException: " prefix it puts before the message.
        const QString seen = outcome([&] {
            ApiClient api;
            const std::optional<Json> answer = await(method == "POST" ? api.postJsonAccepted("/probe", Json::object())
                                                                      : api.putJsonAccepted("/probe", Json::object()));
            return answer ? QString::fromUtf8(json::compact(*answer)) : QStringLiteral("none");
        });
        QCOMPARE(seen, expected);
    }
}

// What a page shows for a failure: never a reader's English text, never nothing.
void ApiClientTest::failureTexts_data()
{
    // An int picks which throw in the slot's switch runs; expected is the text errorText must give
    // for that failure.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    const QString unexpected = QStringLiteral("Uventet svar fra serveren.");
    const QString generic = QStringLiteral("Noe gikk galt. Prøv igjen.");
    QTest::newRow("server text") << 0 << "Finnes ikke";
    // A field read as a string when it holds a number fails with the "unexpected answer" text, not
    // the library's English message.
    QTest::newRow("model of the wrong kind") << 1 << unexpected;
    QTest::newRow("library type error") << 2 << unexpected;
    QTest::newRow("character set") << 3 << unexpected;
    QTest::newRow("own text without its prefix") << 4 << "Kunne ikke skrive filen.";
    // An exception whose text is empty, and anything thrown that is not a std::exception, both
    // give the generic "try again" text.
    QTest::newRow("empty text") << 5 << generic;
    QTest::newRow("no std::exception") << 6 << generic;
}

void ApiClientTest::failureTexts()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    // The failure is caught as an exception_ptr first, so errorText can be checked on both of its
    // overloads with the same exception.
    std::exception_ptr error;
    try {
        switch (kind) {
        case 0: throw ApiException(QStringLiteral("Finnes ikke"));
        // readString on a field holding the number 3; the row expects the "unexpected answer"
        // text.
        case 1: json::readString(Json{{"name", 3}}, "name"); break;
        // A nlohmann type error from asking a number for a string; its English what() text must
        // not reach the page.
        case 2: (void)Json(3).get<std::string>(); break;
        // bodyText with a JSON type and a byte invalid in UTF-8, the same failure the "bad utf-8
        // byte" decoding row sees through a request.
        case 3: ApiClient::bodyText("application/json", "\xff"); break;
        // The leading "Exception: " is taken off, leaving only the program's own text.
        case 4: throw std::runtime_error("Exception: Kunne ikke skrive filen.");
        case 5: throw std::runtime_error("");
        // An int is thrown so that no std::exception exists; the reference check further down is
        // then skipped through catch (...).
        default: throw 42;
        }
    } catch (...) {
        error = std::current_exception();
    }
    QVERIFY(error);
    // The same text is expected from the exception_ptr and, when the thrown object is a
    // std::exception, from a reference to it.
    QCOMPARE(errorText(error), expected);
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        QCOMPARE(errorText(e), expected);
    } catch (...) {
    }
}

void ApiClientTest::headers_data()
{
    QTest::addColumn<QString>("kind");
    // 0 leaves the token as the fixture set it, 1 sets an empty token, 2 sets "abc.def".
    QTest::addColumn<int>("tokenState"); // 0 none, 1 empty, 2 a token
    QTest::addColumn<QByteArray>("authorization"); // "-" when absent
    // postForm is left out: it sends a form Content-Type and no Authorization header, as
    // formPostHeadersAndBody checks.
    for (const QString &kind : kAllKinds) {
        if (kind == "postForm")
            continue;
        QTest::addRow("%s no token", qPrintable(kind)) << kind << 0 << QByteArray("-");
        // An empty token still sends "Bearer " with nothing after it; only the no-token state
        // leaves the header out.
        QTest::addRow("%s empty token", qPrintable(kind)) << kind << 1 << QByteArray("Bearer ");
        QTest::addRow("%s token", qPrintable(kind)) << kind << 2 << QByteArray("Bearer abc.def");
    }
}

void ApiClientTest::headers()
{
    QFETCH(QString, kind);
    QFETCH(int, tokenState);
    QFETCH(QByteArray, authorization);
    ServerFixture fx;
    if (tokenState == 1)
        AuthSession::setToken(QString(""));
    else if (tokenState == 2)
        AuthSession::setToken(QStringLiteral("abc.def"));
    // getList is given an array so that its call succeeds; the result of callKind is ignored here,
    // as only the recorded request is checked.
    fx.server.script(methodOf(kind), "/probe", StandinResponse::json(kind == "getList" ? Json::array() : Json::object()));
    callKind(kind);
    const RecordedRequest &r = fx.server.lastRequest();
    // Every kind, GET and DELETE included, carries the JSON Content-Type and Accept.
    QCOMPARE(r.header("Content-Type").value_or("-"), QByteArray("application/json; charset=utf-8"));
    QCOMPARE(r.header("Accept").value_or("-"), QByteArray("application/json"));
    QCOMPARE(r.header("Authorization").value_or("-"), authorization);
    // The three JSON headers go out in their order.
    QStringList order;
    // The recorded headers keep the order they arrived in; only these three are picked out, so
    // other headers may sit between them.
    for (const auto &[name, value] : r.headers) {
        if (name == "Content-Type" || name == "Accept" || name == "Authorization")
            order << QString::fromLatin1(name);
    }
    QStringList expectedOrder = {"Content-Type", "Accept"};
    if (tokenState != 0)
        expectedOrder << "Authorization";
    QCOMPARE(order, expectedOrder);
}

void ApiClientTest::formPostHeadersAndBody()
{
    ServerFixture fx;
    AuthSession::setToken(QStringLiteral("secret-token"));
    fx.server.script("POST", "/probe", StandinResponse::json(Json{{"ok", true}}));
    ApiClient api;
    // Values with a space, "@", "+", "&" and "=" test the form encoding: a space becomes "+", and
    // the other four become %40, %2B, %26 and %3D.
    const Json answer = await(api.postForm(QStringLiteral("/probe"),
                                           {{"username", "ola nordmann@x.no"}, {"password", "p+a&s=s word"}}));
    QCOMPARE(json::compact(answer), QByteArray("{\"ok\":true}"));
    const RecordedRequest &r = fx.server.lastRequest();
    QCOMPARE(r.body, QByteArray("username=ola+nordmann%40x.no&password=p%2Ba%26s%3Ds+word"));
    QCOMPARE(r.header("Accept").value_or("-"), QByteArray("application/json"));
    // The token set above is not sent with a form post.
    QCOMPARE(r.header("Authorization").value_or("-"), QByteArray("-"));
    QCOMPARE(r.header("Content-Type").value_or("-"), QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
}

void ApiClientTest::bodiesAreCompactInBuildOrder()
{
    ServerFixture fx;
    fx.server.script("PUT", "/jobs/7", StandinResponse::json(Json::object()));
    ApiClient api;
    // Keys are added as zeta, alpha, list; the expected body keeps that order rather than sorting
    // it, writes 12.0 with its ".0", and sends "Høy" as the UTF-8 bytes C3 B8.
    Json body = Json::object();
    body["zeta"] = "Høy";
    body["alpha"] = 12.0;
    body["list"] = Json::array({1, nullptr});
    await(api.putJsonAccepted(QStringLiteral("/jobs/7"), body));
    QCOMPARE(fx.server.lastRequest().body, QByteArray("{\"zeta\":\"H\xc3\xb8y\",\"alpha\":12.0,\"list\":[1,null]}"));
    // The target is the path as given, with no query string or trailing slash added.
    QCOMPARE(fx.server.lastRequest().target, QByteArray("/jobs/7"));
}

void ApiClientTest::timeOut()
{
    ServerFixture fx;
    // Well past the default 30 s (300 ms at this scale).
    TimeoutScale shortTimeouts(0.01);
    StandinResponse slow = StandinResponse::json(Json::object());
    slow.delayMs = int(durations::scaledTimeout(std::chrono::seconds(45)).count());
    fx.server.script("GET", "/probe", slow);
    QElapsedTimer clock;
    clock.start();
    // A time-out gets its own text, distinct from the text for an unreachable server.
    QCOMPARE(callKind("getObject"), QStringLiteral("ApiException: Serveren bruker for lang tid. Prøv igjen om et lite øyeblikk."));
    // Never sooner than the time-out itself.
    QVERIFY2(clock.elapsed() >= durations::scaledTimeout(ApiClient::kDefaultTimeout).count(),
             qPrintable(QString::number(clock.elapsed())));
}

void ApiClientTest::givenTimeOutOutlastsDefault()
{
    ServerFixture fx;
    // 620 ms, past the default (600 ms) and seconds before the given 180 s (3.6 s).
    TimeoutScale shortTimeouts(0.02);
    StandinResponse slow = StandinResponse::json(Json{{"done", true}});
    slow.delayMs = int(durations::scaledTimeout(std::chrono::seconds(31)).count());
    fx.server.script("GET", "/probe", slow);
    ApiClient api;
    const Json value = await(api.getObject(QStringLiteral("/probe"), std::chrono::seconds(180)));
    QCOMPARE(json::compact(value), QByteArray("{\"done\":true}"));
}

void ApiClientTest::noServerListening()
{
    // reset clears the session, and the base URL then points where no server listens; every kind
    // must fail with the same "could not contact" text.
    AuthSession::reset();
    AuthSession::setBaseUrl(StandinServer::unusedBaseUrl());
    for (const QString &kind : kAllKinds)
        QCOMPARE(callKind(kind), QStringLiteral("ApiException: Kunne ikke kontakte serveren."));
    // Reset again so the unused address does not reach later tests.
    AuthSession::reset();
}

void ApiClientTest::droppedConnection()
{
    ServerFixture fx;
    // The connection ends with no answer at all, and the caller sees the same text as when no
    // server listens.
    fx.server.script("GET", "/probe", StandinResponse::dropped(), -1);
    QCOMPARE(callKind("getObject"), QStringLiteral("ApiException: Kunne ikke kontakte serveren."));
}

void ApiClientTest::addressErrors()
{
    AuthSession::reset();
    // A scheme other than http fails before any request with an "other:" exception, and so does a
    // URL with no host name.
    AuthSession::setBaseUrl(QStringLiteral("ftp://127.0.0.1:1"));
    QVERIFY(callKind("getObject").startsWith("other: Serveradressen må starte med http://"));
    AuthSession::setBaseUrl(QStringLiteral("http://"));
    QVERIFY(callKind("getObject").startsWith("other: Serveradressen mangler et vertsnavn"));
    // A host name with a space passes those checks and fails only as an unreachable server.
    AuthSession::setBaseUrl(QStringLiteral("http://exa mple.no"));
    QCOMPARE(callKind("getObject"), QStringLiteral("ApiException: Kunne ikke kontakte serveren."));
    AuthSession::reset();
}

void ApiClientTest::defaultBaseUrlWithoutSessionAddress()
{
    AuthSession::reset();
    // With no session address the client falls back to ApiConfig's default, which must be https.
    QVERIFY(!AuthSession::baseUrl().has_value());
    QVERIFY(ApiConfig::defaultBaseUrl().startsWith("https://"));
    // An empty session address is an address: it is used as it is, and is not a URL with a host.
    AuthSession::setBaseUrl(QString(""));
    // Only that the call fails is checked; the second callKind runs only when the first did not
    // give an ApiException.
    QVERIFY(callKind("getObject").startsWith("ApiException: ") || callKind("getObject").startsWith("other: "));
    AuthSession::reset();
}

// A redirect is followed only within its origin; one to another origin (here another host name
// and port) reaches nothing there and fails as an unreachable server, for reads and writes alike.
void ApiClientTest::redirects_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("sameOrigin");
    // Three methods times five statuses times same origin or not makes 30 rows.
    for (const QByteArray method : {QByteArray("GET"), QByteArray("POST"), QByteArray("PUT")}) {
        for (const int status : {301, 302, 303, 307, 308}) {
            QTest::addRow("%s %d same origin", method.constData(), status) << method << status << true;
            QTest::addRow("%s %d elsewhere", method.constData(), status) << method << status << false;
        }
    }
}

void ApiClientTest::redirects()
{
    QFETCH(QByteArray, method);
    QFETCH(int, status);
    QFETCH(bool, sameOrigin);
    ServerFixture fx;
    // A token and a password body are set so the other origin would receive both if it were
    // reached; the rows hold that it never is.
    AuthSession::setToken(QStringLiteral("secret-token"));
    StandinServer elsewhere;
    QVERIFY(elsewhere.listen());
    // The other origin differs from the fixture's by host name ("localhost") and by port.
    const QString target = sameOrigin ? fx.server.baseUrl() + QStringLiteral("/moved")
                                      : QStringLiteral("http://localhost:%1/moved").arg(elsewhere.port());
    StandinResponse redirect = StandinResponse::empty(status);
    redirect.headers.append({QByteArray("Location"), target.toUtf8()});
    // Kept alive: the toolkit's own following of a redirect then sent the first request twice at
    // times, or added an error to the whole answer. Repeated, as it went wrong only at times.
    const int rounds = sameOrigin ? 8 : 1;
    // The redirect is scripted for as many answers as there are rounds.
    fx.server.script(method, "/probe", redirect, rounds);
    // "/moved" is scripted for all three methods on both servers, since a 301, 302 or 303 may send
    // the request on as a different method.
    for (const QByteArray verb : {QByteArray("GET"), QByteArray("POST"), QByteArray("PUT")}) {
        fx.server.script(verb, "/moved", StandinResponse::json(Json{{"moved", true}}), rounds);
        elsewhere.script(verb, "/moved", StandinResponse::json(Json{{"moved", true}}));
    }

    ApiClient api;
    const Json body{{"password", "ny-hemmelig"}};
    for (int round = 0; round < rounds; ++round) {
        const QString seen = outcome([&] {
            if (method == "GET")
                return QString::fromUtf8(json::compact(await(api.getObject(QStringLiteral("/probe")))));
            const std::optional<Json> answer = await(method == "POST" ? api.postJsonAccepted(QStringLiteral("/probe"), body)
                                                                      : api.putJsonAccepted(QStringLiteral("/probe"), body));
            return answer ? QString::fromUtf8(json::compact(*answer)) : QStringLiteral("none");
        });
        // Checked in every round, the failing one too: the other origin must never have been asked
        // anything.
        QVERIFY(elsewhere.requests().isEmpty());
        if (!sameOrigin) {
            QCOMPARE(seen, QStringLiteral("ApiException: ") + ApiClient::unreachableText());
            // The rows for another origin end after their single round.
            return;
        }
        QCOMPARE(seen, QStringLiteral("{\"moved\":true}"));
        const RecordedRequest &followed = fx.server.lastRequest();
        QCOMPARE(followed.path(), QStringLiteral("/moved"));
        // 307 and 308 send the same request again; the others may turn a write into a read.
        if (status == 307 || status == 308) {
            QCOMPARE(followed.method, method);
            // For writes after 307 or 308, the body sent on is the same compact JSON as the first
            // request's.
            if (method != "GET")
                QCOMPARE(followed.body, json::compact(body));
        }
    }
    // Each request reached the server once, and once more where it was sent on.
    QCOMPARE(fx.server.requestsTo(method, QStringLiteral("/probe")).size(), rounds);
}

// JSON answers and files each have their own cap; an answer over it fails with a Norwegian text
// and is not read whole.
void ApiClientTest::answerCaps_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("refused");
    // One byte past the JSON cap.
    const qint64 justOverJson = net::kJsonAnswerCap + 1;
    // getText at exactly the cap reads whole and gives back its size.
    QTest::newRow("JSON at its cap") << "getText" << net::kJsonAnswerCap << false;
    QTest::newRow("JSON over its cap") << "getObject" << justOverJson << true;
    QTest::newRow("text over the JSON cap") << "getText" << justOverJson << true;
    // The write has landed once its 2xx status came: its answer is cut at the cap and read as no record.
    QTest::newRow("write's answer over the JSON cap") << "putWrite" << justOverJson << false;
    // Files have a cap of their own, so one byte over the JSON cap still reads whole for getBytes
    // and postBytes.
    QTest::newRow("file over the JSON cap") << "getBytes" << justOverJson << false;
    QTest::newRow("generated files over the JSON cap") << "postBytes" << justOverJson << false;
}

void ApiClientTest::answerCaps()
{
    QFETCH(QString, kind);
    QFETCH(qint64, size);
    QFETCH(bool, refused);
    const TimeoutScale unhurried(1.0); // 32 MB through a busy machine with sanitizers
    ServerFixture fx;
    // A body of spaces with "[" and "]" at its ends is a valid empty list of any size, so a
    // refusal can come only from the size.
    QByteArray body(size, ' ');
    body[0] = '[';
    body[size - 1] = ']';
    fx.server.script(kind == "putWrite" ? "PUT" : kind == "postBytes" ? "POST" : "GET", "/probe",
                     StandinResponse::raw(body, 200, "application/json"));
    // Releases the test's own reference to a buffer of up to 32 MB once the script has been given
    // it.
    body.clear();
    ApiClient api;
    const QString seen = outcome([&] {
        if (kind == "getText")
            return QString::number(await(api.getText(QStringLiteral("/probe"))).size());
        if (kind == "getBytes")
            return QString::number(await(api.getBytes(QStringLiteral("/probe"))).size());
        if (kind == "postBytes")
            return QString::number(await(api.postBytes(QStringLiteral("/probe"), Json::object(), std::chrono::seconds(30))).size());
        // has_value() shows as 0 or 1; 0 here means the over-cap answer was cut and read as no
        // record, though the write succeeded.
        if (kind == "putWrite")
            return QString::number(await(api.putJsonAccepted(QStringLiteral("/probe"), Json::object())).has_value());
        return QString::fromUtf8(json::compact(await(api.getObject(QStringLiteral("/probe")))));
    });
    if (refused)
        QCOMPARE(seen, QStringLiteral("ApiException: Svaret fra serveren er for stort (over 32 MB)."));
    else
        QCOMPARE(seen, kind == "putWrite" ? QStringLiteral("0") : QString::number(size));
}

// A request holds nothing itself: the action that makes it holds the close, and starts its write
// with its hold. A write checks its own action, whatever else is held meanwhile (another action, a
// page's save timer): one started outside its action's start(), or after the action let go, is
// reported (a page test fails on the warning), whatever its method. A write that follows a read of
// its file (an upload) still belongs to the action that called for it.
void ApiClientTest::writesBelongToAnAction_data()
{
    QTest::addColumn<QByteArray>("method"); // "UPLOAD": a document, encoded before it is sent
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("holder");    // "none", "own", "another", "own, let go"
    QTest::addColumn<bool>("reported");
    QTest::newRow("GET") << QByteArray("GET") << 200 << "none" << false;
    QTest::newRow("POST") << QByteArray("POST") << 200 << "none" << true;
    QTest::newRow("POST in its action") << QByteArray("POST") << 200 << "own" << false;
    QTest::newRow("POST while another action holds") << QByteArray("POST") << 200 << "another" << true;
    QTest::newRow("POST after its action let go") << QByteArray("POST") << 200 << "own, let go" << true;
    QTest::newRow("PUT failing") << QByteArray("PUT") << 500 << "none" << true;
    QTest::newRow("PUT while another action holds") << QByteArray("PUT") << 200 << "another" << true;
    QTest::newRow("PATCH") << QByteArray("PATCH") << 204 << "none" << true;
    QTest::newRow("DELETE in its action") << QByteArray("DELETE") << 204 << "own" << false;
    QTest::newRow("upload in its action") << QByteArray("UPLOAD") << 200 << "own" << false;
    QTest::newRow("upload while another action holds") << QByteArray("UPLOAD") << 200 << "another" << true;
}

void ApiClientTest::writesBelongToAnAction()
{
    QFETCH(QByteArray, method);
    QFETCH(int, status);
    QFETCH(QString, holder);
    QFETCH(bool, reported);
    ServerFixture fx;
    fx.signIn(1);
    // An upload goes out as a POST to the job's upload path through DocumentsApi, so the expected
    // warning names POST and that path.
    const bool upload = method == "UPLOAD";
    const QString path = upload ? QStringLiteral("/jobs/1/documents/upload") : QStringLiteral("/probe");
    const QByteArray sent = upload ? QByteArray("POST") : method;
    StandinResponse slow = StandinResponse::raw(QByteArray("{}"), status, "application/json");
    // The 300 ms delay keeps the request open long enough for the pending count to be read while
    // it is in flight.
    slow.delayMs = 300;
    fx.server.script(sent, path, slow);
    const PendingSaves &saves = PendingSaves::instance();
    // The count before any hold is taken; after both holds are released it must return to this
    // value.
    const int before = saves.count();
    PendingSaves::Hold action;
    PendingSaves::Hold another;
    // "own" and "own, let go" both take the action's hold; the latter releases it at once, before
    // the write is started through it.
    if (holder.startsWith(QLatin1String("own")))
        action = PendingSaves::action();
    if (holder == QLatin1String("another"))
        another = PendingSaves::action();
    if (holder == QLatin1String("own, let go"))
        action.release();
    // A reported row expects exactly one warning of the form "write outside an action hold: METHOD
    // PATH"; every other row fails on any such warning.
    if (reported)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^write outside an action hold: " + sent + " " + path + "$"));
    else
        QTest::failOnWarning(QRegularExpression("write outside an action hold"));
    ApiClient api;
    DocumentsApi documents;
    // One request of the row's method, made as a coroutine so that it can be started through the
    // action's start().
    const auto send = [&]() -> QCoro::Task<> {
        if (method == "GET")
            co_await api.getObject(path);
        else if (method == "POST")
            co_await api.postJsonAccepted(path, Json::object());
        else if (method == "PUT")
            co_await api.putJsonAccepted(path, Json::object());
        else if (method == "PATCH")
            co_await api.patchJsonAccepted(path, Json::object());
        else if (upload)
            co_await documents.uploadDocument(1, QByteArray("abc"), QStringLiteral("text/plain"), QStringLiteral("a.txt"));
        else
            co_await api.del(path);
    };
    // start() is called even when the action holds nothing or has let go; the "none" and "let go"
    // rows show that this does not make the write belong to it.
    QCoro::Task<> running = action.start(send);
    // Waits, turning the event loop, until the request has reached the server and is in flight.
    QTRY_COMPARE(fx.server.requests().size(), 1);
    // While the request is open the count is one higher only if a hold is held, the action's own
    // or another's; the request itself adds nothing.
    QCOMPARE(saves.count(), before + (action.held() || another.held() ? 1 : 0));
    // outcome catches a failing status such as the PUT's 500, so the row goes on to the release
    // checks.
    outcome([&] {
        await(std::move(running));
        return QString();
    });
    action.release();
    another.release();
    QCOMPARE(saves.count(), before);
}

// The client asks for gzip and unpacks answers itself: an answer unpacks whole or fails, whatever
// its status and however far it unpacks (a real list past 40:1 reads), and the cap bounds what
// it unpacks to.
void ApiClientTest::compressedAnswers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    const QString broken = QStringLiteral("ApiException: ") + net::brokenAnswerText();
    // The same job rows again and again: a real list that packs far past 40:1.
    const QByteArray row = jobRowsText(2).sliced(1).chopped(1);
    QByteArray list = "[" + row;
    while (list.size() < 12 * 1024 * 1024)
        list += "," + row;
    list += "]";
    const QByteArray packedList = gzipped(list);
    // The packing ratio is checked in the data function, so the row really covers a list that
    // packs past 40:1.
    QVERIFY(list.size() / packedList.size() > 40);
    // 4 MB of "x" ending in "12345", so a short or padded read shows in the size.
    const QByteArray file = QByteArray(4 * 1024 * 1024, 'x') + QByteArray::number(12345);
    const QByteArray packedFile = gzipped(file);
    const QByteArray small = gzipped(R"({"detail":"Fant ikke jobben."})");
    // Spaces one byte past the JSON cap: tiny once packed, past the cap once unpacked.
    const QByteArray bomb = gzipped(QByteArray(net::kJsonAnswerCap + 1, ' '));

    QTest::newRow("list of 12 MB past 40:1") << "getList" << 200 << QByteArray("gzip") << packedList
                                              << QString::number(list.size());
    QTest::newRow("file") << "getBytes" << 200 << QByteArray("gzip") << packedFile << QString::number(file.size());
    // Two thirds of the packed file; a file cut short fails rather than reading as a shorter file.
    QTest::newRow("file cut short") << "getBytes" << 200 << QByteArray("gzip")
                                    << packedFile.left(packedFile.size() * 2 / 3) << broken;
    QTest::newRow("list cut short") << "getList" << 200 << QByteArray("gzip")
                                    << packedList.left(packedList.size() - 9) << broken;
    // A write the server took is a success whatever its body: one that does not unpack carries no record.
    QTest::newRow("write's answer cut short") << "putWrite" << 200 << QByteArray("gzip") << small.left(small.size() - 4)
                                              << "0";
    QTest::newRow("write's answer not gzip") << "putWrite" << 201 << QByteArray("gzip") << QByteArray("{\"id\":1}") << "0";
    QTest::newRow("write's answer in an unknown coding") << "putWrite" << 200 << QByteArray("br") << small << "0";
    QTest::newRow("write's answer whole") << "putWrite" << 200 << QByteArray("gzip") << small << "1";
    QTest::newRow("write refused, answer cut short") << "putWrite" << 409 << QByteArray("gzip")
                                                     << small.left(small.size() - 4) << broken;
    // "deflate" with its zlib wrapper, and raw as some servers send it.
    const QByteArray detail = R"({"detail":"Fant ikke jobben."})";
    // gzipped's second argument chooses the wrapper: MAX_WBITS gives the zlib format, -MAX_WBITS
    // raw deflate, and both must read back to the same detail.
    QTest::newRow("deflate, zlib") << "getObject" << 200 << QByteArray("deflate") << gzipped(detail, MAX_WBITS)
                                   << QString::fromUtf8(detail);
    QTest::newRow("deflate, raw") << "getObject" << 200 << QByteArray("deflate") << gzipped(detail, -MAX_WBITS)
                                  << QString::fromUtf8(detail);
    QTest::newRow("deflate, raw, cut short") << "getObject" << 200 << QByteArray("deflate")
                                             << gzipped(detail, -MAX_WBITS).chopped(3) << broken;
    // Only an answer that may have no body may name a coding without one.
    QTest::newRow("empty body naming gzip") << "getObject" << 200 << QByteArray("gzip") << QByteArray() << broken;
    QTest::newRow("204 naming gzip") << "delete" << 204 << QByteArray("gzip") << QByteArray() << "ok";
    QTest::newRow("not gzip") << "getObject" << 200 << QByteArray("gzip") << QByteArray("{\"a\":1}") << broken;
    QTest::newRow("not gzip, error status") << "getObject" << 404 << QByteArray("gzip") << QByteArray("not packed")
                                            << broken;
    // Bytes after the end of the gzip data make the answer broken, not a file with the extra bytes
    // left off.
    QTest::newRow("bytes after the end") << "getBytes" << 200 << QByteArray("gzip") << packedFile + "rest" << broken;
    QTest::newRow("an unknown coding") << "getBytes" << 200 << QByteArray("br") << QByteArray("xyz") << broken;
    QTest::newRow("error detail packed") << "getObject" << 404 << QByteArray("gzip") << small
                                         << "ApiException: Fant ikke jobben.";
    // An answer that unpacks past the cap is refused with the size text, just as an unpacked one
    // over the cap would be.
    QTest::newRow("unpacks past the cap") << "getObject" << 200 << QByteArray("gzip") << bomb
                                          << "ApiException: Svaret fra serveren er for stort (over 32 MB).";
    // An error answer's message needs its start only: what it unpacks to past that is not read.
    QTest::newRow("error answer unpacks past the cap") << "getObject" << 500 << QByteArray("gzip") << bomb
                                                       << "ApiException: Serverfeil (500).";
}

void ApiClientTest::compressedAnswers()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    const TimeoutScale unhurried(1.0);
    ServerFixture fx;
    StandinResponse answer = StandinResponse::raw(body, status, "application/json");
    answer.headers.append({"Content-Encoding", encoding});
    fx.server.script(kind == "putWrite" ? "PUT" : kind == "delete" ? "DELETE" : "GET", "/probe", answer);
    ApiClient api;
    // Held for the whole call, so the putWrite and delete rows are writes inside an action and
    // raise no warning.
    const PendingSaves::Hold action = PendingSaves::action();
    const QString seen = outcome([&] {
        if (kind == "delete") {
            await(api.del(QStringLiteral("/probe")));
            return QStringLiteral("ok");
        }
        if (kind == "getList")
            return QString::number(json::compact(await(api.getList(QStringLiteral("/probe")))).size());
        if (kind == "getBytes")
            return QString::number(await(api.getBytes(QStringLiteral("/probe"))).size());
        if (kind == "putWrite")
            return QString::number(await(api.putJsonAccepted(QStringLiteral("/probe"), Json::object())).has_value());
        return QString::fromUtf8(json::compact(await(api.getObject(QStringLiteral("/probe")))));
    });
    // Only getBytes asks for "identity"; every other kind asks for "gzip, deflate".
    QCOMPARE(seen, expected);
    // A file is asked for as stored; a server that packs it all the same is unpacked as any answer.
    QCOMPARE(fx.server.lastRequest().header("Accept-Encoding"),
             std::optional<QByteArray>(kind == "getBytes" ? "identity" : "gzip, deflate"));
}

// A document may make at most json::maxValues() values, whichever reader reads it: a small text
// of empty objects is refused with the "too large" text instead of building a tree many times its
// size. Tried at a bound of 40,000: millions of values take minutes in a sanitizer build.
constexpr qint64 kTestValueBound = 40'000;

void ApiClientTest::valueBound_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("values");
    QTest::addColumn<bool>("refused");
    QTest::newRow("list over the bound") << "getList" << kTestValueBound + 1 << true;
    QTest::newRow("write's answer over the bound") << "putWrite" << kTestValueBound + 1 << false;
    QTest::newRow("job rows over the bound") << "jobRows" << kTestValueBound + 1 << true;
    QTest::newRow("job rows at the bound") << "jobRows" << kTestValueBound << false;
}

void ApiClientTest::valueBound()
{
    QFETCH(QString, kind);
    QFETCH(qint64, values);
    QFETCH(bool, refused);
    // For this scope json::maxValues() is 40,000; the refusal text still names its fixed figure,
    // not this bound.
    const json::ValueBound small(kTestValueBound);
    const TimeoutScale unhurried(1.0);
    // A text of n values holds n - 1 empty objects, the list itself being one value: 40,000 values
    // read as 39,999 rows.
    const QByteArray text = emptyObjectsText(values);
    QString seen;
    if (kind == "jobRows") {
        // readAnswer runs the job-row reader over the text directly, on this thread, with no
        // server or request.
        seen = outcome([&] { return QString::number(ApiClient::readAnswer(text, readJobList).rowCount); });
    } else {
        ServerFixture fx;
        fx.server.script(kind == "putWrite" ? "PUT" : "GET", "/probe", StandinResponse::raw(text, 200, "application/json"));
        ApiClient api;
        seen = outcome([&] {
            if (kind == "putWrite")
                return QString::number(await(api.putJsonAccepted(QStringLiteral("/probe"), Json::object())).has_value());
            return QString::number(await(api.getList(QStringLiteral("/probe"))).size());
        });
    }
    // The write's over-bound answer is not read and carries no record, though the write itself
    // succeeded.
    if (kind == "putWrite")
        QCOMPARE(seen, QStringLiteral("0")); // the write landed; its answer is not read
    else if (refused)
        QCOMPARE(seen, QStringLiteral("ApiException: Svaret fra serveren er for stort (over 4 millioner verdier)."));
    else
        QCOMPARE(seen, QString::number(values - 1));
}

// A large answer is parsed off the window's thread: the window's events keep coming while it is.
void ApiClientTest::readingLeavesTheWindowFree()
{
    const TimeoutScale unhurried(1.0);
    ServerFixture fx;
    qint64 expected = 0;
    // About 16 MB of job rows; expected receives the number of rows written into the text.
    const QByteArray list = jobRowsText(16 * 1024 * 1024, &expected);
    fx.server.script("GET", "/probe", StandinResponse::raw(list, 200, "application/json"));
    ApiClient api;
    qint64 rows = 0;
    QElapsedTimer clock;
    clock.start();
    // longestGapMs runs the read while measuring the longest time between two turns of this
    // thread's event loop.
    const double longestGap = longestGapMs([&] { rows = await(api.getList(QStringLiteral("/probe"))).size(); });
    const double took = double(clock.elapsed());
    QCOMPARE(rows, expected);
    // A parse on this thread would make one gap about as long as the parse itself; under half the
    // total shows the parse ran elsewhere.
    QVERIFY2(longestGap < took / 2, qPrintable(QStringLiteral("longest gap %1 ms of %2 ms").arg(longestGap).arg(took)));
}

// A read whose client is destroyed before its answer is parsed is not parsed for nobody: it ends
// with a text of its own and touches nothing of the client. The same for the JSON-row readers.
void ApiClientTest::readStopsWithItsClient_data()
{
    QTest::addColumn<QString>("reader");
    QTest::newRow("tree") << "tree";
    QTest::newRow("job rows") << "job rows";
}

void ApiClientTest::readStopsWithItsClient()
{
    QFETCH(QString, reader);
    if (reader == "job rows") {
        auto api = std::make_unique<ApiClient>();
        std::optional<QCoro::Task<JobRows>> reading;
        {
            // The read is started and its client destroyed inside the gate's scope; the task is
            // awaited only after the gate ends.
            ReaderPoolGate gate;
            reading.emplace(api->readAnswerOffThread(jobRowsText(64 * 1024), readJobList));
            // The client is gone before the read is awaited; the task must still end, with the
            // stopped-read text.
            api.reset();
        }
        const QString seen = outcome([&] { return QString::number(await(std::move(*reading)).rowCount); });
        QCOMPARE(seen, QStringLiteral("ApiException: ") + ApiClient::readStoppedText());
        return;
    }
    ServerFixture fx;
    StandinResponse late = StandinResponse::json(Json::array({1, 2, 3}));
    // The 100 ms delay makes the answer arrive after the client has already been destroyed.
    late.delayMs = 100;
    fx.server.script("GET", "/probe", late);
    auto api = std::make_unique<ApiClient>();
    QCoro::Task<Json> reading = api->getList(QStringLiteral("/probe"));
    // Destroyed while its request is open; awaiting the task afterwards must give the stopped-read
    // text, not a list.
    api.reset();
    const QString seen = outcome([&] { return QString::fromUtf8(json::compact(await(std::move(reading)))); });
    QCOMPARE(seen, QStringLiteral("ApiException: ") + ApiClient::readStoppedText());
}

// The parse of a read whose client is gone stops part-way, whichever reader reads it: a large
// answer is not read to its end for nobody. A parse nobody stops reads to its end.
void ApiClientTest::parseStopsPartWay_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<bool>("stopped");
    for (const char *reader : {"tree", "job rows"}) {
        QTest::addRow("%s, stopped", reader) << QString::fromLatin1(reader) << true;
        QTest::addRow("%s, going on", reader) << QString::fromLatin1(reader) << false;
    }
}

void ApiClientTest::parseStopsPartWay()
{
    QFETCH(QString, reader);
    QFETCH(bool, stopped);
    const QByteArray text = jobRowsText(2 * 1024 * 1024);
    // The row count of an unstopped parse of the same text is the expected result for the rows
    // that go on.
    const qsizetype rows = json::parse(text).size();
    // For as long as stopping lives, the parses on this thread check this flag; a flag already
    // true ends them with the stopped-read text.
    std::atomic_bool stop(stopped);
    const json::StopWhen stopping(&stop);
    const QString seen = outcome([&] {
        if (reader == "tree")
            return QString::number(ApiClient::decode({200, "application/json", text})->size());
        return QString::number(ApiClient::readAnswer(text, readJobList).rowCount);
    });
    QCOMPARE(seen, stopped ? QStringLiteral("ApiException: ") + ApiClient::readStoppedText() : QString::number(rows));
}

namespace {

// How code makes a connection manager or a request, or reaches one it did not make.
const QRegularExpression &madeHere()
{
    // Matches constructing or deriving from QNetworkAccessManager, make_shared or make_unique of
    // it or of QNetworkRequest, calls to networkAccessManager(), any NetworkAccessManagerFactory,
    // sendCustomRequest, constructing a QNetworkRequest or passing one straight to get, post, put,
    // deleteResource or head, and XMLHttpRequest. A pointer type, forward declaration or include
    // does not match.
    static const QRegularExpression made(QStringLiteral(
        R"(new\s+QNetworkAccessManager|QNetworkAccessManager\s*[({]|QNetworkAccessManager\s+\w+\s*[;({]|)"
        R"(make_(shared|unique)\s*<\s*(QNetworkAccessManager|QNetworkRequest)\s*>|public\s+QNetworkAccessManager|)"
        R"(networkAccessManager\s*\(|NetworkAccessManagerFactory|sendCustomRequest|QNetworkRequest\s*[({]|)"
        R"(QNetworkRequest\s+\w+\s*[({]|->\s*(get|post|put|deleteResource|head)\s*\(\s*QNetworkRequest|)"
        R"(XMLHttpRequest)"));
    return made;
}

} // namespace

void ApiClientTest::requestsAreMadeInOnePlace_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("made");
    // Each line paired with whether madeHere must match it; the false lines are declarations the
    // scan must leave alone, so the pattern can be checked before it is trusted on the sources.
    const QList<QPair<const char *, bool>> lines = {
        {"auto http = new QNetworkAccessManager(this);", true},
        {"QNetworkAccessManager manager;", true},
        {"auto http = std::make_shared<QNetworkAccessManager>();", true},
        {"auto http = std::make_unique< QNetworkAccessManager >(parent);", true},
        {"std::shared_ptr<QNetworkAccessManager> http(QNetworkAccessManager{});", true},
        {"class Mine : public QNetworkAccessManager", true},
        {"engine.networkAccessManager()->get(request);", true},
        {"engine.setNetworkAccessManagerFactory(&factory);", true},
        {"class F : public QQmlNetworkAccessManagerFactory", true},
        {"QNetworkRequest request(url);", true},
        {"auto r = std::make_shared<QNetworkRequest>(url);", true},
        {"http->get(QNetworkRequest(url));", true},
        {"var x = new XMLHttpRequest()", true},
        {"std::shared_ptr<QNetworkAccessManager> http;", false},
        {"const std::shared_ptr<QNetworkAccessManager> &http() const;", false},
        {"class QNetworkAccessManager;", false},
        {"#include <QNetworkAccessManager>", false},
    };
    for (const auto &[line, made] : lines)
        QTest::newRow(line) << QString::fromLatin1(line) << made;
}

// Connection managers, requests and their sending live in net/HttpExchange only, so that every
// request keeps the redirect rule, the caps and the write hold; the QML engine's manager is made
// there too, through the app's one factory. The scan's own table first, then the sources.
void ApiClientTest::requestsAreMadeInOnePlace()
{
    QFETCH(QString, line);
    QFETCH(bool, made);
    QCOMPARE(line.contains(madeHere()), made);
    // The source scan runs once, on the row tagged "#include <QNetworkAccessManager>"; renaming
    // that row's line would leave the scan never running.
    if (QTest::currentDataTag() != QByteArrayLiteral("#include <QNetworkAccessManager>"))
        return;
    QStringList offenders;
    QDirIterator files(QStringLiteral(VEK_SOURCE_DIR "/src"), {"*.cpp", "*.h", "*.qml", "*.js"}, QDir::Files,
                       QDirIterator::Subdirectories);
    int read = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        // The HTTP exchange and the no-network factory are the only files allowed to make managers
        // and requests.
        if (path.contains(QLatin1String("/services/net/HttpExchange.")) || path.contains(QLatin1String("/app/NoNetworkFactory.")))
            continue;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        ++read;
        if (QString::fromUtf8(file.readAll()).contains(madeHere()))
            offenders << path;
    }
    // Over 100 files must be read, so a wrong source directory or file filter cannot pass by
    // finding nothing.
    QVERIFY(read > 100);
    QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(u'\n')));
    // The engine is given the factory where it is made.
    QFile app(QStringLiteral(VEK_SOURCE_DIR "/src/app/VekRezedApp.cpp"));
    QVERIFY(app.open(QIODevice::ReadOnly));
    // The app's engine must be handed the factory where it is made.
    QVERIFY(app.readAll().contains("NoNetworkFactory::install(engine);"));
    // So is every engine a test makes itself.
    const QRegularExpression engineMade(QStringLiteral(R"(\bQQmlEngine\s+\w+\s*[;({])"));
    QStringList bare;
    QDirIterator tests(QStringLiteral(VEK_SOURCE_DIR "/tests"), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (tests.hasNext()) {
        const QString path = tests.next();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // Counts the QQmlEngine variables made in a file; a file with more of them than
        // NoNetworkFactory::install( calls is listed.
        qsizetype made = 0;
        for (auto it = engineMade.globalMatch(text); it.hasNext(); it.next())
            ++made;
        if (made > text.count(QLatin1String("NoNetworkFactory::install(")))
            bare << path;
    }
    QVERIFY2(bare.isEmpty(), qPrintable(bare.join(u'\n')));
}

// Builds main for this test class; the moc include that follows is needed because the Q_OBJECT
// class is declared in this .cpp file.
VEK_TEST_MAIN(ApiClientTest)
#include "tst_api_client.moc"
