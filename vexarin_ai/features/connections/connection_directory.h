#pragma once

#include "vexarin_ai/api/records/connection.h"
#include "vexarin_ai/ui/change_notifier.h"
#include "vexarin_kit/api/vexarin_shared_future.h"

#include <QHash>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumaroq {

class AssistantApi;

// The account's map from a connection's server id to its display name, so that task steps and
// approvals can name a tool's connection. One per sign-in, loaded at most once successfully on
// first use; afterwards only the connections page's refreshes change it.
//
// ensureLoaded hands every caller the one pending load. A failed load is dropped without a word
// (ids stay on screen) and the next call starts another, so views call it freely while they build.
class ConnectionDirectory : public ChangeNotifier {
    Q_OBJECT
public:
    explicit ConnectionDirectory(AssistantApi &api, QObject *parent = nullptr);

    const QHash<QString, QString> &names() const { return m_names; }
    // Whether a load is running or has succeeded.
    bool hasLoad() const { return m_loading.isValid(); }

    // Never fails.
    QCoro::Task<> ensureLoaded();
    // Replaces the names by the list's (a later entry of the same server wins) and notifies.
    void update(const QList<Connection> &connections);
    // Empty for none or an empty id; the service's name when it is not empty; else the id.
    QString nameOf(const std::optional<QString> &server) const;
    // What a view shows for a server: the id when no directory is above the view (empty for none),
    // else the directory's name, starting its load. The view itself listens to changed().
    static QString nameIn(ConnectionDirectory *directory, const std::optional<QString> &server);

private:
    QCoro::Task<> load();

    AssistantApi &m_api;
    QHash<QString, QString> m_names;
    VexarinSharedFuture<void> m_loading;
    bool m_loadFailed = false;
};

} // namespace lumaroq
