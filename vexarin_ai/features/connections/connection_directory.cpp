#include "vexarin_ai/features/connections/connection_directory.h"

#include "vexarin_ai/api/assistant_api.h"

#include <QPointer>

namespace lumaroq {

ConnectionDirectory::ConnectionDirectory(AssistantApi &api, QObject *parent) : ChangeNotifier(parent), m_api(api) {}

QCoro::Task<> ConnectionDirectory::ensureLoaded()
{
    // A copy: a failed load clears the member while this caller still waits on it.
    VexarinSharedFuture<void> loading = m_loading;
    if (!loading.isValid()) {
        m_loadFailed = false;
        loading = VexarinSharedFuture<void>::start(load());
        // A load that failed before its first wait must not be kept as the pending one.
        if (!m_loadFailed)
            m_loading = loading;
    }
    co_await loading;
}

QCoro::Task<> ConnectionDirectory::load()
{
    QPointer<ConnectionDirectory> self(this);
    try {
        const QList<Connection> list = co_await m_api.connections();
        if (self)
            update(list);
    } catch (const std::exception &) {
        if (self) {
            m_loading = {};
            m_loadFailed = true;
        }
    }
}

void ConnectionDirectory::update(const QList<Connection> &connections)
{
    QHash<QString, QString> names;
    for (const Connection &c : connections)
        names.insert(c.server, c.name);
    m_names = std::move(names);
    notify();
}

QString ConnectionDirectory::nameOf(const std::optional<QString> &server) const
{
    if (!server || server->isEmpty())
        return {};
    const QString name = m_names.value(*server);
    return name.isEmpty() ? *server : name;
}

QString ConnectionDirectory::nameIn(ConnectionDirectory *directory, const std::optional<QString> &server)
{
    if (!directory)
        return server.value_or(QString());
    if (!directory->hasLoad())
        (void)directory->ensureLoaded();
    return directory->nameOf(server);
}

} // namespace lumaroq
