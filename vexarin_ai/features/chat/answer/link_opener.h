#pragma once

#include "vexarin_ai/features/chat/answer/answer_context.h"

#include <QUrl>

#include <functional>

namespace lumaroq {

// The function that opens a URI outside the program for the views under the context: the context's own opener
// when it has one, else the platform's URL launcher behind the program's one rule (openExternal). Callers do not
// wait for the opening.
std::function<void(const QUrl &)> linkOpener(const AnswerContext &context);

} // namespace lumaroq
