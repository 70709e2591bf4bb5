#include "vexarin_ai/features/chat/message/copy_to_clipboard.h"

#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QClipboard>
#include <QGuiApplication>

#include <chrono>

namespace lumaroq {

void copyToClipboard(const QWidget *context, const AppStrings &strings, const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->setText(text);
    showConfirmation(context, strings.copied());
}

void showConfirmation(const QWidget *context, const QString &text)
{
    VexarinSnackBarHost *host = context ? VexarinSnackBarHost::of(context) : nullptr;
    if (!host)
        return;
    host->hideCurrent();
    (void)host->showSnackBar(text, {.duration = std::chrono::seconds(2)});
}

} // namespace lumaroq
