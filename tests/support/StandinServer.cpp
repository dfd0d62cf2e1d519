#include "StandinServer.h"

#include <utility>

#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <sys/socket.h>

#include <algorithm>
#include <map>
#include <memory>

namespace vek::test {

namespace {

// How many pieces of a paced read the connection may hold, and one late tick may take.
constexpr qint64 kPaceBurst = 4;
// Example: with 1000-byte pieces, one read takes at most 4 × 1000 = 4000 bytes, and the socket
// buffers hold max(4000, 16384) = 16384 bytes.
constexpr qint64 kPaceHeldBytes = 16 * 1024;

// A function-local static, so Registrar objects in other files can fill it during static
// initialisation whatever order that runs in. Being a std::map, installDefaultRoutes walks it in
// name order.
std::map<std::string, StandinRoutes::Installer> &installers()
{
    static std::map<std::string, StandinRoutes::Installer> all;
    return all;
}

// Only the number carries meaning here; a status outside the list, such as 429, goes out as "429
// Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

// Registering a second installer under an existing name replaces the first one.
StandinRoutes::Registrar::Registrar(const char *name, Installer installer)
{
    installers()[name] = installer;
}

// Header names are compared case-insensitively. With duplicate headers the first one wins, and an
// absent header gives nullopt.
std::optional<QByteArray> RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

// Percent-decoded only; a '+' in the path stays a '+'.
QString RecordedRequest::path() const
{
    return QUrl::fromPercentEncoding(rawPath);
}

// QUrlQuery does not read '+' as a space, so each '+' becomes %20 first; "q=a+b" then yields "a
// b".
QUrlQuery RecordedRequest::query() const
{
    QByteArray q = rawQuery;
    q.replace('+', "%20");
    return QUrlQuery(QString::fromLatin1(q));
}

QString RecordedRequest::queryValue(const QString &key) const
{
    return query().queryItemValue(key, QUrl::FullyDecoded);
}

// A body that is empty or not JSON gives a default Json value rather than an error.
Json RecordedRequest::json() const
{
    return json::tryParse(body).value_or(Json());
}

// Keeps the pairs in order, duplicates included. For example, "a=1&b" gives ("a","1") and
// ("b",""), and an empty body gives no fields.
QList<QPair<QString, QString>> RecordedRequest::formFields() const
{
    QList<QPair<QString, QString>> fields;
    if (body.isEmpty())
        return fields;
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        auto decode = [](QByteArray part) {
            part.replace('+', ' ');
            return QUrl::fromPercentEncoding(part);
        };
        if (eq < 0)
            fields.append({decode(pair), QString()});
        else
            fields.append({decode(pair.left(eq)), decode(pair.mid(eq + 1))});
    }
    return fields;
}

// Content-Length is not set here; respond adds it from the body size.
StandinResponse StandinResponse::json(const Json &value, int status)
{
    StandinResponse r;
    r.status = status;
    r.headers = {{"Content-Type", "application/json"}};
    r.body = json::compact(value);
    return r;
}

StandinResponse StandinResponse::text(const QByteArray &body, int status, const QByteArray &contentType)
{
    return raw(body, status, contentType);
}

// An empty content type means no Content-Type header at all.
StandinResponse StandinResponse::raw(const QByteArray &body, int status, const QByteArray &contentType)
{
    StandinResponse r;
    r.status = status;
    if (!contentType.isEmpty())
        r.headers = {{"Content-Type", contentType}};
    r.body = body;
    return r;
}

StandinResponse StandinResponse::empty(int status)
{
    StandinResponse r;
    r.status = status;
    return r;
}

StandinResponse StandinResponse::detail(const QString &message, int status)
{
    return json(Json{{"detail", json::toStd(message)}}, status);
}

// respond aborts the connection instead of writing anything.
StandinResponse StandinResponse::dropped()
{
    StandinResponse r;
    r.drop = true;
    return r;
}

// routedFirst makes dispatch still run the matching route handler, so its changes to the data take
// effect, before the connection is dropped.
StandinResponse StandinResponse::keptThenDropped()
{
    StandinResponse r = dropped();
    r.routedFirst = true;
    return r;
}

StandinServer::StandinServer(QObject *parent)
    : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &StandinServer::onNewConnection);
}

