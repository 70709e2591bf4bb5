#pragma once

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
// request lines it received ("POST /api/x"). Made to answer first, it answers the first request of
// each connection ({} with a 200) and keeps the connection, then hangs up on the next one there, as
// a server that closed a kept-alive connection the client wrote on before it saw the close.
class HangUpServer {
public:
    enum Mode { hangUp, answerFirst };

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
    // The connection each request came on, counted from 1 in the order they were accepted.
    const QList<int> &connections() const { return m_connections; }

private:
    void serve(QTcpSocket *socket)
    {
        auto received = std::make_shared<QByteArray>();
        const int connection = ++m_accepted;
        auto answered = std::make_shared<int>(0);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, received, connection, answered] {
            *received += socket->readAll();
            const qsizetype headEnd = received->indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            qint64 length = 0;
            for (const QByteArray &line : received->left(headEnd).split('\n')) {
                if (line.trimmed().toLower().startsWith("content-length:"))
                    length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
            if (received->size() < headEnd + 4 + length)
                return;
            m_requests.append(received->left(received->indexOf(" HTTP/")));
            m_connections.append(connection);
            received->clear();
            if (m_mode == answerFirst && (*answered)++ == 0) {
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
                return;
            }
            socket->disconnectFromHost();
        });
    }

    Mode m_mode;
    QTcpServer m_server;
    QList<QByteArray> m_requests;
    QList<int> m_connections;
    int m_accepted = 0;
};

} // namespace lumaroq::test
