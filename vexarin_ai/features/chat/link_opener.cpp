#include "vexarin_ai/features/chat/link_opener.h"

#include <QDesktopServices>

namespace lumaroq {

std::function<void(const QUrl &)> linkOpener(const AnswerContext &context)
{
    if (context.openExternal)
        return context.openExternal;
    return [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

} // namespace lumaroq
