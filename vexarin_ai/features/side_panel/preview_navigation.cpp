#include "vexarin_ai/features/side_panel/preview_navigation.h"

namespace lumaroq {

PreviewNavigation previewNavigation(const std::optional<QUrl> &address, bool mainFrame)
{
    if (!mainFrame)
        return PreviewNavigation::stay;
    if (!address || address->isEmpty())
        return PreviewNavigation::block;
    const QString scheme = address->scheme().toLower();
    if (scheme == QLatin1String("about"))
        return PreviewNavigation::stay;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return address->host().isEmpty() ? PreviewNavigation::block : PreviewNavigation::browser;
    return PreviewNavigation::block;
}

} // namespace lumaroq
