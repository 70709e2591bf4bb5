#pragma once

#include "vexarin_ai/tests/support/http_request_framing.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace lumaroq::test {

// A relay on loopback in front of a server that passes each connection through both ways, and hangs
// up on a chosen request as a service that fails between taking a request and answering it: the
// request reaches the server whole, and once the server has begun its answer (so it has read it),
// the client's connection closes without a byte of that answer. Requests are told apart by their
// request line ("POST /api/x"); bodies are framed by their Content-Length, as the program sends them.
class HangUpRelay {
public:
    explicit HangUpRelay(quint16 serverPort)
        : m_serverPort(serverPort)
    {
        m_listener.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_listener, &QTcpServer::newConnection, &m_listener, [this] {
            while (QTcpSocket *client = m_listener.nextPendingConnection())
                relay(client);
        });
    }

    bool listening() const { return m_listener.isListening(); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_listener.serverPort()); }

    // Hangs up on the next request whose request line is `line`, once.
    void hangUpOn(QByteArray line) { m_target = std::move(line); }
    int hangUps() const { return m_hangUps; }
    // Connections accepted so far, counted from 1.
    int accepted() const { return m_accepted; }
    // The request lines passed on, and the connection each came on.
    const QList<QByteArray> &requests() const { return m_requests; }
    const QList<int> &connections() const { return m_connections; }

private:
    struct Link {
        QByteArray pending;  // bytes of a request not yet whole
        bool doomed = false; // the chosen request went on: hang up at its answer's first byte
    };

    void relay(QTcpSocket *client)
    {
        const int number = ++m_accepted;
        auto *server = new QTcpSocket(client);
        auto link = std::make_shared<Link>();
        // Written while still connecting, the bytes wait in the socket until it is connected.
        server->connectToHost(QHostAddress::LocalHost, m_serverPort);
        QObject::connect(client, &QIODevice::readyRead, client, [this, client, server, link, number] {
            const QByteArray bytes = client->readAll();
            server->write(bytes);
            link->pending += bytes;
            for (qsizetype size; (size = wholeRequestSize(link->pending)) >= 0;) {
                const QByteArray line = requestLine(link->pending);
                m_requests.append(line);
                m_connections.append(number);
                link->pending.remove(0, size);
                if (!m_target.isEmpty() && line == m_target) {
                    m_target.clear();
                    link->doomed = true;
                }
            }
        });
        QObject::connect(server, &QIODevice::readyRead, client, [this, client, server, link] {
            if (link->doomed) {
                ++m_hangUps;
                server->readAll();
                client->disconnectFromHost();
                server->abort();
                return;
            }
            client->write(server->readAll());
        });
        QObject::connect(server, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        QObject::connect(client, &QTcpSocket::disconnected, client, [client, server] {
            server->abort();
            client->deleteLater();
        });
    }

    quint16 m_serverPort;
    QTcpServer m_listener;
    QByteArray m_target;
    int m_hangUps = 0;
    int m_accepted = 0;
    QList<QByteArray> m_requests;
    QList<int> m_connections;
};

} // namespace lumaroq::test
