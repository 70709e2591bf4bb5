#pragma once

#include "vexarin_ai/ui/line_icons.h"

#include <QString>

class QColor;
class QToolButton;
class QWidget;

namespace lumaroq {

// A flat 18-pixel line-icon button with its tooltip, which is also its accessible name, and its key.
QToolButton *iconButton(LineIcon icon, const QColor &colour, const QString &tip, const QString &key,
                        QWidget *parent = nullptr);
// The same in the muted foreground colour of the parent's theme.
QToolButton *mutedIconButton(LineIcon icon, const QString &tip, const QString &key, QWidget *parent);

} // namespace lumaroq
