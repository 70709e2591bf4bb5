#pragma once

#include "vexarin_ai/ui/theme/app_theme.h"

#include <QStringList>

class QWidget;

namespace lumaroq {

// The side panel in one state: beside an answer with its code, the preview of an HTML page, an SVG image or a
// Mermaid diagram, the narrow layout's panel page, or the fallback without a web view. For looking at, not part
// of the program. Null for an unknown state. With a file, saves the window once the panel is ready and exits.
QWidget *makeSidePanelGalleryPage(const QString &state, const AppTheme &theme, const QString &screenshot);
QStringList sidePanelGalleryStates();

} // namespace lumaroq
