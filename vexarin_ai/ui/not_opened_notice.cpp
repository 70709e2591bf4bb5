#include "vexarin_ai/ui/not_opened_notice.h"

#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace lumaroq {

void tellNotOpened(QWidget *from, const AppStrings &strings, const QUrl &address)
{
    VexarinSnackBarHost *host = VexarinSnackBarHost::of(from);
    if (!host)
        return;
    const QPointer<VexarinSnackBarHost> guarded(host);
    const QString copied = strings.copied();
    // As a browser's address bar takes it; a local file's address opens in a browser too.
    const QString text = address.toString();
    VexarinSnackBarAction copy {strings.copyAddress(), [guarded, copied, text] {
                                    QGuiApplication::clipboard()->setText(text);
                                    if (guarded)
                                        (void)guarded->showSnackBar(copied, {.duration = std::chrono::seconds(2)});
                                }};
    host->hideCurrent();
    (void)host->showSnackBar(strings.notOpened(), {.action = std::move(copy), .duration = notOpenedOfferDuration});
}

} // namespace lumaroq
