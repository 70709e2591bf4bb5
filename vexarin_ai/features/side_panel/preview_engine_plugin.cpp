// The library preview_engine: the preview's web engine, which the application loads at the first preview.
#include "vexarin_ai/features/side_panel/web_preview_engine.h"

namespace lumaroq {

class PreviewEnginePlugin : public WebPreviewEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LumaroqPreviewEngine_iid)
public:
    using WebPreviewEngine::WebPreviewEngine;
};

} // namespace lumaroq

#include "preview_engine_plugin.moc"
