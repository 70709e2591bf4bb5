#pragma once

#include "vexarin_ai/tests/support/http_request_framing.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

namespace lumaroq::test {

// A server on loopback that reads each request whole, then closes its connection without a word
// of answer, as a service that fails between taking a request and answering it. It counts the
// request lines it received ("POST /api/x"), at the server, whatever the client believes it sent.
// Made to answer reads, it answers every GET ({} with a 200) and keeps that connection open, so that
// a later request can ride it, and hangs up only on the other verbs.
class HangUpServer {
public:
    enum Mode { hangUp, answerGets };

    explicit HangUpServer(Mode mode = hangUp)
        : m_mode(mode)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    bool listening() const { return m_server.isListening(); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QUrl url(const char *path) const { return QUrl(baseUrl() + QString::fromUtf8(path)); }
    const QList<QByteArray> &requests() const { return m_requests; }
    qsizetype count(const QByteArray &line) const { return m_requests.count(line); }
    // The connection each request came on, counted from 1 in the order they were accepted.
    const QList<int> &connections() const { return m_connections; }
    int accepted() const { return m_accepted; }
    // Connections the client closed (not those the server hung up on).
    int clientClosures() const { return m_clientClosures; }

private:
    void serve(QTcpSocket *socket)
    {
        auto received = std::make_shared<QByteArray>();
        const int connection = ++m_accepted;
        auto hungUp = std::make_shared<bool>(false);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, hungUp] {
            if (!*hungUp)
                ++m_clientClosures;
            socket->deleteLater();
        });
        QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, received, connection, hungUp] {
            *received += socket->readAll();
            const qsizetype size = wholeRequestSize(*received);
            if (size < 0)
                return;
            const QByteArray line = requestLine(*received);
            m_requests.append(line);
            m_connections.append(connection);
            received->remove(0, size);
            if (m_mode == answerGets && line.startsWith("GET ")) {
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
                return;
            }
            *hungUp = true;
            socket->disconnectFromHost();
        });
    }

    Mode m_mode;
    QTcpServer m_server;
    QList<QByteArray> m_requests;
    QList<int> m_connections;
    int m_accepted = 0;
    int m_clientClosures = 0;
};

} // namespace lumaroq::test
