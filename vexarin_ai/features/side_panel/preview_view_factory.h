#pragma once

#include "vexarin_ai/features/chat/answer/answer_context.h"

#include <QString>

#include <functional>

class QWidget;

namespace lumaroq {

// Builds the view that previews a page (the side panel's preview tab). Program-wide and replaceable as a whole,
// so that widget tests run without a web view. The application puts the sandboxed web view in at its start
// (installSandboxedPreview); until then, and in programs built without the web view, it builds the fallback
// that offers the page in the browser.
using PreviewViewFactory = std::function<QWidget *(const QString &page, const AnswerContext &context, QWidget *parent)>;
extern PreviewViewFactory previewViewFactory;

} // namespace lumaroq
