#pragma once

#include "vexarin_ai/api/records/connection.h"
#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/ui/change_notifier.h"

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace lumaroq {

class AssistantApi;
class ConnectionDirectory;

// How a connect ended, for the page to say the right thing.
enum class ConnectAttempt {
    opened,        // the browser shows the connect page
    nothingToOpen, // the fresh list holds no connect URL for the server
    notOpened,     // the launcher answered that nothing was opened (the opener has told the user)
    refused,       // the address is not one the program opens (externalTarget): nothing was launched
    failed,        // the list request, the URL or the launcher failed: see error()
};

// The state of one open connections page: the account's connections, the one being connected or
// disconnected, and the return link to announce. Made with the page and disposed with it; from
// construction to dispose() it listens to the program's connection returns, so a return that comes
// while no page is open is never announced.
//
// No operation fails: failures land in error(). Operations are not queued; busyServer names the one
// started last and whichever ends first clears it. Answers after dispose() still update the fields,
// silently; the page hands the controller to release(), so a connect started on it still opens the
// browser after the page has closed.
class ConnectionsController : public ChangeNotifier {
    Q_OBJECT
public:
    using Opener = std::function<QCoro::Task<bool>(QUrl)>;

    // returns: the source of connection returns (and, unless openExternal is replaced, the opener).
    ConnectionsController(AssistantApi &api, ConnectionDirectory &directory, AppServices &returns,
                          QObject *parent = nullptr);

    // Opens a connect URL in the default browser; true when it was opened. Replaceable by tests.
    Opener openExternal;

    QList<Connection> items() const { return m_items; }
    bool loading() const { return m_loading; }
    const std::exception_ptr &error() const { return m_error; }
    const std::optional<QString> &busyServer() const { return m_busyServer; }
    const ConnectionReturnPtr &pendingReturn() const { return m_pendingReturn; }

    // Reloads the list and passes it on to the directory.
    QCoro::Task<> refresh();
    // Asks for a fresh list and opens the server's connect URL from it; true when the browser
    // opened. False without a word when the fresh list has no URL for the server.
    QCoro::Task<bool> connect(QString server);
    // As connect, telling apart why nothing opened.
    QCoro::Task<ConnectAttempt> attemptConnect(QString server);
    // Removes the connection on the service, then reloads the list (not after a failure).
    QCoro::Task<> disconnect(QString server);

    // The first non-empty name the items give the server, else the directory's.
    QString nameOf(const QString &server) const;
    // The page has announced the pending return; clears it without notifying.
    void returnShown() { m_pendingReturn.reset(); }
    // Stops listening to the returns.
    void dispose() override;

private:
    QCoro::Task<> answerReturn(ConnectionReturnPtr value);

    AssistantApi &m_api;
    ConnectionDirectory &m_directory;
    AppServices &m_returns;
    QMetaObject::Connection m_listening;
    QList<Connection> m_items;
    bool m_loading = false;
    std::exception_ptr m_error;
    std::optional<QString> m_busyServer;
    ConnectionReturnPtr m_pendingReturn;
};

} // namespace lumaroq
