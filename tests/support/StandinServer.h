#pragma once

// A small HTTP/1.1 server for tests and for trying the program by hand. It listens on 127.0.0.1,
// records every request as it arrived (method, raw target, headers, raw body), keeps simple state
// per resource in one JSON document, and can be told how to answer: status, headers, raw body, a
// delay, a dropped connection, a body sent in paced pieces or cut off; and how fast to read what
// it is sent.

#include "json/Json.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpSocket>
#include <QRegularExpression>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <optional>
#include <string_view>

class QTcpServer;
class QTcpSocket;

namespace vek::test {

struct RecordedRequest
{
    QByteArray method;
    QByteArray target;   // path and query exactly as sent (of a whole address, as a proxy is sent it, its path and query)
    QByteArray rawPath;  // the target up to "?"
    QByteArray rawQuery; // after "?", as sent
    QList<QPair<QByteArray, QByteArray>> headers; // in the order sent
    QByteArray body;

    // First header of that name (case-insensitive); nullopt when absent.
    std::optional<QByteArray> header(const QByteArray &name) const;
    QString path() const;      // percent-decoded path
    QUrlQuery query() const;   // "+" read as a blank
    QString queryValue(const QString &key) const;
    Json json() const;         // the body parsed as JSON (null when empty or not JSON)
    QList<QPair<QString, QString>> formFields() const; // the body as form fields
};

struct StandinResponse
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;
    bool drop = false; // close the connection without answering
    // A scripted answer only: the request is first handled by its route, which stores what it
    // would (its own answer is not sent).
    bool routedFirst = false;
    // The body in pieces of this many bytes, one every pieceIntervalMs (0: each as soon as the
    // connection has taken the one before): a slow line, or a large file sent without a second
    // copy of it in the socket's buffer.
    qint64 pieceBytes = 0;
    int pieceIntervalMs = 0;
    // After this many bytes of the body nothing more is sent and the connection stays open: a
    // server gone silent.
    qint64 silentAfter = -1;
    // Kept back until the test calls StandinServer::releaseHeld (after any delay): an answer that
    // must still be on its way when the test looks, however slow the machine.
    bool held = false;
    // A "Content-Length" among the headers is sent as it is, in place of the body's length; a body
    // shorter than it is followed by the connection's close (an answer cut short).

    static StandinResponse json(const Json &value, int status = 200);
    static StandinResponse text(const QByteArray &body, int status = 200,
                                const QByteArray &contentType = "text/plain");
    static StandinResponse raw(const QByteArray &body, int status, const QByteArray &contentType = {});
    static StandinResponse empty(int status = 204);
    static StandinResponse detail(const QString &message, int status);
    static StandinResponse dropped();
    // Stored as the route stores it, then the connection closed without an answer: a server that
    // kept what it was sent and whose answer never came.
    static StandinResponse keptThenDropped();
};

class StandinServer;
using StandinHandler = std::function<StandinResponse(StandinServer &server, const RecordedRequest &request,
                                                     const QRegularExpressionMatch &match)>;

// Resources register themselves with a Registrar in their own file; installDefaultRoutes() installs
// every registered resource with its demo data.
struct StandinRoutes
{
    using Installer = void (*)(StandinServer &server);
    struct Registrar
    {
        Registrar(const char *name, Installer installer);
    };
};

class StandinServer : public QObject
{
    Q_OBJECT
public:
    explicit StandinServer(QObject *parent = nullptr);
    ~StandinServer() override;

    // Listens on 127.0.0.1 (an ephemeral port when port is 0).
    bool listen(quint16 port = 0);
    quint16 port() const;
    QString baseUrl() const;
    // A base address where nothing listens.
    static QString unusedBaseUrl();

    void installDefaultRoutes();

    // Routes: method and a regular expression over the decoded path (anchored). Later routes win.
    void route(const QByteArray &method, const QString &pathPattern, StandinHandler handler);
    // A scripted answer for the next `times` requests to that method and exact decoded path
    // (times < 0: every one). Scripts win over routes.
    void script(const QByteArray &method, const QString &path, StandinResponse response, int times = 1);
    // Added to every answer (tests of slow servers).
    void setGlobalDelay(int ms) { m_globalDelay = ms; }
    // Connections accepted from now on are read pieceBytes at a time, one piece every intervalMs
    // (a slow line for what the client sends), and no further than stopAfter bytes when that is
    // not negative (a server that stops taking an upload). pieceBytes 0: read at once again.
    void setReadPace(qint64 pieceBytes, int intervalMs, qint64 stopAfter = -1);
    // From now on a line of bytesPerSecond both ways (0: as fast as it goes): connections accepted
    // are read, and answers without a pace of their own are sent, a piece every kLineIntervalMs.
    // Tests at scaled time give the rate at the time-outs' scale (scaledRate, TestSupport.h).
    void throttle(qint64 bytesPerSecond);
    static constexpr int kLineIntervalMs = 25;
    // The first connection read at a pace (setReadPace, throttle) that has taken this many bytes
    // from now on is reset there (closed at once, the client told by a reset): a connection lost
    // midway through what the client sends. Only one whose request under way names target in its
    // first line, when target is given. Once; -1: none.
    void resetAfter(qint64 bytes, const QByteArray &target = {})
    {
        m_resetAfter = bytes;
        m_resetTarget = target;
    }
    // What the connections read at a pace have taken in all.
    qint64 pacedBytesTaken() const { return m_pacedTaken; }
    // Sends the answers kept back (StandinResponse::held) to the clients still waiting for them:
    // all, or the first count of them in the order they were kept back.
    void releaseHeld(int count = -1);
    // While on, every answer is kept back as a held one; turned off, no answer is kept back any
    // more (holdAnswersTo's included) and those kept back go out.
    void holdAnswers(bool on);
    // From now on the answers to `method` (empty: any) requests whose decoded path starts with
    // pathPrefix, scripted or routed, are kept back as held ones, until holdAnswersTo is called
    // again (an empty prefix: none) or holdAnswers(false); those already kept back stay so until
    // released.
    void holdAnswersTo(const QByteArray &method, const QString &pathPrefix);
    // How many answers are kept back now.
    int heldCount() const { return int(m_held.size()); }
    // How long ago a piece of a paced body was last sent, or a paced read last took bytes (-1:
    // never): when a transfer went silent, for a test of the silence's limit.
    qint64 msSincePacedBytes() const { return m_pacedBytes.isValid() ? m_pacedBytes.elapsed() : -1; }

