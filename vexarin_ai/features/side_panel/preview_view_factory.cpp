#include "vexarin_ai/features/side_panel/preview_view_factory.h"

#include "vexarin_ai/features/side_panel/preview_unavailable.h"

namespace lumaroq {

PreviewViewFactory previewViewFactory = [](const QString &page, const AnswerContext &context, QWidget *parent) {
    return static_cast<QWidget *>(new PreviewUnavailable(page, context.strings, parent));
};

} // namespace lumaroq
