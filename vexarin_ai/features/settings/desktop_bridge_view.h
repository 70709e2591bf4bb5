#pragma once

#include "vexarin_ai/l10n/app_localizations.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace lumaroq {

class DeviceService;
struct BridgeServerSpec;

struct DesktopBridgeViewOptions {
    // Asks the user for a folder; none when cancelled. None: the platform's folder picker.
    std::function<std::optional<QString>()> pickWorkspaceFolder;
    // Opens a setup link in the browser (the composition root's external opener).
    std::function<void(const QUrl &)> openExternal;
};

// The settings view of the desktop bridge, laid out to the height of its content (its host
// scrolls it): pairing this PC, the application servers and the local
// files server with their switches and state, the code-running tools behind a warning, the
// workspace folders, and how to install each application's add-on. It holds no state of its own:
// it shows the device service as it is at each change, and its controls call the service without
// waiting (the change shows when the service notifies). Each change builds the view anew; the
// control that had the keyboard focus hands it to its namesake in the new build.
class DesktopBridgeView : public QWidget {
    Q_OBJECT
public:
    using Options = DesktopBridgeViewOptions;

    DesktopBridgeView(DeviceService &service, Options options = {}, QWidget *parent = nullptr,
                      AppLocalizations l10n = AppLocalizations::forLocale(QLocale()));

private:
    void rebuild();
    QWidget *pairingCard(QWidget *parent);
    QWidget *serverCard(const BridgeServerSpec &spec, QWidget *parent);
    QWidget *localFilesCard(QWidget *parent);
    QWidget *setupCard(const BridgeServerSpec &spec, QWidget *parent);
    void askToAllowCode(const BridgeServerSpec &spec);

    DeviceService &m_service;
    Options m_options;
    AppLocalizations m_l10n;
    QVBoxLayout *m_page;
    QPointer<QWidget> m_list;
};

} // namespace lumaroq
