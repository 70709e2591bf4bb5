#include "vexarin_ai/features/connections/connections_controller.h"

#include "vexarin_ai/api/assistant_api.h"
#include "vexarin_ai/features/connections/connection_directory.h"
#include "vexarin_ai/ui/detach.h"
#include "vexarin_ai/ui/external_link.h"
#include "vexarin_ai/ui/track_load.h"

#include <QPointer>

#include <stdexcept>

namespace lumaroq {

ConnectionsController::ConnectionsController(AssistantApi &api, ConnectionDirectory &directory, AppServices &returns,
                                             QObject *parent)
    : ChangeNotifier(parent), m_api(api), m_directory(directory), m_returns(returns)
{
    QPointer<AppServices> services(&returns);
    openExternal = [services](QUrl uri) -> QCoro::Task<bool> {
        if (!services)
            co_return false;
        co_return co_await services->openExternal(std::move(uri));
    };
    m_listening = QObject::connect(&returns, &AppServices::connectionReturnChanged, this, [this] {
        if (ConnectionReturnPtr value = m_returns.connectionReturn())
            detach(answerReturn(std::move(value)));
    });
}

QCoro::Task<> ConnectionsController::answerReturn(ConnectionReturnPtr value)
{
    QPointer<ConnectionsController> self(this);
    co_await refresh();
    if (!self)
        co_return;
    m_pendingReturn = std::move(value);
    notify();
}

QCoro::Task<> ConnectionsController::refresh()
{
    // The directory takes the fresh list even when the page has gone meanwhile.
    const Running running = keepAlive();
    co_await trackLoad(
        this, m_loading, m_error, [this] { notify(); }, [this] { return m_api.connections(); },
        [this](QList<Connection> list) {
            m_items = list;
            m_directory.update(list);
        });
}

QCoro::Task<bool> ConnectionsController::connect(QString server)
{
    co_return co_await attemptConnect(std::move(server)) == ConnectAttempt::opened;
}

QCoro::Task<ConnectAttempt> ConnectionsController::attemptConnect(QString server)
{
    // The browser opens, and says so, even when the page was closed before the fresh list came.
    const Running running = keepAlive();
    QPointer<ConnectionsController> self(this);
    m_busyServer = server;
    m_error = nullptr;
    notify();
    ConnectAttempt attempt = ConnectAttempt::nothingToOpen;
    try {
        QList<Connection> list = co_await m_api.connections();
        if (!self)
            co_return ConnectAttempt::failed;
        m_items = std::move(list);
        std::optional<QString> address;
        for (const Connection &c : std::as_const(m_items)) {
            if (c.server == server) {
                address = c.connectUrl;
                break;
            }
        }
        if (address) {
            const QUrl uri(*address, QUrl::StrictMode);
            if (!uri.isValid() || uri.isRelative())
                throw std::runtime_error("The connect address is not a valid URL.");
            const bool opened = co_await openExternal(uri);
            attempt = opened ? ConnectAttempt::opened
                      : externalTarget(uri) ? ConnectAttempt::notOpened
                                            : ConnectAttempt::refused;
            if (!self)
                co_return attempt;
        }
    } catch (const std::exception &) {
        if (!self)
            co_return ConnectAttempt::failed;
        m_error = std::current_exception();
        attempt = ConnectAttempt::failed;
    }
    m_busyServer.reset();
    notify();
    co_return attempt;
}

QCoro::Task<> ConnectionsController::disconnect(QString server)
{
    const Running running = keepAlive();
    QPointer<ConnectionsController> self(this);
    m_busyServer = server;
    m_error = nullptr;
    notify();
    try {
        co_await m_api.disconnect(server);
        if (!self)
            co_return;
        QList<Connection> list = co_await m_api.connections();
        if (!self)
            co_return;
        m_items = std::move(list);
    } catch (const std::exception &) {
        if (!self)
            co_return;
        m_error = std::current_exception();
    }
    m_busyServer.reset();
    notify();
}

QString ConnectionsController::nameOf(const QString &server) const
{
    for (const Connection &c : m_items) {
        if (c.server == server && !c.name.isEmpty())
            return c.name;
    }
    return m_directory.nameOf(server);
}

void ConnectionsController::dispose()
{
    ChangeNotifier::dispose();
    QObject::disconnect(m_listening);
}

} // namespace lumaroq
