#include "vexarin_ai/features/chat/answer/link_opener.h"

#include "vexarin_ai/ui/external_link.h"

#include <QDesktopServices>

namespace lumaroq {

std::function<void(const QUrl &)> linkOpener(const AnswerContext &context)
{
    if (context.openExternal)
        return context.openExternal;
    // Without the program's services above the view the same rule decides as theirs.
    return [](const QUrl &url) { openExternal(url, [](const QUrl &target) { return QDesktopServices::openUrl(target); }); };
}

} // namespace lumaroq
