#pragma once

// An HTTP proxy for tests, the application's proxy while it lives: each connection a client makes
// to it is joined to one of its own to a server on 127.0.0.1 (whatever address the request names;
// the stand-in server takes a request's whole address as its target). How it holds what a client
// sends (Buffers):
// - Ordinary: the system's socket buffers as it gives them, which take megabytes from a client
//   while the server reads slowly (as a proxy on the user's own computer, or one that scans
//   uploads, has), beside kHeldBytes of its own each way, passed on as the other end takes them;
// - Small: its connections' buffers also held to kHeldBytes, so that a client's connection to it
//   fills once the server stops reading;
// - WholeBody: it takes each request whole (its body as long as announced) as fast as the client
//   sends it before it passes any of it on.
// Answers are passed on as the client takes them, kHeldBytes held.
// Seen: Named, the application's proxy while it lives; Unseen, something on the way the program is
// not told of (a port forward, a VPN's or a security agent's relay, a link's accelerator): the
// program sends to its port as to the server itself (baseUrl()).
// Gone: what it does when a client leaves: PassRest passes on what it still holds and then ends
// the server's side; Drop drops the server's side at once.

#include <QHostAddress>
#include <QNetworkProxy>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

#include <sys/socket.h>

namespace vek::test {

class ForwardingProxy : public QObject
{
public:
    enum class Buffers { Ordinary, Small, WholeBody };
    enum class Seen { Named, Unseen };
    enum class Gone { PassRest, Drop };

    explicit ForwardingProxy(quint16 serverPort, Buffers buffers = Buffers::Ordinary, Seen seen = Seen::Named,
                             Gone gone = Gone::PassRest)
        : m_previous(QNetworkProxy::applicationProxy()), m_seen(seen)
    {
        m_listener.setProxy(QNetworkProxy::NoProxy);
        connect(&m_listener, &QTcpServer::newConnection, this, [this, serverPort, buffers, gone] {
            while (QTcpSocket *client = m_listener.nextPendingConnection()) {
                auto *server = new QTcpSocket(client);
                server->setProxy(QNetworkProxy::NoProxy);
                // First, so that nothing held is passed on after the client has gone: what the
                // system holds of the server's side is dropped too (no lingering: a reset).
                if (gone == Gone::Drop) {
                    connect(client, &QTcpSocket::disconnected, server, [server] {
                        const linger none{1, 0};
                        setsockopt(int(server->socketDescriptor()), SOL_SOCKET, SO_LINGER, &none, sizeof none);
                        server->abort();
                    });
                }
                if (buffers == Buffers::WholeBody)
                    passOnWhole(client, server);
                else
                    passOn(client, server, buffers);
                passOn(server, client, buffers);
                connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
                server->connectToHost(QHostAddress::LocalHost, serverPort);
            }
        });
        m_listener.listen(QHostAddress::LocalHost);
        if (seen == Seen::Named)
            QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port()));
    }
    ~ForwardingProxy() override
    {
        if (m_seen == Seen::Named)
            QNetworkProxy::setApplicationProxy(m_previous);
    }
    ForwardingProxy(const ForwardingProxy &) = delete;
    ForwardingProxy &operator=(const ForwardingProxy &) = delete;

    quint16 port() const { return m_listener.serverPort(); }
    // The address the program sends to for the server, through one it is not told of.
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

private:
    static constexpr qint64 kHeldBytes = 64 * 1024;

    // What from sends goes on to to as to takes it; once from has ended, all it sent goes and to ends.
    static void passOn(QTcpSocket *from, QTcpSocket *to, Buffers buffers)
    {
        from->setReadBufferSize(kHeldBytes);
        // Small: the system's buffers of its connections too, once there (else they grow to
        // megabytes).
        if (buffers == Buffers::Small) {
            const auto bound = [from] {
                from->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, int(kHeldBytes));
                from->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, int(kHeldBytes));
            };
            if (from->state() == QAbstractSocket::ConnectedState)
                bound();
            else
                connect(from, &QTcpSocket::connected, from, bound);
        }
        const auto pump = [from, to] {
            while (from->bytesAvailable() > 0 && to->bytesToWrite() < kHeldBytes)
                to->write(from->read(kHeldBytes - to->bytesToWrite()));
        };
        connect(from, &QTcpSocket::readyRead, to, pump);
        connect(to, &QTcpSocket::bytesWritten, from, pump);
        connect(from, &QTcpSocket::disconnected, to, [from, to] {
            if (from->bytesAvailable() > 0 && to->isOpen())
                to->write(from->readAll());
            to->disconnectFromHost();
        });
    }

    // What client sends is taken as it comes; each request goes on to server once it is whole.
    static void passOnWhole(QTcpSocket *client, QTcpSocket *server)
    {
        auto taken = std::make_shared<QByteArray>();
        const auto pass = [client, server, taken] {
            if (client->bytesAvailable() > 0)
                *taken += client->readAll();
            for (;;) {
                const qsizetype headerEnd = taken->indexOf("\r\n\r\n");
                if (headerEnd < 0)
                    return;
                const qsizetype whole = headerEnd + 4 + contentLength(taken->left(headerEnd));
                if (taken->size() < whole)
                    return;
                server->write(taken->left(whole));
                taken->remove(0, whole);
            }
        };
        connect(client, &QTcpSocket::readyRead, server, pass);
        connect(client, &QTcpSocket::disconnected, server, [server, pass, taken] {
            pass();
            if (server->isOpen())
                server->write(*taken);
            server->disconnectFromHost();
        });
    }

    static qsizetype contentLength(const QByteArray &head)
    {
        for (const QByteArray &line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed().toLongLong();
        }
        return 0;
    }

    QTcpServer m_listener;
    QNetworkProxy m_previous;
    Seen m_seen;
};

} // namespace vek::test
