#pragma once

#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_ai/ui/page_frame.h"

#include <QPointer>

namespace lumaroq {

class AppServices;
class ConnectionDirectory;
class ConnectionsController;
struct Connection;

// The connections page: an app bar and one card per connection with its status, Connect or
// Reconnect (when the service gave a connect URL) and Disconnect, and the answer to the return
// link that ends an authorisation in the browser (a reload, then a snack bar naming the connection
// and the outcome). It owns its controller, made with the page and refreshed at once, and disposes
// it when the page goes; a return that comes while no page is open is not shown.
//
// The desktop form of pulling the list down to reload is the app bar's reload button (and F5).
//
// Key texts: "connections-page", "connections-back", "connections-refresh", "connections-loading",
// "connections-error" (the failure above the cards), "connections-empty", and per connection
// "connection-card-", "connection-status-", "connection-connect-", "connection-disconnect-" and
// "connection-busy-" followed by its server id.
class ConnectionsScreen : public PageFrame {
    Q_OBJECT
public:
    ConnectionsScreen(AppServices &services, ConnectionDirectory &directory, QWidget *parent = nullptr,
                      AppLocalizations l10n = AppLocalizations::forLocale(QLocale()));
    ~ConnectionsScreen() override;

    ConnectionsController &controller() const { return *m_controller; }

protected:
    void restyle() override;

private:
    void rebuild();
    void announcePendingReturn();
    QWidget *card(const Connection &connection, bool busy, QWidget *parent);
    void startConnect(const QString &server);
    void startDisconnect(const QString &server, const QString &name);

    AppLocalizations m_l10n;
    ConnectionsController *m_controller;
};

} // namespace lumaroq
