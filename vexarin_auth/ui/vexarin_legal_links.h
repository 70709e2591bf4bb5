#pragma once

#include "vexarin_auth/ui/vexarin_wrap_row.h"

#include <QUrl>

#include <functional>
#include <optional>

class VexarinAuthLocalizations;

// The terms and privacy links of an account page, in that order, centred and wrapping, 8 apart.
// An entry is a text button that hands its address to openUrl (the configuration's opener) only
// when the address is an absolute http or https address: the addresses come from the service, and
// any other kind (file:, smb:, a custom scheme, a relative one, one that does not parse) is shown
// as plain small text that cannot be activated. With neither address set nothing is shown and the
// links take no space.
class VexarinLegalLinks : public VexarinWrapRow {
    Q_OBJECT
public:
    using Opener = std::function<void(const QUrl &url)>;

    VexarinLegalLinks(const VexarinAuthLocalizations &texts, std::optional<QString> termsUrl,
                      std::optional<QString> privacyUrl, Opener openUrl, QWidget *parent = nullptr);

    // The address when an entry may open it, else none.
    static std::optional<QUrl> openable(const QString &address);
};
