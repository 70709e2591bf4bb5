#include "vexarin_ai/features/side_panel/side_panel_content.h"

#include "vexarin_ai/features/chat/markdown/preview_page.h"

namespace lumaroq {

std::optional<QString> SidePanelContent::page() const
{
    return previewPage(code, language);
}

} // namespace lumaroq