StandinServer::~StandinServer() = default;

// Port 0 lets the system choose; port() and baseUrl() then report the chosen port.
bool StandinServer::listen(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 StandinServer::port() const
{
    return m_server->serverPort();
}

QString StandinServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QString StandinServer::unusedBaseUrl()
{
    // A port bound for the whole run and never listened on: connections to it are refused. A port
    // merely let go again may be taken meanwhile by a stand-in server of a test running beside this
    // one. No address sharing, so that nothing else can bind the port while this socket holds it.
    static QPointer<QTcpSocket> holder;
    // Parented to the application, so one socket holds the port for the whole run. If it is ever
    // destroyed, the QPointer goes null and a new port is bound.
    if (!holder) {
        holder = new QTcpSocket(QCoreApplication::instance());
        if (!holder->bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress))
            qFatal("no port could be held for an address where nothing listens");
    }
    return QStringLiteral("http://127.0.0.1:%1").arg(holder->localPort());
}

void StandinServer::installDefaultRoutes()
{
    // Because route() prepends, a route from an installer later in name order overrides an
    // overlapping one installed earlier.
    for (const auto &[name, installer] : installers())
        installer(*this);
}

void StandinServer::route(const QByteArray &method, const QString &pathPattern, StandinHandler handler)
{
    // Prepended so the newest route is tried first. The pattern is anchored, so it must match the
    // whole decoded path: "/jobs/(\\d+)" does not match "/jobs/1/state".
    m_routes.prepend({method, QRegularExpression(QRegularExpression::anchoredPattern(pathPattern)), std::move(handler)});
}

void StandinServer::script(const QByteArray &method, const QString &path, StandinResponse response, int times)
{
    // Scripts are tried before routes, on an exact method and decoded path. A negative count never
    // runs out, and a count of 0 never matches.
    m_scripts.append({method, path, std::move(response), times});
}

// Compares the decoded path only; the query string plays no part.
QList<RecordedRequest> StandinServer::requestsTo(const QByteArray &method, const QString &path) const
{
    QList<RecordedRequest> result;
    for (const auto &r : m_requests) {
        if (r.method == method && r.path() == path)
            result.append(r);
    }
    return result;
}

std::int64_t StandinServer::nextId(const std::string &counter)
{
    // Counters live inside m_data under "_counters", one per name, starting from 1; they are lost
    // if a test replaces the whole data.
    Json &counters = m_data["_counters"];
    if (!counters.is_object())
        counters = Json::object();
    const std::int64_t next = counters.value(counter, std::int64_t(0)) + 1;
    counters[counter] = next;
    return next;
}

QString StandinServer::issueToken(std::int64_t userId)
{
    // For example, the first token ever issued, issued for user 3, is "token-3-1".
    const QString token = QStringLiteral("token-%1-%2").arg(userId).arg(nextId("token"));
    m_data["_tokens"][json::toStd(token)] = userId;
    return token;
}

const Json *StandinServer::userFor(const RecordedRequest &request) const
{
    // Needs the exact "Bearer " prefix. The returned pointer points into m_data and is valid only
    // until that data changes.
    const auto auth = request.header("Authorization");
    if (!auth || !auth->startsWith("Bearer "))
        return nullptr;
    const std::string token = auth->mid(7).trimmed().toStdString();
    const auto tokens = m_data.find("_tokens");
    if (tokens == m_data.end() || !tokens->contains(token))
        return nullptr;
    const std::int64_t id = (*tokens)[token].get<std::int64_t>();
    const auto users = m_data.find("users");
    if (users == m_data.end())
        return nullptr;
    for (const Json &user : *users) {
        if (user.value("id", std::int64_t(-1)) == id)
            return &user;
    }
    return nullptr;
}

StandinResponse StandinServer::unauthorized()
{
    return StandinResponse::detail(QStringLiteral("Not authenticated"), 401);
}

