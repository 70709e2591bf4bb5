#pragma once

#include "vexarin_ai/ui/theme/app_theme.h"

class QWidget;

namespace lumaroq {

// An empty page filled with the theme's page background, as the program's pages are.
QWidget *makeBackgroundPage(const AppTheme &theme);

} // namespace lumaroq
