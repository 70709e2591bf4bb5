#pragma once

#include "vexarin_ai/ui/theme/app_theme.h"

class QWidget;

namespace lumaroq {

// Thinking sections in each of their states above an answer's text: live (open by default), live
// and empty, finished (closed by default) and finished after the user opened it.
QWidget *makeThinkingPage(const AppTheme &theme);

} // namespace lumaroq