void StandinServer::releaseHeld(int count)
{
    // A negative count releases everything held. Otherwise the oldest are released first: with 5
    // held and count 2, the first two parked go out. Answers whose client has left are dropped
    // silently.
    const qsizetype taken = count < 0 ? m_held.size() : std::min<qsizetype>(count, m_held.size());
    const auto held = m_held.mid(0, taken);
    m_held.remove(0, taken);
    for (const auto &[guard, response] : held) {
        if (guard && guard->state() == QAbstractSocket::ConnectedState) {
            StandinResponse answer = response;
            answer.held = false;
            respond(guard, answer);
        }
    }
}

void StandinServer::holdAnswers(bool on)
{
    // Switching off also clears any hold by method and prefix, and releases every parked answer.
    m_holdAll = on;
    if (!on) {
        holdAnswersTo({}, {});
        releaseHeld();
    }
}

void StandinServer::holdAnswersTo(const QByteArray &method, const QString &pathPrefix)
{
    m_holdMethod = method;
    m_holdPrefix = pathPrefix;
}

void StandinServer::setReadPace(qint64 pieceBytes, int intervalMs, qint64 stopAfter)
{
    m_readPace = ReadPace{pieceBytes, intervalMs, stopAfter, 0};
}

void StandinServer::throttle(qint64 bytesPerSecond)
{
    // The piece is the bytes due per line interval, at least 1 byte. A rate of 0 or less gives 0,
    // which turns read pacing off for later connections and turns off the answer pacing that
    // handleBuffered applies.
    m_linePieceBytes = bytesPerSecond > 0 ? std::max<qint64>(1, bytesPerSecond * kLineIntervalMs / 1000) : 0;
    setReadPace(m_linePieceBytes, kLineIntervalMs);
}

void StandinServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // A socket having an entry here means it is still connected; readMore checks this before
        // touching the socket.
        m_buffers.insert(socket, {});
        if (m_readPace.pieceBytes > 0) {
            // Little kept in the buffers below this one, so that the pace is what the client meets.
            // A few pieces (16 KB at least), so that the connection's window never holds the
            // pace back.
            m_paces.insert(socket, m_readPace);
            m_paces[socket].clock.start();
            // The same size is applied to Qt's read buffer and to the system's receive buffer, so
            // unread data backs up towards the client.
            const qint64 held = std::max<qint64>(kPaceBurst * m_readPace.pieceBytes, kPaceHeldBytes);
            socket->setReadBufferSize(held);
            socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, int(held));
            auto *tick = new QTimer(socket);
            tick->setTimerType(Qt::PreciseTimer);
            connect(tick, &QTimer::timeout, this, [this, socket] { readMore(socket); });
            // The timer is a child of the socket, so it stops when the socket is deleted. The
            // interval is at least 1 ms.
            tick->start(std::max(1, m_readPace.intervalMs));
        } else {
            // Without a pace, everything available is read on each readyRead.
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        }
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            m_paces.remove(socket);
            socket->deleteLater();
        });
    }
}

void StandinServer::onReadyRead(QTcpSocket *socket)
{
    readMore(socket);
}

void StandinServer::readMore(QTcpSocket *socket)
{
    // A timer tick or queued call may still arrive after the disconnect has removed the socket.
    if (!m_buffers.contains(socket))
        return;
    const auto pace = m_paces.find(socket);
    if (pace == m_paces.end()) {
        m_buffers[socket] += socket->readAll();
    } else {
        // What the pace allowed since the connection came, a piece at each interval begun, less
        // what was taken; a tick that comes late catches up by at most a few pieces.
        const qint64 due = pace->pieceBytes * (pace->clock.elapsed() / std::max(1, pace->intervalMs) + 1);
        // Example: 1000-byte pieces every 100 ms, 250 ms elapsed and 500 bytes taken. Due is 1000
        // × (2 + 1) = 3000, so 2500 are allowed, which is under the 4000 cap.
        qint64 allowed = std::min(due - pace->taken, kPaceBurst * pace->pieceBytes);
        // Once stopAfter bytes have been taken, nothing more is read, so the request stalls with
        // the rest still on the client's side.
        if (pace->stopAfter >= 0)
            allowed = std::min(allowed, pace->stopAfter - pace->taken);
        if (allowed > 0) {
            const QByteArray piece = socket->read(allowed);
            pace->taken += piece.size();
            m_pacedTaken += piece.size();
            if (!piece.isEmpty())
                m_pacedBytes.start();
            m_buffers[socket] += piece;
            const QByteArray &buffered = m_buffers[socket];
            // Checks the first line of what is buffered, meaning the request line, for the target.
            const bool named = m_resetTarget.isEmpty() || buffered.left(buffered.indexOf('\n')).contains(m_resetTarget);
            // Cleared before the abort, so only one connection is ever reset per setting.
            if (m_resetAfter >= 0 && pace->taken >= m_resetAfter && named) {
                m_resetAfter = -1;
                // No lingering: the close sends a reset, whatever the connection still holds.
                const linger none{1, 0};
                setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &none, sizeof none);
                socket->abort();
                return;
            }
        }
    }
    handleBuffered(socket);
}

