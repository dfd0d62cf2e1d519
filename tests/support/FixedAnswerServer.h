#pragma once

// A server of a benchmark's own, on a thread of its own (so the window's thread does only the
// client's work): answers every request on its connection with the same status, type and body,
// a megabyte at a time, so its socket never holds a second copy of a large body. Blocking.

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>

namespace vek::test {

class FixedAnswerServer : public QThread
{
public:
    FixedAnswerServer(QByteArray body, QByteArray contentType = "application/json",
                      QByteArray statusLine = "HTTP/1.1 200 OK")
        : m_head(statusLine + "\r\nContent-Type: " + contentType + "\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n"),
          m_body(std::move(body))
    {
    }
    quint16 port() const { return m_port.load(); }
    void finish() { m_done = true; }
    // Started, and listening.
    void startListening()
    {
        start();
        while (port() == 0)
            QThread::msleep(5);
    }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        m_port = server.serverPort();
        while (!m_done) {
            if (!server.waitForNewConnection(50))
                continue;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            while (!m_done && socket->state() == QAbstractSocket::ConnectedState) {
                QByteArray request;
                while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(100))
                    request += socket->readAll();
                if (!request.contains("\r\n\r\n"))
                    continue;
                socket->write(m_head);
                constexpr qint64 kPiece = 1024 * 1024;
                for (qint64 at = 0; at < m_body.size() && socket->state() == QAbstractSocket::ConnectedState;
                     at += kPiece) {
                    socket->write(m_body.constData() + at, std::min(kPiece, m_body.size() - at));
                    while (socket->bytesToWrite() > kPiece && socket->waitForBytesWritten(1000)) {
                    }
                }
                while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(1000)) {
                }
            }
        }
    }

private:
    QByteArray m_head;
    QByteArray m_body;
    std::atomic<quint16> m_port{0};
    std::atomic_bool m_done{false};
};

} // namespace vek::test
