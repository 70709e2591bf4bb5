#pragma once

#include "vexarin_ai/ui/app_theme.h"

class QWidget;

namespace lumaroq {

// One assistant answer holding every element the answer view draws, with its source chips, on the page background.
QWidget *makeAnswerPage(const AppTheme &theme);

} // namespace lumaroq