void StandinServer::handleBuffered(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    for (;;) {
        // Without a complete header block, waits for more bytes.
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        RecordedRequest request;
        // For example, "GET /jobs?x=1 HTTP/1.1" gives the method "GET" and the target "/jobs?x=1".
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        request.method = start.value(0);
        request.target = start.value(1);
        // A request through a proxy names the whole address (absolute form): its path and query.
        if (const qsizetype scheme = request.target.indexOf("://"); scheme > 0 && !request.target.startsWith('/')) {
            const qsizetype path = request.target.indexOf('/', scheme + 3);
            request.target = path < 0 ? QByteArray("/") : request.target.mid(path);
        }
        const qsizetype q = request.target.indexOf('?');
        request.rawPath = q < 0 ? request.target : request.target.left(q);
        request.rawQuery = q < 0 ? QByteArray() : request.target.mid(q + 1);
        qsizetype length = 0;
        // Lines were split on '\n', so a trailing '\r' is chopped. Lines without a colon are
        // skipped, and the last Content-Length wins. Without one, the body is empty.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            QByteArray line = lines.at(i);
            if (line.endsWith('\r'))
                line.chop(1);
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            QByteArray name = line.left(colon);
            QByteArray value = line.mid(colon + 1);
            while (value.startsWith(' '))
                value.remove(0, 1);
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.trimmed().toLongLong();
            request.headers.append({name, value});
        }
        // Waits until the whole announced body is buffered.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        // Removing exactly this request leaves any pipelined request that follows for the next
        // turn of the loop.
        buffer.remove(0, headerEnd + 4 + length);

        m_requests.append(request);
        emit requestReceived(request);
        StandinResponse response = dispatch(request);
        if (hostile())
            hostileAnswer(response);
        // Throttling paces only answers that set no pacing of their own, are not silent and are
        // not dropped.
        if (m_linePieceBytes > 0 && response.pieceBytes == 0 && response.silentAfter < 0 && !response.drop) {
            response.pieceBytes = m_linePieceBytes;
            response.pieceIntervalMs = kLineIntervalMs;
        }
        const int delay = response.delayMs + m_globalDelay;
        // Held when the route says so, when everything is held, or when the path starts with the
        // hold prefix and the method matches (any method if none is set).
        response.held = response.held || m_holdAll
                        || (!m_holdPrefix.isEmpty() && (m_holdMethod.isEmpty() || m_holdMethod == request.method)
                            && request.path().startsWith(m_holdPrefix));
        if (delay > 0 || response.held) {
            // The client may give up meanwhile; the socket is then gone. Precise: a slow answer that
            // a test sets past a time-out must not come early (coarse timers may, by up to 5%).
            QPointer<QTcpSocket> guard(socket);
            // A held answer waits out its delay and then is parked until releaseHeld.
            QTimer::singleShot(delay, Qt::PreciseTimer, this, [this, guard, response] {
                if (response.held) {
                    m_held.append({guard, response});
                    return;
                }
                if (guard && guard->state() == QAbstractSocket::ConnectedState)
                    respond(guard, response);
            });
            return; // one request at a time on a connection
        }
        respond(socket, response);
        if (!m_buffers.contains(socket) || response.pieceBytes > 0 || response.silentAfter >= 0)
            return; // a paced answer takes the next request when it is out
    }
}

