#pragma once

// An HTTP proxy for tests, the application's proxy while it lives: each connection a client makes
// to it is joined to one of its own to a server on 127.0.0.1 (whatever address the request names;
// the stand-in server takes a request's whole address as its target), and what either end sends is
// passed on as the other end takes it: like a proxy's own buffers, it holds at most kHeldBytes of
// either end's bytes on their way (beside what the system holds of its connections), so a client's
// connection to it fills once the server stops reading.

#include <QHostAddress>
#include <QNetworkProxy>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

namespace vek::test {

class ForwardingProxy : public QObject
{
public:
    explicit ForwardingProxy(quint16 serverPort) : m_previous(QNetworkProxy::applicationProxy())
    {
        m_listener.setProxy(QNetworkProxy::NoProxy);
        connect(&m_listener, &QTcpServer::newConnection, this, [this, serverPort] {
            while (QTcpSocket *client = m_listener.nextPendingConnection()) {
                auto *server = new QTcpSocket(client);
                server->setProxy(QNetworkProxy::NoProxy);
                passOn(client, server);
                passOn(server, client);
                connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
                server->connectToHost(QHostAddress::LocalHost, serverPort);
            }
        });
        m_listener.listen(QHostAddress::LocalHost);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port()));
    }
    ~ForwardingProxy() override { QNetworkProxy::setApplicationProxy(m_previous); }
    ForwardingProxy(const ForwardingProxy &) = delete;
    ForwardingProxy &operator=(const ForwardingProxy &) = delete;

    quint16 port() const { return m_listener.serverPort(); }

private:
    static constexpr qint64 kHeldBytes = 64 * 1024;

    // What from sends goes on to to as to takes it; once from has ended, all it sent goes and to ends.
    static void passOn(QTcpSocket *from, QTcpSocket *to)
    {
        from->setReadBufferSize(kHeldBytes);
        // The system's buffers of its connections too, once there (else they grow to megabytes).
        const auto bound = [from] {
            from->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, int(kHeldBytes));
            from->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, int(kHeldBytes));
        };
        if (from->state() == QAbstractSocket::ConnectedState)
            bound();
        else
            connect(from, &QTcpSocket::connected, from, bound);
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

    QTcpServer m_listener;
    QNetworkProxy m_previous;
};

} // namespace vek::test