    // Hostile mode: every text of a JSON answer that people read (names, titles, customers, an
    // error's detail, ABRA texts, messages, notices, ...; not ids, dates, addresses, codes of kind
    // or level, nor encoded bytes) comes with hostileSuffix() appended (before a file name's
    // extension). The image address is where a client that read the text as markup would fetch a
    // picture from.
    void setHostile(const QString &imageProbeUrl) { m_hostileProbe = imageProbeUrl; }
    bool hostile() const { return !m_hostileProbe.isEmpty(); }
    // " <img src=\"PROBE\"> <b>fet</b> &amp; " and a word of 2,000 letters.
    static QString hostileSuffix(const QString &imageProbeUrl);
    // The text as hostile mode gives it (unchanged when it already is, or is not a text people read).
    static QString hostileText(const QString &text, const QString &imageProbeUrl);
    // Every readable text of the JSON value made hostile, for the key it stands under.
    static void makeHostile(Json &value, const QString &imageProbeUrl, std::string_view key = {});

    const QList<RecordedRequest> &requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QByteArray &method, const QString &path) const;
    const RecordedRequest &lastRequest() const { return m_requests.back(); }
    void clearRequests() { m_requests.clear(); }

    // State of every resource, one key per resource ("users", "jobs", ...).
    Json &data() { return m_data; }
    // The next id of a counter (1, 2, ...).
    std::int64_t nextId(const std::string &counter);

    // Sign-in support shared by every resource.
    QString issueToken(std::int64_t userId);
    // The user object of the request's bearer token, or nullptr.
    const Json *userFor(const RecordedRequest &request) const;
    // Answers 401 {"detail": "Not authenticated"} when the request carries no valid token.
    static StandinResponse unauthorized();

signals:
    void requestReceived(const vek::test::RecordedRequest &request);

private:
    struct Route
    {
        QByteArray method;
        QRegularExpression pattern;
        StandinHandler handler;
    };
    struct Script
    {
        QByteArray method;
        QString path;
        StandinResponse response;
        int remaining;
    };
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    // Takes what the socket's pace allows into its buffer and answers every whole request there.
    void readMore(QTcpSocket *socket);
    void handleBuffered(QTcpSocket *socket);
    StandinResponse dispatch(const RecordedRequest &request);
    StandinResponse routed(const RecordedRequest &request);
    void respond(QTcpSocket *socket, const StandinResponse &response);
    void sendPieces(QTcpSocket *socket, StandinResponse response, qint64 sent);
    void answered(QTcpSocket *socket, const StandinResponse &response);
    void hostileAnswer(StandinResponse &response) const;

    QTcpServer *m_server;
    QList<Route> m_routes;
    QList<Script> m_scripts;
    QList<RecordedRequest> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    Json m_data = Json::object();
    int m_globalDelay = 0;
    QString m_hostileProbe;
    struct ReadPace
    {
        qint64 pieceBytes = 0;
        int intervalMs = 0;
        qint64 stopAfter = -1;
        qint64 taken = 0; // per socket: bytes read so far
        QElapsedTimer clock; // per socket: since it came
    };
    ReadPace m_readPace;
    qint64 m_linePieceBytes = 0; // throttle's answer pieces (0: none)
    qint64 m_resetAfter = -1;
    QByteArray m_resetTarget;
    qint64 m_pacedTaken = 0;
    QElapsedTimer m_pacedBytes;
    QList<QPair<QPointer<QTcpSocket>, StandinResponse>> m_held;
    bool m_holdAll = false;
    QByteArray m_holdMethod;
    QString m_holdPrefix;
    QHash<QTcpSocket *, ReadPace> m_paces;
};

// A listener that only counts who reaches it: the address of hostile mode's pictures. Nothing may
// ever connect to it.
class ProbeListener : public QObject
{
    Q_OBJECT
public:
    explicit ProbeListener(QObject *parent = nullptr);
    QString url() const; // "http://127.0.0.1:PORT/probe"
    int connections() const { return m_connections; }

signals:
    void reached();

private:
    QTcpServer *m_server;
    int m_connections = 0;
};

} // namespace vek::test