StandinResponse StandinServer::dispatch(const RecordedRequest &request)
{
    const QString path = request.path();
    // Scripts are tried in the order they were added, and the first match answers. With times 2,
    // two requests get the scripted answer before the script is removed.
    for (qsizetype i = 0; i < m_scripts.size(); ++i) {
        Script &s = m_scripts[i];
        if (s.method == request.method && s.path == path && s.remaining != 0) {
            StandinResponse response = s.response;
            if (s.remaining > 0 && --s.remaining == 0)
                m_scripts.removeAt(i);
            // The route's answer is discarded; only what the handler did to the data remains.
            if (response.routedFirst)
                routed(request);
            return response;
        }
    }
    return routed(request);
}

StandinResponse StandinServer::routed(const RecordedRequest &request)
{
    const QString path = request.path();
    // The method must match exactly. A request that no route takes gets a JSON 404.
    for (const Route &route : m_routes) {
        if (route.method != request.method)
            continue;
        const QRegularExpressionMatch match = route.pattern.match(path);
        if (match.hasMatch())
            return route.handler(*this, request, match);
    }
    return StandinResponse::detail(QStringLiteral("Not Found"), 404);
}

void StandinServer::respond(QTcpSocket *socket, const StandinResponse &response)
{
    // Nothing is written; the client sees the connection end without an answer.
    if (response.drop) {
        socket->abort();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    bool announced = false;
    for (const auto &[name, value] : response.headers) {
        out += name + ": " + value + "\r\n";
        announced = announced || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    // A route may set its own Content-Length; announcing one larger than the body makes answered
    // close the connection after the short body.
    if (!announced)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "\r\n";
    // The status line and headers go out whole; only the body is paced.
    if (response.pieceBytes > 0 || response.silentAfter >= 0) {
        socket->write(out);
        sendPieces(socket, response, 0);
        return;
    }
    out += response.body;
    socket->write(out);
    socket->flush();
    answered(socket, response);
}

void StandinServer::sendPieces(QTcpSocket *socket, StandinResponse response, qint64 sent)
{
    // Example: a 10000-byte body with silentAfter 3000 sends 3000 bytes and then stops. answered
    // is not called, so the connection stays open and no later request is taken.
    const qint64 end = response.silentAfter >= 0 ? std::min<qint64>(response.silentAfter, response.body.size())
                                                 : response.body.size();
    if (sent >= end) {
        if (end == response.body.size())
            answered(socket, response);
        return; // silent from here on, the connection left open
    }
    // With no piece size, all that remains up to the end goes in one write.
    const qint64 piece = response.pieceBytes > 0 ? std::min(response.pieceBytes, end - sent) : end - sent;
    socket->write(response.body.constData() + sent, piece);
    sent += piece;
    m_pacedBytes.start();
    QPointer<QTcpSocket> guard(socket);
    // Captures copies of the response and the count sent so far; the guard skips the next piece if
    // the client has gone.
    const auto next = [this, guard, response, sent] {
        if (guard && guard->state() == QAbstractSocket::ConnectedState)
            sendPieces(guard, response, sent);
    };
    if (response.pieceIntervalMs > 0) {
        QTimer::singleShot(response.pieceIntervalMs, Qt::PreciseTimer, this, next);
        return;
    }
    // The next piece once the socket has handed this one to the system.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(socket, &QTcpSocket::bytesWritten, this, [socket, connection, next](qint64) {
        // bytesWritten can fire for part of a write, so this waits until the socket's queue is
        // empty. The shared connection lets the handler disconnect itself.
        if (socket->bytesToWrite() > 0)
            return;
        disconnect(*connection);
        next();
    });
}

// The answer is out: a body shorter than its announced length ends the connection; otherwise any
// request that arrived meanwhile is taken next.
void StandinServer::answered(QTcpSocket *socket, const StandinResponse &response)
{
    for (const auto &[name, value] : response.headers) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0 && value.trimmed().toLongLong() > response.body.size()) {
            // disconnectFromHost still sends what is queued before closing, so the client gets the
            // short body and then the end of the connection.
            socket->disconnectFromHost();
            return;
        }
    }
    // Continue with any request that arrived while this one was delayed.
    if (socket->bytesAvailable() > 0 || !m_buffers.value(socket).isEmpty())
        QTimer::singleShot(0, socket, [this, socket] { readMore(socket); });
}

} // namespace vek::test
