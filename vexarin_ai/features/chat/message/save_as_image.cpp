#include "vexarin_ai/features/chat/message/save_as_image.h"

#include "vexarin_ai/features/chat/message/ask_save_path.h"
#include "vexarin_ai/features/chat/message/copy_to_clipboard.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QBuffer>
#include <QImage>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QWidget>

namespace lumaroq {

Q_LOGGING_CATEGORY(lcSaveAsImage, "lumaroq.chat.save_image")

std::function<QCoro::Task<std::optional<QString>>(QString suggestedName)> pickImageSavePath =
    [](QString suggestedName) { return askSavePath(std::move(suggestedName), QStringLiteral("PNG (*.png)")); };

QByteArray renderPng(QWidget *widget)
{
    if (!widget || !widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
        return {};
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    image.fill(Qt::transparent);
    widget->render(&image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

QString withPngExtension(const QString &path)
{
    if (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return path;
    return path + QStringLiteral(".png");
}

QCoro::Task<> saveAsImage(QWidget *boundary, AppStrings strings)
{
    QPointer<QWidget> target(boundary);
    QByteArray png = renderPng(target);
    if (png.isEmpty())
        co_return;
    // Found now: the answer may be gone by the time the dialog closes, the window not.
    QPointer<VexarinSnackBarHost> host = VexarinSnackBarHost::of(target);
    const QString suggested = QStringLiteral("answer.png");
    auto pick = pickImageSavePath(suggested);
    const std::optional<QString> picked = co_await std::move(pick);
    if (!picked || picked->isEmpty())
        co_return;
    const QString path = withPngExtension(*picked);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) {
        qCWarning(lcSaveAsImage) << "could not write" << path << file.errorString();
        co_return;
    }
    if (host)
        showConfirmation(host, strings.imageSaved());
}

} // namespace lumaroq
