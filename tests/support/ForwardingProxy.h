#pragma once

// An HTTP proxy for tests, the application's proxy while it lives: each connection a client makes
// to it is joined to one of its own to a server on 127.0.0.1 (whatever address the request names;
// the stand-in server takes a request's whole address as its target), and what either end sends is
// passed on as it comes. It takes all a client sends at once, however slowly the server reads (a
// proxy that buffers a request), so the client's own connection tells nothing of what the server
// has taken.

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
                connect(client, &QTcpSocket::disconnected, server, &QTcpSocket::disconnectFromHost);
                connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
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
    static void passOn(QTcpSocket *from, QTcpSocket *to)
    {
        connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
    }

    QTcpServer m_listener;
    QNetworkProxy m_previous;
};

} // namespace vek::test
